#pragma once

#include <QWidget>

#include <optional>

#include "timeline/BarDrag.h"

namespace lumivane {

// What the zoom bar and the row scale bar share: the part of the thumb under the pointer (`hot`, none
// while the pointer is away; it follows hover only while no drag is under way) and the drag from a press
// to its release. A press starts a drag at once (the bar decides the part and records where it began) and
// counts as its first change; each move with the button held is a change measured from the press. The
// bars give positions along their length and do the arithmetic.
//
// Thread contract: main thread only.
class ThumbBar : public QWidget {
    Q_OBJECT

public:
    std::optional<BarZone> hot() const { return hot_; }
    const std::optional<BarDrag>& drag() const { return drag_; }

protected:
    explicit ThumbBar(QWidget* parent);

    // A point's position along the bar.
    virtual double along(QPointF point) const = 0;
    // The zone of the drawn thumb at a position along the bar.
    virtual std::optional<BarZone> zoneAt(double position) const = 0;
    // The drag's first change: the record of a press at that position.
    virtual BarDrag begin(double position) = 0;
    // A change of the drag under way, `translation` points from the press.
    virtual void dragTo(double translation) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHot(std::optional<BarZone> hot);

    std::optional<BarDrag> drag_;
    std::optional<BarZone> hot_;
    double press_ = 0;
};

}  // namespace lumivane
