#pragma once

#include <QPointF>
#include <QWidget>

namespace lumivane {

// The plot area of the inspector's graph editors (the speed ramp and the zoom move), 76 tall across the
// editor's width. The pointer handling is the same for both:
//   - a press on something draggable starts a drag and is its first step (a press on nothing does
//     nothing, and neither does the rest of that gesture);
//   - moves with the button held drag; the release, or the plot going off screen, ends the drag;
//   - without a drag the cursor follows what lies under the pointer (never an override cursor), and is
//     the arrow once the pointer leaves.
// Subclasses draw and say what a drag does.
//
// Thread contract: main thread only.
class GraphPlot : public QWidget {
public:
    static constexpr double plotHeight = 76;

    // Lays an editor out: the plot above a row of `leading`, space and `trailing`, 5 apart, inset 8.
    static void layOut(QWidget& editor, GraphPlot* plot, QWidget* leading, QWidget* trailing);

protected:
    explicit GraphPlot(QWidget* parent);

    virtual bool dragging() const = 0;
    // Starts a drag on what lies at `at`; false when nothing there can be dragged.
    virtual bool beginDrag(QPointF at) = 0;
    virtual void dragTo(QPointF at) = 0;
    virtual void finishDrag() = 0;
    virtual Qt::CursorShape cursorAt(QPointF at) const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

}  // namespace lumivane
