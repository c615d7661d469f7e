#include "timeline/RowScaleBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/RangeThumb.h"

namespace lumivane {

namespace {

constexpr double shortestRow = 30;
constexpr double tallestRow = 110;

}  // namespace

RowScaleBar::RowScaleBar(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    TimelineViewState& view = model.view();
    for (auto signal : {&TimelineViewState::scrollYChanged, &TimelineViewState::rowHeightChanged,
                        &TimelineViewState::viewHeightChanged})
        connect(&view, signal, this, qOverload<>(&QWidget::update));
    connect(&model, &EditorModel::projectChanged, this, qOverload<>(&QWidget::update));
    connect(&ThemeStore::shared(), &ThemeStore::redrawNeeded, this, qOverload<>(&QWidget::update));
}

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
    paintRangeThumb(painter, thumb, true, hot_, drag_.has_value());
}

void RowScaleBar::setHot(std::optional<BarZone> hot) {
    if (hot == hot_) return;
    hot_ = hot;
    update();
}

void RowScaleBar::begin(double pressY) {
    const TimelineViewState& view = model_.view();
    Geometry g = metrics();
    BarDrag drag;
    if (const auto zone = barZone(pressY - topInset, g.start, g.length)) {
        drag.part = *zone;
    } else {
        model_.setViewport(std::nullopt, std::nullopt,
                           (pressY - topInset - g.length / 2) / g.track * g.canvas + g.middle - g.canvas / 2);
        drag.part = BarZone::body;
        g = metrics();
    }
    drag.scrollY = view.scrollY();
    drag.rowHeight = view.rowHeight();
    drag.length = g.trueLength;
    drag.content = g.canvas;
    drag.start = (drag.scrollY - (g.middle - g.canvas / 2)) / g.canvas * g.track;
    drag.anchor = model_.rowUnits(drag.scrollY + g.visible / 2);
    drag_ = drag;
    hot_ = drag.part;
    update();
}

void RowScaleBar::dragTo(double t) {
    const BarDrag& drag = *drag_;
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
    for (double row = shortestRow + 1; row <= tallestRow; ++row) {
        const double distance = std::abs(thumbAt(row) - wanted);
        if (distance < bestDistance) {  // a tie keeps the smaller row
            best = row;
            bestDistance = distance;
        }
    }
    const double scrollY = drag.anchor.second * best + drag.anchor.first - g.visible / 2;
    model_.setViewport(std::nullopt, std::nullopt, scrollY, best);
}

void RowScaleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressY_ = event->position().y();
    begin(pressY_);
    dragTo(0);
}

void RowScaleBar::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) {
        if (event->buttons() & Qt::LeftButton) dragTo(event->position().y() - pressY_);
        return;
    }
    const Geometry g = metrics();
    setHot(barZone(event->position().y() - topInset, g.start, g.length));
}

void RowScaleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    drag_.reset();
    hot_.reset();
    update();
}

void RowScaleBar::leaveEvent(QEvent*) {
    if (!drag_) setHot(std::nullopt);
}

}  // namespace lumivane
