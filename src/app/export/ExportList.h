#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "export/ExportQueue.h"

class QVBoxLayout;

namespace lumivane {

class ExportListRow;

// The job list in the export pill's popover: one row per queued export (a status icon, the file name,
// a detail line such as "H.264 · 1080p · waiting", and a button to cancel it or to show the finished file
// in the file manager), then "Clear Finished" while any export has finished.
//
// The list follows the queue in place. A progress step repaints the running row alone (its ring and its
// percentage); a change of the items adds rows for new items, drops those of items gone and restates the
// others, and a row keeps its widgets for as long as its item is in the queue. So a press held on a button
// while the queue moves on still lands on that button, and the list changes its size only when its rows
// do.
//
// Thread contract: main thread only.
class ExportList : public QWidget {
    Q_OBJECT

public:
    // The row's second line: the format part and the state, or a failed export's message alone.
    static QString detailLine(const ExportQueue::Item& item, double progress);

    explicit ExportList(ExportQueue& queue, QWidget* parent = nullptr);
    ~ExportList() override;

    // The rows as shown: each row's file name and detail line.
    QStringList rowTexts() const;
    // The "Clear Finished" button, or null while no export has finished.
    QWidget* clearButton() const;
    // The action button of the row of that index: "Cancel", "Show in File Manager" or none.
    QWidget* actionButton(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Brings the rows up to the queue as it stands: called on every change of its items or progress.
    void follow();

    ExportQueue& queue_;
    QVBoxLayout* layout_;
    QWidget* clear_;
    std::vector<ExportListRow*> rows_;  // in the queue's order
};

}  // namespace lumivane
