#pragma once

#include <QWidget>

#include <functional>

#include "model/Enums.h"

class QLineEdit;

namespace lumivane {
class HoverFade;
}

namespace lumivane {

// The large time readout of the transport bar: the time in the current time style; a click turns it
// into a text field in which a typed time becomes a jump. Return or the field losing the focus commits
// (a text that is no time just closes it); Escape closes it without a jump. Closing hands the focus back
// to where it was, so Space plays again.
//
// Its box reaches `leadingPadding` to the left of the place its owner gives it (owners place it that far
// left), so the digits line up with the slot's edge; the box's fill fades in and out with the pointer.
//
// Thread contract: main thread only.
class TimecodeField : public QWidget {
    Q_OBJECT

public:
    // Where the field's box starts, relative to the slot it is given: its own padding, turned outward.
    static constexpr int leadingPadding = -7;

    TimecodeField(std::function<void(double)> onJump, QWidget* parent = nullptr);

    void setTime(double seconds);
    void setFps(double fps);
    double time() const { return time_; }
    double fps() const { return fps_; }
    // The text shown while not editing.
    QString displayText() const;
    // The y of the line the digits stand on, in the field: the text's line is centred in the field.
    double baseline() const;

    bool editing() const { return editor_ != nullptr; }
    bool hovering() const;
    // How far the box's fill is shown, 0 (clear) to 1 (the field colour); 1 while editing.
    double fillAmount() const;
    QLineEdit* lineEdit() const { return editor_; }
    void beginEditing();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool commit);
    TimeStyle style() const;

    std::function<void(double)> onJump_;
    double time_ = 0;
    double fps_ = 30;
    HoverFade* hover_;
    QLineEdit* editor_ = nullptr;
    QWidget* focusBefore_ = nullptr;
};

// A time written in the person's time style: simple, or timecode at `fps`.
QString timeInStyle(double seconds, double fps);

}  // namespace lumivane
