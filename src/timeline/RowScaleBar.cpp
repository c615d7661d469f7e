/*
 * Maps the timeline's vertical scroll and row height to a thumb on a track, and drags of that
 * thumb back to them. metrics derives the geometry from the model at each call, so painting, hit
 * testing and dragging agree without a cached copy. begin records the state at the press, and
 * dragTo computes each new viewport from that record, so rounding does not build up over a drag.
 */
#include "timeline/RowScaleBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "settings/Palette.h"
#include "timeline/RangeThumb.h"

namespace lumivane {

namespace {

// Both are whole numbers, as dragTo steps from one to the other by 1.
constexpr double shortestRow = 30;
constexpr double tallestRow = 110;

}  // namespace

RowScaleBar::RowScaleBar(EditorModel& model, QWidget* parent) : ThumbBar(parent), model_(model) {
    TimelineViewState& view = model.view();
    for (auto signal : {&TimelineViewState::scrollYChanged, &TimelineViewState::rowHeightChanged,
                        &TimelineViewState::viewHeightChanged})
        connect(&view, signal, this, qOverload<>(&QWidget::update));
    connect(&model, &EditorModel::projectChanged, this, qOverload<>(&QWidget::update));
}

// Content is scaled by track / canvas, with scrolling counted from middle - canvas / 2. With track
// 400, canvas 1000 and middle 500, a scrollY of 250 starts the thumb at 100, and 300 visible
// points make it 120 long. With 50 visible the true length is 20 and the drawn one 28.
RowScaleBar::Geometry RowScaleBar::metrics() const {
    const TimelineViewState& view = model_.view();
    Geometry g;
    g.track = std::max(height() - topInset, 1.0);
    g.visible = std::max(view.viewHeight() - topInset, 40.0);
    g.middle = model_.timelineContentHeight();
    g.canvas = model_.timelineCanvasHeight();
    const double start = g.track * (view.scrollY() - (g.middle - g.canvas / 2)) / g.canvas;
    g.trueLength = g.track * g.visible / g.canvas;
    g.length = std::max(g.trueLength, minimumThumb);
    g.start = std::min(g.track - g.length, start >= 0 ? start : 0.0);  // not a number reads as 0 too
    return g;
}

void RowScaleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    const Geometry g = metrics();
    const QRectF thumb((width() - thumbThickness) / 2, topInset + g.start, thumbThickness, g.length);
    paintRangeThumb(painter, thumb, true, hot(), drag().has_value());
}

std::optional<BarZone> RowScaleBar::zoneAt(double position) const {
    const Geometry g = metrics();
    return barZone(position - topInset, g.start, g.length);
}

BarDrag RowScaleBar::begin(double pressY) {
    const TimelineViewState& view = model_.view();
    Geometry g = metrics();
    BarDrag drag;
    if (const auto zone = barZone(pressY - topInset, g.start, g.length)) {
        drag.part = *zone;
    } else {
        // Solves the formula in metrics for the scroll that centres the thumb on the press. In the
        // example there, a press at y 326 is 300 along the track, the thumb should start at 240,
        // and scrollY becomes 600.
        model_.setViewport(std::nullopt, std::nullopt,
                           (pressY - topInset - g.length / 2) / g.track * g.canvas + g.middle - g.canvas / 2);
        drag.part = BarZone::body;
        // The scroll has just changed, so the geometry is read again before the drag records it.
        g = metrics();
    }
    drag.scrollY = view.scrollY();
    drag.rowHeight = view.rowHeight();
    // Records the proportional length, not the drawn one, which may have been raised to the
    // minimum.
    drag.length = g.trueLength;
    drag.content = g.canvas;
    drag.start = (drag.scrollY - (g.middle - g.canvas / 2)) / g.canvas * g.track;
    // Splits the content position at the middle of the view into a fixed part and a part counted
    // in row heights, so dragTo can find the same spot at another row height.
    drag.anchor = model_.rowUnits(drag.scrollY + g.visible / 2);
    return drag;
}

// Must run only while a drag is recorded, since the optional is dereferenced unchecked. t is the
// whole movement since the press: in the example above, 40 points on the body scroll 100 beyond
// the starting scrollY.
void RowScaleBar::dragTo(double t) {
    const BarDrag& drag = *this->drag();
    const Geometry g = metrics();
    if (drag.part == BarZone::body) {
        model_.setViewport(std::nullopt, std::nullopt, drag.scrollY + t / g.track * drag.content);
        return;
    }
    const auto thumbAt = [&](double row) { return model_.verticalScrollMetrics(row).first * g.track; };
    const auto [s1, e1] = gripDrag(static_cast<int>(drag.part), drag.start, drag.start + drag.length, t, g.track,
                                   thumbAt(tallestRow), thumbAt(shortestRow), 1);
    const double wanted = e1 - s1;
    double best = shortestRow;
    double bestDistance = std::abs(thumbAt(best) - wanted);
    // Tries every whole height from 31 up against the starting guess of 30 and keeps the one whose
    // thumb comes closest.
    for (double row = shortestRow + 1; row <= tallestRow; ++row) {
        const double distance = std::abs(thumbAt(row) - wanted);
        if (distance < bestDistance) {  // a tie keeps the smaller row
            best = row;
            bestDistance = distance;
        }
    }
    // Puts the anchor back in the middle: with a fixed part of 40, 5 row units, rows of 60 and 300
    // visible, scrollY is 5 × 60 + 40 - 150 = 190.
    const double scrollY = drag.anchor.second * best + drag.anchor.first - g.visible / 2;
    model_.setViewport(std::nullopt, std::nullopt, scrollY, best);
}

}  // namespace lumivane
