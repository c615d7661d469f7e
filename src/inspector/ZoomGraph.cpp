/*
 * Plots a zoom move's scale over the clip's time and lets the pointer edit it. Plot takes the
 * pointer events and passes them to startDrag, dragTo and endDrag, which work on a copy in drawn_
 * and report each step through the callbacks. The inputs zoom_ and scale_ change only in
 * setInputs, so the owner has to feed accepted edits back. Painting and hit testing both read
 * shown() and use the same static geometry functions, which keeps handles grabbable exactly where
 * they are drawn.
 */
#include "inspector/ZoomGraph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "inspector/EaseGlyph.h"
#include "inspector/DragEscape.h"
#include "inspector/GraphDrawing.h"
#include "inspector/GraphPlot.h"
#include "inspector/ShapeLabels.h"
#include "model/TimeGrid.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double knobDiameter = 10;
constexpr double draggedKnobDiameter = 12;
// Measured from a knob's centre, so a press counts up to twice the radius of a resting knob, which
// is drawn 10 wide.
constexpr double hitRadius = 10;
constexpr int curveSamples = 160;

QString raw(ZoomMove::Mode mode) { return QString::fromUtf8(rawValue(mode).data(), int(rawValue(mode).size())); }

void paintEase(QPainter& painter, const QRectF& frame, const QColor& color, bool smooth) {
    QRectF glyph(0, 0, 9, 7);
    glyph.moveCenter(frame.center());
    QPen pen(color, 1.3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(EaseGlyph{smooth}.path(glyph), pen);
}

}  // namespace

// Holds no drag state of its own. What it draws, and what a press would take, is worked out from
// the graph at each call.
class ZoomGraph::Plot : public GraphPlot {
public:
    explicit Plot(ZoomGraph& graph) : GraphPlot(&graph), graph_(graph) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        const double top = graph_.top();
        const double d = graph_.duration();
        const auto [zoom, scale] = graph_.shown();
        const double base = yForScale(1, top, h);
        graphdrawing::paintBaseline(painter, base, w);
        graphdrawing::paintCurve(painter, curve(zoom, scale, d, top, w, h), base, w);
        for (const Handle& handle : handles(zoom, scale, d, top, w, h))
            graphdrawing::paintKnob(painter, handle.centre,
                                    graph_.dragging_ == handle.part ? draggedKnobDiameter : knobDiameter);
        if (graph_.dragging_ == Part::line) {
            const auto [from, to] = topLine(zoom, d);
            const double y = yForScale(scale, top, h);
            const double x = (handleX(from, d, w) + handleX(to, d, w)) / 2;
            QRectF box(0, 0, 60, 16);
            // The label sits above the line unless it would run off the top. At y = 10 a box
            // centred 11 higher would span -9 to 7, so it is centred 12 below instead and spans 14
            // to 30.
            box.moveCenter(QPointF(x, y < 16 ? y + 12 : y - 11));
            painter.setFont(monospacedFont(10.5, QFont::Medium));
            painter.setPen(Palette::textColor());
            painter.drawText(box, Qt::AlignCenter,
                             QString::number(static_cast<long long>(std::round(scale * 100))) + "%");
        }
    }

    bool dragging() const override { return graph_.dragging_.has_value(); }

    bool beginDrag(QPointF at) override {
        const auto part = partAt(at);
        if (part) graph_.startDrag(*part);
        return part.has_value();
    }

    void dragTo(QPointF at) override { graph_.dragTo(at); }

    void finishDrag() override { graph_.endDrag(false); }

    Qt::CursorShape cursorAt(QPointF at) const override {
        const auto part = partAt(at);
        // The line changes only the scale and the handles only a time, so the cursor shows the one
        // direction that has an effect.
        return !part ? Qt::ArrowCursor : *part == Part::line ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    }

    std::optional<Part> partAt(QPointF at) const {
        const auto [zoom, scale] = graph_.shown();
        return hitTest(zoom, scale, graph_.duration(), graph_.top(), at, width(), height());
    }

private:
    ZoomGraph& graph_;
};

ZoomGraph::ZoomGraph(const Clip& clip, const ZoomMove& zoom, double scale, double fps, QWidget* parent)
    : QWidget(parent), clip_(clip), zoom_(zoom), scale_(scale), fps_(fps) {
    plot_ = new Plot(*this);
    modes_ = new ShapeLabels({{raw(ZoomMove::Mode::zoomIn), "In", "Zoom in"},
                              {raw(ZoomMove::Mode::inOut), "In/Out", "Zoom in, hold, and back out"},
                              {raw(ZoomMove::Mode::zoomOut), "Out", "Zoom out"}},
                             raw(zoom.mode), [this](const QString& value) {
                                 pickMode(enumFromRaw<ZoomMove::Mode>(value.toStdString()).value_or(ZoomMove::Mode::zoomIn));
                             });
    const QSize easeSize(20, 15);
    eases_ = new ShapeLabels(
        {{"smooth", QString(), "Smooth: eases into and out of each move",
          [](QPainter& p, const QRectF& frame, const QColor& color) { paintEase(p, frame, color, true); }, easeSize},
         {"linear", QString(), "Linear: moves at an even pace",
          [](QPainter& p, const QRectF& frame, const QColor& color) { paintEase(p, frame, color, false); }, easeSize}},
        zoom.smooth ? "smooth" : "linear", [this](const QString& value) { pickEase(value == "smooth"); });
    GraphPlot::layOut(*this, plot_, modes_, eases_);
}

// Defined here because the header only declares DragEscape, and deleting it through the unique_ptr
// needs the complete type.
ZoomGraph::~ZoomGraph() = default;

QWidget* ZoomGraph::plot() const { return plot_; }

void ZoomGraph::setInputs(const Clip& clip, const ZoomMove& zoom, double scale, double fps) {
    clip_ = clip;
    zoom_ = zoom;
    scale_ = scale;
    fps_ = fps;
    // While a drag runs, shown() still gives the drag's own move and scale, so inputs that echo an
    // onChange step do not disturb what is under the pointer.
    const auto [shownZoom, shownScale] = shown();
    modes_->setPicked(raw(shownZoom.mode));
    eases_->setPicked(shownZoom.smooth ? "smooth" : "linear");
    plot_->update();
}

std::pair<ZoomMove, double> ZoomGraph::shown() const { return drawn_ ? *drawn_ : std::pair{zoom_, scale_}; }

// A clip without length counts as 0.000001 long, so handleX never divides by zero.
double ZoomGraph::duration() const { return std::max(clip_.duration, 0.000001); }

double ZoomGraph::top() const {
    // Frozen because scaleForY depends on the top. If it jumped from 3 to 5 in mid-drag, a pointer
    // resting at half height would go from scale 1.73 to 2.24 without moving.
    if (dragTop_) return *dragTop_;
    return std::max(keptTop_, ceilingOf(scale_));
}

void ZoomGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    graphdrawing::paintBacking(painter, rect());
}

void ZoomGraph::startDrag(Part part) {
    if (!dragTop_) dragTop_ = std::max(keptTop_, ceilingOf(scale_));
    dragging_ = part;
    drawn_ = std::pair{zoom_, scale_};
    escape_ = std::make_unique<DragEscape>([this] { endDrag(true); });
    if (onEditing) onEditing(true);
}

void ZoomGraph::dragTo(QPointF at) {
    if (!dragging_ || !drawn_) return;
    auto [zoom, scale] = *drawn_;
    const double w = plot_->width();
    const double d = duration();
    std::optional<double> time;
    if (*dragging_ == Part::line) {
        scale = scaleForY(at.y(), *dragTop_, plot_->height());
    } else {
        // Each step starts from the last step's result, not from the inputs. The time reported
        // below is the one that moved() allowed, which can differ from the time under the pointer.
        zoom = moved(zoom, *dragging_, pointerTime(at.x(), w, d, fps_), d, fps_);
        switch (*dragging_) {
            case Part::p1: time = zoom.p1; break;
            case Part::p2: time = zoom.p2; break;
            case Part::p3: time = zoom.p3; break;
            case Part::p4: time = zoom.p4; break;
            case Part::line: break;
        }
    }
    // Stored before onChange runs, so a handler that calls shown() or setInputs() already meets
    // this step.
    drawn_ = std::pair{zoom, scale};
    modes_->setPicked(raw(zoom.mode));
    plot_->update();
    if (onChange) onChange(zoom, scale, time);
}

void ZoomGraph::endDrag(bool cancelled) {
    // Makes a second end harmless: after Escape has ended the drag, the later release of the
    // button finds nothing to finish.
    if (!dragging_) return;
    escape_.reset();
    // Gives the next drag more room. A drag begun at scale 2 has top 3; pulled right up it ends at
    // 3.00, whose ceiling is 5, so the following drag can go on to 5.
    if (drawn_) keptTop_ = std::max({dragTop_.value_or(0), keptTop_, ceilingOf(drawn_->second)});
    dragging_.reset();
    // From here shown() falls back to the inputs. Steps already reported through onChange are not
    // undone here; on a cancel that is left to the onCancel handler.
    drawn_.reset();
    dragTop_.reset();
    plot_->update();
    if (cancelled && onCancel) onCancel();
    if (onEditing) onEditing(false);
}

// Only reports the new move. Neither zoom_ nor the plot changes until the owner passes the result
// back through setInputs.
void ZoomGraph::pickMode(ZoomMove::Mode mode) {
    const ZoomMove current = shown().first;
    if (mode == current.mode) return;
    ZoomMove move = ZoomMove::make(mode, duration());
    move.smooth = current.smooth;
    if (onSet) onSet(move);
}

void ZoomGraph::pickEase(bool smooth) {
    ZoomMove move = shown().first;
    if (smooth == move.smooth) return;
    move.smooth = smooth;
    if (onSet) onSet(move);
}

double ZoomGraph::ceilingOf(double scale) {
    // The limits are 2.91 and 4.85, so 2.9 still gets a top of 3 while 2.95 gets 5, which keeps
    // the line a little below the plot's upper edge.
    if (scale < 0.97 * 3) return 3;
    if (scale < 0.97 * 5) return 5;
    return 10;
}

double ZoomGraph::yForScale(double scale, double top, double height) {
    // Leaves 6 free above and below. At height 76 scale 1 lies at y = 70 and the top scale at y =
    // 6; with top 3, scale 1.73 lies at about 38. Scales outside 1 to top are drawn at the nearer
    // end. The top must be above 1, as log(1) would make the divisor zero.
    return 6 + (height - 12) * (1 - std::log(std::min(top, std::max(1.0, scale))) / std::log(top));
}

double ZoomGraph::scaleForY(double y, double top, double height) {
    // The inverse of yForScale, with a pointer beyond either end held at that end. With top 3 and
    // height 76, y = 38 gives 1.73, while y = 70 gives 1, which is raised to 1.05.
    const double t = std::clamp(1 - (y - 6) / (height - 12), 0.0, 1.0);
    return std::max(1.05, std::round(std::pow(top, t) * 100) / 100);
}

double ZoomGraph::handleX(double time, double duration, double width) {
    // Keeps a resting knob whole at the edges. In a plot 200 wide over a length of 4, time 0 lies
    // at 5, time 2 at 100 and time 4 at 195.
    return std::min(width - 5, std::max(5.0, time / duration * width));
}

std::pair<double, double> ZoomGraph::topLine(const ZoomMove& zoom, double duration) {
    switch (zoom.mode) {
        case ZoomMove::Mode::zoomIn: return {zoom.p2, duration};
        case ZoomMove::Mode::inOut: return {zoom.p2, zoom.p3};
        case ZoomMove::Mode::zoomOut: return {0, zoom.p3};
    }
    return {zoom.p2, duration};
}

std::vector<ZoomGraph::Handle> ZoomGraph::handles(const ZoomMove& zoom, double scale, double duration, double top,
                                                  double width, double height) {
    const double bottom = yForScale(1, top, height);
    const double full = yForScale(scale, top, height);
    auto at = [&](double t, double y) { return QPointF(handleX(t, duration, width), y); };
    // Lists only the points the mode uses. As hitTest searches this list, a point without a knob
    // can't be dragged either.
    switch (zoom.mode) {
        case ZoomMove::Mode::zoomIn: return {{Part::p1, at(zoom.p1, bottom)}, {Part::p2, at(zoom.p2, full)}};
        case ZoomMove::Mode::inOut:
            return {{Part::p1, at(zoom.p1, bottom)},
                    {Part::p2, at(zoom.p2, full)},
                    {Part::p3, at(zoom.p3, full)},
                    {Part::p4, at(zoom.p4, bottom)}};
        case ZoomMove::Mode::zoomOut: return {{Part::p3, at(zoom.p3, full)}, {Part::p4, at(zoom.p4, bottom)}};
    }
    return {};
}

QPainterPath ZoomGraph::curve(const ZoomMove& zoom, double scale, double duration, double top, double width,
                              double height) {
    const double d = std::max(duration, 0.000001);
    const double span = duration <= 0.000001 ? 0.000001 : duration;
    QPainterPath path;
    for (int i = 0; i <= curveSamples; ++i) {
        const double t = double(i) / curveSamples * span;
        // Weight 0 gives scale 1 and weight 1 the full scale; scale 4 at weight 0.5 gives 2. On
        // the logarithmic axis the height therefore follows the weight evenly.
        const double s = std::pow(std::max(0.001, scale), zoom.weight(t));
        const QPointF point(t / d * width, yForScale(s, top, height));
        if (i == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    return path;
}

std::optional<ZoomGraph::Part> ZoomGraph::hitTest(const ZoomMove& zoom, double scale, double duration, double top,
                                                  QPointF at, double width, double height) {
    std::optional<Part> nearest;
    double nearestDistance = hitRadius;
    for (const Handle& handle : handles(zoom, scale, duration, top, width, height)) {
        const double d = std::hypot(handle.centre.x() - at.x(), handle.centre.y() - at.y());
        // The strict comparison lets the earlier handle win a tie. Where p2 and p3 lie on the same
        // spot, p2 is taken.
        if (d < nearestDistance) {
            nearest = handle.part;
            nearestDistance = d;
        }
    }
    if (nearest) return nearest;
    const auto [from, to] = topLine(zoom, duration);
    // Handles were tried first, so the line gets only presses out of their reach, strictly between
    // its ends and less than 8 above or below it.
    if (handleX(from, duration, width) < at.x() && at.x() < handleX(to, duration, width) &&
        std::abs(at.y() - yForScale(scale, top, height)) < 8)
        return Part::line;
    return std::nullopt;
}

double ZoomGraph::pointerTime(double x, double width, double duration, double fps) {
    double t = std::clamp(x, 0.0, width) / width * duration;
    // The end zones are wider than the 5 that handleX keeps free, so a press on a knob drawn at
    // the edge still means the clip's very start or end.
    if (x < 6) t = 0;
    if (x > width - 6) t = duration;
    return frameAligned(t, usableFps(fps));
}

ZoomMove ZoomGraph::moved(const ZoomMove& zoom, Part part, double t, double duration, double fps) {
    const double f = 1 / usableFps(fps);
    const bool inOut = zoom.mode == ZoomMove::Mode::inOut;
    ZoomMove m = zoom;
    // Within each case the outer call wins when the limits conflict. With p1 at 1 and 25 fps,
    // dragging p2 to 0.5 gives 1.04. In the in-and-out mode p2 and p3 may meet, which leaves no
    // hold between the two moves.
    switch (part) {
        case Part::p1: m.p1 = std::max(0.0, std::min(m.p2 - f, t)); break;
        case Part::p2: m.p2 = std::min(inOut ? m.p3 : duration, std::max(m.p1 + f, t)); break;
        case Part::p3: m.p3 = std::max(inOut ? m.p2 : 0.0, std::min(m.p4 - f, t)); break;
        case Part::p4: m.p4 = std::min(duration, std::max(m.p3 + f, t)); break;
        case Part::line: break;
    }
    // Applies to points that were not dragged as well, so a move whose p4 lies beyond the clip's
    // end is pulled back inside at the next step.
    m.p1 = std::max(m.p1, 0.0);
    m.p4 = std::min(m.p4, duration);
    return m;
}

}  // namespace lumivane
