#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumivane {

// The draggable divider between two panels. In the layout it is the visible line, 1 point thick (1
// wide for a vertical splitter between panels side by side, 1 high for a horizontal one); it is the
// ink colour at the theme's stroke opacity, and at 0.45 while dragged.
//
// Over the line lies a transparent hit area 9 points thick, centred on it: a sibling widget raised over
// both neighbouring panels, so that it overlaps each by 4 points. Hovering it shows the resize cursor
// (left-right for a vertical splitter, up-down for a horizontal one). A drag of at least 1 point calls
// onDrag at every step with the pointer's x (vertical) or y (horizontal) in window coordinates: the
// owner turns that position into a panel size; no delta is handed over.
//
// While inert (the owner makes it so while the assistant works) the hit area lets the pointer through to
// the panels, hovering shows nothing and drags report nothing. When it turns inert while the pointer
// rests on the splitter, its cursor goes at once.
//
// Thread contract: main thread only.
class Splitter : public QWidget {
    Q_OBJECT

public:
    static constexpr int hitThickness = 9;

    Splitter(bool vertical, std::function<void(double)> onDrag, QWidget* parent = nullptr);
    ~Splitter() override;

    bool vertical() const { return vertical_; }
    bool hovering() const { return hovering_; }
    bool dragging() const { return dragging_; }
    bool inert() const { return inert_; }
    void setInert(bool inert);
    // The widget that takes the pointer (tests press and drag on it).
    QWidget* hitArea() const { return hit_; }

    // The colour of the line now.
    QColor lineColor() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class HitArea;
    friend class HitArea;

    void placeHitArea();
    void pointerEntered();
    void pointerLeft();
    void pressed(QPointF windowPosition);
    void moved(QPointF windowPosition);
    void released();

    bool vertical_;
    std::function<void(double)> onDrag_;
    QPointer<QWidget> hit_;
    QPointer<QWidget> watchedParent_;
    bool inert_ = false;
    bool hovering_ = false;
    bool dragging_ = false;
    bool pressed_ = false;
    QPointF pressPosition_;
};

}  // namespace lumivane
