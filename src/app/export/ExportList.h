#pragma once

#include <QString>
#include <QWidget>

#include "export/ExportQueue.h"

class QVBoxLayout;

namespace lumivane {

// The job list in the export pill's popover: one row per queued export (a status icon, the file name,
// a detail line such as "H.264 · 1080p · waiting", and a button to cancel it or to show the finished file
// in the file manager), then "Clear Finished" while any export has finished.
//
// Thread contract: main thread only.
class ExportList : public QWidget {
    Q_OBJECT

public:
    // The row's second line: the format part and the state, or a failed export's message alone.
    static QString detailLine(const ExportQueue::Item& item, double progress);

    explicit ExportList(ExportQueue& queue, QWidget* parent = nullptr);

    // The rows as shown: each row's file name and detail line.
    QStringList rowTexts() const;
    // The "Clear Finished" button, or null while no export has finished.
    QWidget* clearButton() const { return clear_; }
    // The action button of the row of that index: "Cancel", "Show in File Manager" or none.
    QWidget* actionButton(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void updateProgress();

    ExportQueue& queue_;
    QVBoxLayout* layout_;
    QWidget* clear_ = nullptr;
    std::vector<QWidget*> rows_;
};

}  // namespace lumivane
