#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/Clip.h"
#include "model/ZoomMove.h"

namespace lumivane {

class DragEscape;
class ShapeLabels;

// The zoom move editor, in the Transform section of one picture clip with a zoom move. It plots the
// clip's scale over the clip's own time on a logarithmic axis from 1 (the bottom line) to the plot's
// top scale, with a handle at each time point of the move, and offers the move's mode ("In",
// "In/Out", "Out") and ease (smooth, linear) below the plot.
//
// Dragging a handle moves that time point (to whole frames of `fps`; a rate that is not positive and
// finite counts as 30), each point kept a frame from its neighbours and within the clip; dragging the
// top line sets the scale (hundredths, at least 1.05). A drag reports onEditing(true), onChange(move,
// scale, the dragged point's new time or none for the line) per step, onEditing(false); Escape during a
// drag reports onCancel before onEditing(false). A mode or ease button reports onSet(new move): a new
// mode takes the default points of ZoomMove::make for the clip's length and keeps the ease; picking the
// mode or ease shown does nothing.
//
// The plot's top scale is 3, 5 or 10, the first whose 97 % lies above the scale; it is frozen for a
// drag, and once a drag has used a top the editor never shows less while it lives (`keptTop`). The
// Transform section makes a fresh editor for another clip.
//
// Thread contract: main thread only.
class ZoomGraph : public QWidget {
    Q_OBJECT

public:
    enum class Part { p1, p2, p3, p4, line };
    struct Handle {
        Part part;
        QPointF centre;
    };

    static constexpr double plotHeight = 76;

    ZoomGraph(const Clip& clip, const ZoomMove& zoom, double scale, double fps, QWidget* parent = nullptr);
    ~ZoomGraph() override;

    std::function<void(bool)> onEditing;
    std::function<void(const ZoomMove&, double, std::optional<double>)> onChange;
    std::function<void(const ZoomMove&)> onSet;
    std::function<void()> onCancel;

    // The inputs as they are now (same clip).
    void setInputs(const Clip& clip, const ZoomMove& zoom, double scale, double fps);
    const Clip& clip() const { return clip_; }
    // The move and scale shown: the drag's while one runs.
    std::pair<ZoomMove, double> shown() const;
    // The plot's top scale now.
    double top() const;
    double keptTop() const { return keptTop_; }
    std::optional<Part> dragging() const { return dragging_; }
    QWidget* plot() const;
    ShapeLabels* modes() const { return modes_; }
    ShapeLabels* eases() const { return eases_; }
    void pickMode(ZoomMove::Mode mode);
    void pickEase(bool smooth);

    // The rules, as functions of their inputs.
    static double ceilingOf(double scale);
    static double yForScale(double scale, double top, double height);
    static double scaleForY(double y, double top, double height);
    static double handleX(double time, double duration, double width);
    // The times the top line runs between.
    static std::pair<double, double> topLine(const ZoomMove& zoom, double duration);
    static std::vector<Handle> handles(const ZoomMove& zoom, double scale, double duration, double top, double width,
                                       double height);
    static QPainterPath curve(const ZoomMove& zoom, double scale, double duration, double top, double width,
                              double height);
    // The part a press at `at` takes: the nearest handle closer than 10, else the top line, else none.
    static std::optional<Part> hitTest(const ZoomMove& zoom, double scale, double duration, double top, QPointF at,
                                       double width, double height);
    // The clip time under a pointer x: 0 within 6 of the left edge, the duration within 6 of the right,
    // rounded to whole frames.
    static double pointerTime(double x, double width, double duration, double fps);
    // The move with a time point dragged to time t (kept a frame from its neighbours, within the clip).
    static ZoomMove moved(const ZoomMove& zoom, Part part, double t, double duration, double fps);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Plot;
    friend class Plot;

    double duration() const;
    void startDrag(Part part);
    void dragTo(QPointF at);
    void endDrag(bool cancelled);

    Clip clip_;
    ZoomMove zoom_;
    double scale_;
    double fps_;
    std::optional<Part> dragging_;
    std::optional<std::pair<ZoomMove, double>> drawn_;
    std::optional<double> dragTop_;
    double keptTop_ = 0;
    std::unique_ptr<DragEscape> escape_;
    Plot* plot_;
    ShapeLabels* modes_;
    ShapeLabels* eases_;
};

}  // namespace lumivane
