#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace lumivane {

class DragEscape;
class HoverFade;

// The slim slider of a parameter row: a position from 0 to 1 along the whole width, 20 tall.
//
// Drawing: with knob diameter 13 and track length L = max(width − 13, 1), the knob sits L × value from
// the left (a value outside 0...1 is drawn at the nearer end, one that is not a number at 0). A rail 2
// tall across the width (ink at 0.12), the part left of the knob's centre filled with the text colour,
// and the knob, a text-coloured circle ringed 3 wide in the panel colour, scaled 1.12 while hovered or
// dragged (the hover fades over 0.12 s).
//
// A press starts a drag at once: `onEditing(true)` once, then `onChange` with the position under the
// pointer for the press and every move ((x − 6.5) / L within 0...1, so a click without movement jumps
// the knob's centre to the pointer), and `onEditing(false)` once on release. Escape during a drag
// calls `onCancel` before `onEditing(false)`; the release that follows is ignored. The slider takes no
// keyboard focus: the row's number field is the keyboard's way in.
//
// Thread contract: main thread only.
class ThinSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr double knobDiameter = 13;

    explicit ThinSlider(QWidget* parent = nullptr);
    ~ThinSlider() override;

    std::function<void(bool)> onEditing;
    std::function<void(double)> onChange;
    std::function<void()> onCancel;

    double value() const { return value_; }
    void setValue(double value);
    bool dragging() const { return dragging_; }
    bool hovering() const;

    // The position a pointer x stands for in a slider `width` wide.
    static double positionAt(double x, double width);
    // The knob's left edge for a value in a slider `width` wide.
    static double knobOffset(double value, double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void finishDrag();

    double value_ = 0;
    bool dragging_ = false;
    HoverFade* hover_;
    std::unique_ptr<DragEscape> escape_;
};

}  // namespace lumivane
