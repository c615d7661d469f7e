#include "timeline/ZoomScrollBar.h"

#include <QPainter>

#include <algorithm>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "settings/Palette.h"
#include "timeline/RangeThumb.h"

namespace lumivane {

ZoomScrollBar::ZoomScrollBar(EditorModel& model, QWidget* parent) : ThumbBar(parent), model_(model) {
    TimelineViewState& view = model.view();
    for (auto signal : {&TimelineViewState::ppsChanged, &TimelineViewState::scrollXChanged,
                        &TimelineViewState::viewWidthChanged})
        connect(&view, signal, this, qOverload<>(&QWidget::update));
    connect(&model, &EditorModel::projectChanged, this, qOverload<>(&QWidget::update));
}

ZoomScrollBar::Geometry ZoomScrollBar::metrics() const {
    const TimelineViewState& view = model_.view();
    Geometry g;
    g.width = std::max(1.0, double(width()));
    g.content = std::max(30.0, duration(model_.project()) * 1.3 + 10);
    const double fraction = view.viewWidth() / view.pps() / g.content;
    g.length = std::max(std::min(fraction, 1.0) * g.width, minimumThumb);
    const double trueStart = std::max(0.0, view.scrollX() / view.pps() / g.content * g.width);
    g.start = std::min(g.width - g.length, trueStart);
    return g;
}

void ZoomScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    const Geometry g = metrics();
    const QRectF thumb(g.start, (height() - thumbThickness) / 2, g.length, thumbThickness);
    paintRangeThumb(painter, thumb, false, hot(), drag().has_value());
}

std::optional<BarZone> ZoomScrollBar::zoneAt(double position) const {
    const Geometry g = metrics();
    return barZone(position, g.start, g.length);
}

BarDrag ZoomScrollBar::begin(double pressX) {
    const TimelineViewState& view = model_.view();
    const Geometry g = metrics();
    BarDrag drag;
    if (const auto zone = barZone(pressX, g.start, g.length)) {
        drag.part = *zone;
    } else {
        model_.setViewport(std::nullopt, (pressX - g.length / 2) / g.width * g.content * view.pps());
        drag.part = BarZone::body;
    }
    drag.pps = view.pps();
    drag.scrollX = view.scrollX();
    const double f = (model_.playhead * drag.pps - drag.scrollX) / std::max(view.viewWidth(), 1.0);
    drag.mirror = gripMirror(drag.part, f);
    return drag;
}

void ZoomScrollBar::dragTo(double t) {
    const TimelineViewState& view = model_.view();
    const BarDrag& drag = *this->drag();
    const Geometry g = metrics();
    const double W = g.width, C = g.content;
    if (drag.part == BarZone::body) {
        model_.setViewport(std::nullopt, drag.scrollX + t / W * C * drag.pps);
        return;
    }
    const double s0 = W * drag.scrollX / drag.pps / C;
    const double e0 = s0 + W * view.viewWidth() / drag.pps / C;
    const auto [s1, e1] = gripDrag(static_cast<int>(drag.part), s0, e0, t, W, view.viewWidth() / 2400 / C * W, W,
                                   drag.mirror);
    // A view without width, or a thumb squeezed to nothing, has no zoom to give.
    if (view.viewWidth() <= 0 || e1 - s1 <= 0) return;
    const double pps = view.viewWidth() / ((e1 - s1) / W * C);
    model_.setViewport(pps, s1 / W * C * pps);
}

}  // namespace lumivane
