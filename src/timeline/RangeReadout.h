#pragma once

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace lumivane {

class EditorModel;
class ThemeStore;

// The toolbar's pill for the in/out range while a point is set: the in and the out point (buttons that
// move the playhead there), the range's length when it spans a frame or more, and a button clearing both
// points. A missing in point reads 0, a missing out point the end of the last clip. Times follow the time
// style and are redrawn when it changes.
//
// Thread contract: main thread only.
class RangeReadout : public QWidget {
    Q_OBJECT

public:
    RangeReadout(EditorModel& model, ThemeStore& themes, QWidget* parent = nullptr);

    // What it shows now: the times of the two buttons and the length text (empty when absent).
    QString inText() const;
    QString outText() const;
    QString lengthText() const;
    double inTime() const;
    double outTime() const;

    QAbstractButton& inButton() const { return *in_; }
    QAbstractButton& outButton() const { return *out_; }
    QAbstractButton& clearButton() const { return *clear_; }

    // Reads the project and the time style again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    ThemeStore& themes_;
    QAbstractButton* in_;
    QAbstractButton* out_;
    QLabel* length_;
    QAbstractButton* clear_;
};

}  // namespace lumivane
