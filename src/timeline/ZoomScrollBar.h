#pragma once

#include "timeline/ThumbBar.h"

namespace lumivane {

class EditorModel;

// The horizontal bar under the timeline canvas. Its thumb's place is the scroll position and its length
// the visible share of the content (at least 28 points drawn). Dragging the body scrolls point for point,
// measured from the press; dragging a grip zooms (a longer thumb shows more), keeping the playhead's place
// across the view when it can; a press beside the thumb first centres the thumb under the pointer and
// then scrolls. Zoom and scroll go through EditorModel::setViewport, which holds them within limits.
//
// Thread contract: main thread only.
class ZoomScrollBar : public ThumbBar {
    Q_OBJECT

public:
    static constexpr double thumbThickness = 11;
    static constexpr double minimumThumb = 28;

    explicit ZoomScrollBar(EditorModel& model, QWidget* parent = nullptr);

    // What the bar draws now, in its own coordinates.
    struct Geometry {
        double width = 1;    // W, at least 1
        double content = 30; // C, seconds of content
        double length = 28;  // L, as drawn
        double start = 0;    // drawn start
    };
    Geometry metrics() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    double along(QPointF point) const override { return point.x(); }
    std::optional<BarZone> zoneAt(double position) const override;
    BarDrag begin(double pressX) override;
    void dragTo(double translation) override;

private:
    EditorModel& model_;
};

}  // namespace lumivane
