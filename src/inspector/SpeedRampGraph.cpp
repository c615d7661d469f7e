/*
 * Plots a clip's speed ramp and turns drags on its knobs into new shapes, which leave through
 * callbacks instead of being written to the clip. The nested plot hit-tests a press and then
 * drives startDrag, dragTo and endDrag; in between, drawn_ holds the working shape and stands in
 * for the clip's own. Each step maps the pointer to a fraction and a speed, runs them through
 * dragged and reports the result. The static functions hold the geometry and the ramp rules, so
 * painting, hit testing and dragging agree on positions.
 */
#include "inspector/SpeedRampGraph.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "inspector/DragEscape.h"
#include "inspector/GraphDrawing.h"
#include "inspector/GraphPlot.h"
#include "inspector/ShapeLabels.h"
#include "inspector/TextLabel.h"
#include "model/TimeText.h"
#include "platform/prefs/Preferences.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double knobDiameter = 10;
constexpr double draggedKnobDiameter = 12;
constexpr double hitRadius = 10;
constexpr int curveSamples = 160;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The eased speed from `from` to `to` at a (0...1): smoothstep on the logarithm.
double eased(double from, double to, double a) {
    a = clamp01(a);
    // Blending logarithms makes equal steps multiply the speed by equal factors: from 1 to 4, a =
    // 0.5 gives g = 0.5 and a speed of 2, not 2.5. Both speeds must be above zero.
    const double g = (3 - 2 * a) * a * a;
    return std::exp(std::log(from) + (std::log(to) - std::log(from)) * g);
}

// True for the two knobs that sit at the base speed, which hitTest prefers when two knobs are
// about equally near.
bool innerPart(SpeedRampGraph::Part part) {
    return part == SpeedRampGraph::Part::inEnd || part == SpeedRampGraph::Part::outStart;
}

}  // namespace

// The plot: draws the curve and knobs, takes the drag and the hover.
class SpeedRampGraph::Plot : public GraphPlot {
public:
    explicit Plot(SpeedRampGraph& graph) : GraphPlot(&graph), graph_(graph) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        const Shape shape = graph_.shownShape();
        // The baseline marks 1×, not the clip's base speed, so the curve shows where the clip runs
        // faster or slower than normal.
        const double base = yForSpeed(1, h);
        graphdrawing::paintBaseline(painter, base, w);
        QPainterPath curve;
        // The inclusive bound gives curveSamples + 1 points, so the curve reaches u = 1 at the
        // right edge.
        for (int i = 0; i <= curveSamples; ++i) {
            const double u = double(i) / curveSamples;
            const QPointF point(u * w, yForSpeed(speedAt(shape, u), h));
            if (i == 0) curve.moveTo(point);
            else curve.lineTo(point);
        }
        graphdrawing::paintCurve(painter, curve, base, w);
        // A drag keeps the mode it began with. An in-ramp dragged shut would otherwise read as
        // In/Out and make the outStart knob appear under the user's hand.
        const Mode mode = graph_.dragging_ ? graph_.draggingMode_ : modeOf(shape);
        for (const Knob& knob : knobs(shape, mode, w, h))
            graphdrawing::paintKnob(painter, knob.centre,
                                    graph_.dragging_ == knob.part ? draggedKnobDiameter : knobDiameter);
        if (graph_.dragging_) paintLabel(painter, shape, *graph_.dragging_, w, h);
    }

    void paintLabel(QPainter& painter, const Shape& shape, Part part, double w, double h) {
        double speed = shape.baseSpeed;
        // The flat middle has no knob, so its label starts halfway between the two ramps; the
        // other parts replace this point with their knob's centre. The inner knobs keep the base
        // speed as their text.
        QPointF at(w * (shape.inTo + shape.outFrom) / 2, yForSpeed(shape.baseSpeed, h));
        if (part != Part::line) {
            for (const Knob& knob : knobs(shape, graph_.draggingMode_, w, h))
                if (knob.part == part) at = knob.centre;
            if (part == Part::inStart) speed = shape.startSpeed;
            if (part == Part::outEnd) speed = shape.endSpeed;
        }
        const QString text = QString::number(static_cast<long long>(std::round(speed * 100))) + "%";
        // The label normally goes to the upper right of the point. In the last 44 units of the
        // width it goes to the left, and in the top 16 it goes below: at width 300, a point at x =
        // 270 puts the label's centre at 244.
        const QPointF centre(at.x() + (at.x() > w - 44 ? -26 : 26), at.y() + (at.y() < 16 ? 12 : -11));
        painter.setFont(monospacedFont(10.5, QFont::Medium));
        painter.setPen(Palette::textColor());
        QRectF box(0, 0, 60, 16);
        box.moveCenter(centre);
        painter.drawText(box, Qt::AlignCenter, text);
    }

    bool dragging() const override { return graph_.dragging_.has_value(); }

    bool beginDrag(QPointF at) override {
        const Shape shown = graph_.shownShape();
        const auto part = hitTest(shown, modeOf(shown), at, width(), height());
        if (part) graph_.startDrag(*part);
        return part.has_value();
    }

    void dragTo(QPointF at) override { graph_.dragTo(at); }

    void finishDrag() override { graph_.endDrag(false); }

    // Uses the same hit test as beginDrag, so the cursor announces the part a press would take.
    Qt::CursorShape cursorAt(QPointF at) const override {
        const Shape shown = graph_.shownShape();
        const auto part = hitTest(shown, modeOf(shown), at, width(), height());
        if (!part) return Qt::ArrowCursor;
        switch (*part) {
            case Part::inStart:
            case Part::outEnd: return Qt::OpenHandCursor;
            case Part::outStart: return Qt::SizeHorCursor;
            case Part::line: return Qt::SizeVerCursor;
            // The inner knob of an "In" ramp also sets the base speed.
            case Part::inEnd: return hasIn(shown) && !hasOut(shown) ? Qt::OpenHandCursor : Qt::SizeHorCursor;
        }
        return Qt::ArrowCursor;
    }

private:
    SpeedRampGraph& graph_;
};

SpeedRampGraph::SpeedRampGraph(const Clip& clip, Preferences& preferences, QWidget* parent)
    : QWidget(parent), clip_(clip), preferences_(preferences) {
    plot_ = new Plot(*this);
    modes_ = new ShapeLabels({{"in", "In", "Ease from one speed into another"},
                              {"inOut", "In/Out", "Ease into the speed and back out"}},
                             rawValue(modeOf(shapeOf(clip_))), [this](const QString& value) {
                                 pickMode(value == "in" ? Mode::rampIn : Mode::inOut);
                             });
    auto* lengthLabel = new TextLabel("Length", interfaceFont(10.5), [] { return Palette::textFaintColor(); });
    length_ = new TextLabel(QString(), monospacedFont(10.5, QFont::Medium), [] { return Palette::textDimColor(); });
    auto* lengthPair = new QWidget;
    lengthPair->setToolTip("How long the clip plays with its ramp");
    auto* pair = new QHBoxLayout(lengthPair);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(4);
    pair->addWidget(lengthLabel);
    pair->addWidget(length_);
    GraphPlot::layOut(*this, plot_, modes_, lengthPair);
    // Must come last: it writes to length_, modes_ and plot_, and fills in the length text that
    // was created empty above.
    setClip(clip);
}

// Defined here because the unique_ptr to DragEscape needs the complete type to delete it, and the
// header only declares that class.
SpeedRampGraph::~SpeedRampGraph() = default;

void SpeedRampGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    graphdrawing::paintBacking(painter, rect());
}

QWidget* SpeedRampGraph::plot() const { return plot_; }

void SpeedRampGraph::setClip(const Clip& clip) {
    clip_ = clip;
    length_->setText(QString::fromStdString(formatShortDuration(clip_.duration)));
    // A clip that arrives during a drag updates the length but leaves the picked mode alone, which
    // belongs to the drag until endDrag.
    if (!dragging_) modes_->setPicked(rawValue(modeOf(shapeOf(clip_))));
    plot_->update();
}

SpeedRampGraph::Shape SpeedRampGraph::shownShape() const { return drawn_ ? *drawn_ : shapeOf(clip_); }

QString SpeedRampGraph::lengthText() const { return length_->text(); }

// Copies the shown shape and its mode as the drag's starting state. Both are in place before
// onEditing fires, so a callback that asks for shownShape or dragging already sees the drag.
void SpeedRampGraph::startDrag(Part part) {
    const Shape shown = shownShape();
    draggingMode_ = modeOf(shown);
    dragging_ = part;
    drawn_ = shown;
    modes_->setPicked(rawValue(draggingMode_));
    escape_ = std::make_unique<DragEscape>([this] { endDrag(true); });
    if (onEditing) onEditing(true);
}

void SpeedRampGraph::dragTo(QPointF at) {
    if (!dragging_ || !drawn_) return;
    const double w = plot_->width();
    const double h = plot_->height();
    // Each step builds on the previous result, not on the shape at the press. A ramp dragged shut
    // therefore loses its start speed, and pulling the same knob out again begins at 1×.
    const Shape next = dragged(*drawn_, *dragging_, draggingMode_, fractionForX(at.x(), w), speedForY(at.y(), h));
    drawn_ = next;
    plot_->update();
    if (onChange) onChange(next, reportedFraction(next, *dragging_));
}

void SpeedRampGraph::endDrag(bool cancelled) {
    // Makes a second call harmless: a release after Escape finds no drag and reports nothing.
    if (!dragging_) return;
    escape_.reset();
    dragging_.reset();
    // With drawn_ gone, shownShape falls back to the clip, so the callbacks below and the next
    // repaint see the clip's shape.
    drawn_.reset();
    modes_->setPicked(rawValue(modeOf(shapeOf(clip_))));
    plot_->update();
    if (cancelled && onCancel) onCancel();
    if (onEditing) onEditing(false);
}

void SpeedRampGraph::pickMode(Mode mode) {
    // Stored even when the shape already has this mode, because the choice also decides the mode
    // storedMode returns later.
    preferences_.set(modeKey, rawValue(mode).toStdString());
    const Shape shown = shownShape();
    if (modeOf(shown) == mode) return;
    if (onSet) onSet(switched(shown, mode));
}

SpeedRampGraph::Mode SpeedRampGraph::storedMode(const Preferences& preferences) {
    if (const auto raw = preferences.stringValue(modeKey)) {
        if (*raw == "in") return Mode::rampIn;
        if (*raw == "inOut") return Mode::inOut;
    }
    if (const auto twoPoint = preferences.boolValue(twoPointKey)) return *twoPoint ? Mode::rampIn : Mode::inOut;
    return Mode::rampIn;
}

SpeedRampGraph::Shape SpeedRampGraph::shapeOf(const Clip& clip) {
    Shape shape;
    const double mid = clip.speed;
    shape.baseSpeed = mid;
    // Without a usable ramp the result is flat, with all three speeds equal to the clip's speed.
    shape.startSpeed = shape.endSpeed = mid;
    if (!clip.ramp || !clip.isRetimable()) return shape;
    const SpeedRamp& ramp = *clip.ramp;
    const double s = clip.sourceStart;
    // The stretch of source the clip plays in its duration with the ramp applied. The floor keeps
    // the divisions below from dividing by zero.
    const double span = std::max(ramp.sourceAdvance(s, clip.duration, mid) - s, 1e-6);
    // Skips an in-ramp that is empty or already over where the clip starts. With s = 10 and span =
    // 4, a ramp from 10 to 11 becomes the fractions 0 to 0.25.
    if (ramp.inTo > ramp.inFrom && ramp.inTo > s + 1e-6) {
        shape.inFrom = clamp01((ramp.inFrom - s) / span);
        shape.inTo = clamp01((ramp.inTo - s) / span);
        // Read at the clamped point, so a ramp cut by the clip's start shows the speed it has
        // there: with s = 10, a ramp starting at 8 is sampled at 10.
        shape.startSpeed = ramp.speed(s + span * shape.inFrom, mid);
    }
    if (ramp.outTo > ramp.outFrom && ramp.outFrom < s + span - 1e-6) {
        const double q3 = clamp01((ramp.outFrom - s) / span);
        const double q4 = clamp01((ramp.outTo - s) / span);
        // Keeps the order inTo ≤ outFrom ≤ outTo even when the stored ramps overlap, which speedAt
        // and the drag limits rely on.
        shape.outFrom = std::max(shape.inTo, q3);
        shape.outTo = std::max(shape.outFrom, q4);
        shape.endSpeed = ramp.speed(s + span * shape.outTo, mid);
    }
    return shape;
}

// The outer speeds hold flat before inFrom and after outTo, and the base speed fills the middle.
// hasIn and hasOut ensure that the divisors are above 0.001.
double SpeedRampGraph::speedAt(const Shape& shape, double u) {
    if (hasIn(shape) && u < shape.inTo) {
        if (u <= shape.inFrom) return shape.startSpeed;
        return eased(shape.startSpeed, shape.baseSpeed, (u - shape.inFrom) / (shape.inTo - shape.inFrom));
    }
    if (hasOut(shape) && u > shape.outFrom) {
        if (u >= shape.outTo) return shape.endSpeed;
        return eased(shape.baseSpeed, shape.endSpeed, (u - shape.outFrom) / (shape.outTo - shape.outFrom));
    }
    return shape.baseSpeed;
}

double SpeedRampGraph::yForSpeed(double speed, double height) {
    // Speeds of 0.1 or less go to the bottom before any logarithm is taken, so zero is accepted;
    // speeds above 10 stop at the top. At height 76, 10× lies at 6, 2× at about 28.4, 1× at 38 and
    // 0.1× at 70.
    const double f = speed <= 0.1 ? 1 : 1 - (std::log(std::min(speed, 10.0)) + std::log(10.0)) / (2 * std::log(10.0));
    return 6 + (height - 12) * f;
}

double SpeedRampGraph::speedForY(double y, double height) {
    const double r = 1 - (y - 6) / (height - 12);
    if (r < 0) return 0.1;
    const double speed = std::pow(10.0, 2 * std::min(r, 1.0) - 1);
    // Snaps speeds from about 0.94 to 1.06 to exactly 1, since hitting 1× by hand is hard. At
    // height 76, y = 37.5 gives about 1.037 and becomes 1, while y = 37 gives about 1.075 and
    // stays.
    return std::abs(std::log(speed)) <= 0.06 ? 1 : speed;
}

// The outer 6 units on each side snap to the ends, so 0 and 1 are easy to reach: at width 300, x =
// 5 gives 0, 150 gives 0.5 and 295 gives 1.
double SpeedRampGraph::fractionForX(double x, double width) {
    if (x < 6) return 0;
    if (x > width - 6) return 1;
    return std::min(x, width) / width;
}

std::vector<SpeedRampGraph::Knob> SpeedRampGraph::knobs(const Shape& shape, Mode mode, double width, double height) {
    auto at = [&](double fraction, double speed) {
        // The inner max keeps the upper bound from falling below the lower one in a very narrow
        // plot, which std::clamp does not allow.
        return QPointF(std::clamp(fraction * width, 5.0, std::max(5.0, width - 5)), yForSpeed(speed, height));
    };
    std::vector<Knob> list;
    // Present even without an in-ramp, at the left edge, so that there is a knob to pull a new
    // ramp from. The mode is a parameter because a drag's mode can differ from the shape's.
    list.push_back({Part::inEnd, at(shape.inTo, shape.baseSpeed)});
    if (mode == Mode::inOut) list.push_back({Part::outStart, at(shape.outFrom, shape.baseSpeed)});
    if (hasIn(shape)) list.push_back({Part::inStart, at(shape.inFrom, shape.startSpeed)});
    if (hasOut(shape)) list.push_back({Part::outEnd, at(shape.outTo, shape.endSpeed)});
    return list;
}

std::optional<SpeedRampGraph::Part> SpeedRampGraph::hitTest(const Shape& shape, Mode mode, QPointF at, double width,
                                                            double height) {
    std::optional<Part> winner;
    double winnerDistance = 0;
    for (const Knob& knob : knobs(shape, mode, width, height)) {
        const double d = std::hypot(knob.centre.x() - at.x(), knob.centre.y() - at.y());
        if (d >= hitRadius) continue;
        if (!winner) {
            winner = knob.part;
            winnerDistance = d;
            continue;
        }
        // Distances less than 2 apart count as a tie, which an inner knob wins. With inEnd at 5,
        // inStart at 4 does not replace it, but inStart at 2.9 does.
        const bool tie = std::abs(d - winnerDistance) < 2;
        if ((tie && innerPart(knob.part)) || (!tie && d < winnerDistance)) {
            winner = knob.part;
            winnerDistance = d;
        }
    }
    const double x2 = shape.inTo * width;
    const double x3 = shape.outFrom * width;
    if (winner) {
        // When the inner knobs nearly meet, the pointer's side of their midpoint decides. By the
        // tie rule alone, outStart would win whenever they coincide and inEnd could not be
        // grabbed.
        if (innerPart(*winner) && modeOf(shape) == Mode::inOut && std::abs(x2 - x3) < hitRadius)
            return at.x() < (x2 + x3) / 2 ? Part::inEnd : Part::outStart;
        return winner;
    }
    // Tried only after the knobs, so they keep priority over the flat middle. The band reaches 8
    // above and below the base speed's height.
    if (x2 < at.x() && at.x() < x3 && std::abs(at.y() - yForSpeed(shape.baseSpeed, height)) < 8) return Part::line;
    return std::nullopt;
}

SpeedRampGraph::Shape SpeedRampGraph::dragged(const Shape& old, Part part, Mode draggingMode, double fraction,
                                              double speed) {
    Shape s = old;
    switch (part) {
        case Part::inStart:
            // Stopping 0.01 short of the inner knob leaves the ramp wider than the 0.001 limit
            // below, so dragging the outer knob does not collapse it.
            s.inFrom = std::min(fraction, s.inTo - 0.01);
            s.startSpeed = speed;
            break;
        case Part::inEnd:
            s.inTo = std::min(std::max(fraction, s.inFrom), s.outFrom);
            // A ramp opened from nothing gets 1× as its outer speed; the stored one was only a
            // copy of the base speed.
            if (!hasIn(old)) s.startSpeed = 1;
            if (draggingMode == Mode::rampIn) s.baseSpeed = speed;
            break;
        case Part::outStart:
            s.outFrom = std::min(std::max(fraction, s.inTo), s.outTo);
            if (!hasOut(old)) s.endSpeed = 1;
            break;
        case Part::outEnd:
            s.outTo = std::max(fraction, s.outFrom + 0.01);
            s.endSpeed = speed;
            break;
        case Part::line: s.baseSpeed = speed; break;
    }
    // A ramp too narrow to count is reset to its edge and takes the base speed, so no leftover
    // speed survives. For example, 0.2 to 0.2005 becomes 0 and 0.
    if (s.inTo - s.inFrom <= 0.001) {
        s.inFrom = s.inTo = 0;
        s.startSpeed = s.baseSpeed;
    }
    if (s.outTo - s.outFrom <= 0.001) {
        s.outFrom = s.outTo = 1;
        s.endSpeed = s.baseSpeed;
    }
    return s;
}

std::optional<double> SpeedRampGraph::reportedFraction(const Shape& shape, Part part) {
    switch (part) {
        case Part::inStart: return shape.inFrom;
        case Part::inEnd: return shape.inTo;
        case Part::outStart: return shape.outFrom;
        case Part::outEnd: return shape.outTo;
        case Part::line: return std::nullopt;
    }
    return std::nullopt;
}

SpeedRampGraph::Shape SpeedRampGraph::switched(const Shape& shape, Mode mode) {
    if (modeOf(shape) == mode) return shape;
    Shape s = shape;
    if (mode == Mode::inOut) {
        // Shrinks a long in-ramp to leave room for the out-ramp. From 0.2 to 0.8, k is 0.75 and
        // the ramp becomes 0.15 to 0.6; the out-ramp then runs from 0.76 to 0.88 and returns to
        // the start speed.
        if (s.inTo > 0.6) {
            const double k = 0.6 / s.inTo;
            s.inFrom *= k;
            s.inTo *= k;
        }
        s.outFrom = s.inTo + 0.4 * (1 - s.inTo);
        s.outTo = s.inTo + 0.7 * (1 - s.inTo);
        s.endSpeed = s.startSpeed;
        return s;
    }
    // With an in-ramp present, the out-ramp is simply dropped and the base speed holds to the end.
    if (hasIn(s)) {
        s.outFrom = s.outTo = 1;
        s.endSpeed = s.baseSpeed;
        return s;
    }
    // A lone out-ramp becomes the in-ramp and the curve keeps its form: base 1 with an out-ramp to
    // 4 over 0.5 to 0.8 turns into a start speed of 1 and a base of 4 over the same stretch.
    s.inFrom = shape.outFrom;
    s.inTo = shape.outTo;
    s.outFrom = s.outTo = 1;
    s.startSpeed = shape.baseSpeed;
    s.baseSpeed = s.endSpeed = shape.endSpeed;
    return s;
}

}  // namespace lumivane
