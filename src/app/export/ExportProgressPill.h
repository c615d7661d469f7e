#pragma once

#include <QPointer>
#include <QString>

#include <optional>

#include "settings/ChromeButton.h"

class QFrame;

namespace lumivane {

class ExportList;
class ExportQueue;

// The toolbar's capsule for the export queue: the running export's bar, percentage and time left, else
// "Export failed" or "Exported", and "+N" while N exports wait. Hidden while the queue is empty. A click
// opens the job list below it; while the list is open the queue keeps its finished items, and closing
// it on an idle queue arms the queue's clear timer.
//
// Thread contract: main thread only.
class ExportProgressPill : public ChromeButton {
    Q_OBJECT

public:
    // What the pill shows now.
    struct Status {
        enum class Kind { running, failed, done, none };
        Kind kind = Kind::none;
        double progress = 0;  // running
        QString text;         // "42%  ·  1:07 left", "Export failed", "Exported"; empty for none
        QString waiting;      // "+3", or empty
        friend bool operator==(const Status&, const Status&) = default;
    };
    static Status status(const ExportQueue& queue);
    // The whole percentage of a progress, truncated ("29%" for 0.29, "99%" for 0.999).
    static QString percent(double progress);

    explicit ExportProgressPill(ExportQueue& queue, QWidget* parent = nullptr);
    ~ExportProgressPill() override;

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // The job list while it is open.
    ExportList* list() const;
    QWidget* popup() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void queueChanged();

    ExportQueue& queue_;
    bool open_ = false;
    QPointer<QFrame> popup_;
    Status shown_;
};

}  // namespace lumivane
