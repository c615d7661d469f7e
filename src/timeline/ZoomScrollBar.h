#pragma once

#include <QWidget>

#include <optional>

#include "timeline/BarDrag.h"

namespace lumivane {

class EditorModel;

// The horizontal bar under the timeline canvas. Its thumb's place is the scroll position and its length
// the visible share of the content (at least 28 points drawn). Dragging the body scrolls point for point,
// measured from the press; dragging a grip zooms (a longer thumb shows more), keeping the playhead's place
// across the view when it can; a press beside the thumb first centres the thumb under the pointer and
// then scrolls. Zoom and scroll go through EditorModel::setViewport, which holds them within limits.
//
// Thread contract: main thread only.
class ZoomScrollBar : public QWidget {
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

    std::optional<BarZone> hot() const { return hot_; }
    const std::optional<BarDrag>& drag() const { return drag_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void begin(double pressX);
    void dragTo(double translation);
    void setHot(std::optional<BarZone> hot);

    EditorModel& model_;
    std::optional<BarDrag> drag_;
    std::optional<BarZone> hot_;
    double pressX_ = 0;
};

}  // namespace lumivane
