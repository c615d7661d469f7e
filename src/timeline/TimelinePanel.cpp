/*
 * Builds the timeline's widgets once and nests them in box layouts, so that fixed-size bars and
 * headers surround a canvas that takes the remaining space. Size policies and zero minimums then
 * let the panel shrink below what its parts would ask for.
 */
#include "timeline/TimelinePanel.h"

#include <QBoxLayout>
#include <QPainter>

#include "editor/EditorModel.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/RowScaleBar.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineToolbar.h"
#include "timeline/TrackHeaders.h"
#include "timeline/ZoomScrollBar.h"

namespace lumivane {

namespace {

// The square under the row scale bar, right of the zoom bar.
class CornerSquare : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::panelColor()); }
};

// Clears the margins and spacing a style would otherwise add, which would open gaps between the
// parts. Returns the same layout so that it can wrap the creation.
QBoxLayout* tight(QBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

TimelinePanel::TimelinePanel(EditorModel& model, QWidget* parent) : TimelinePanel(model, ThemeStore::shared(), parent) {}

TimelinePanel::TimelinePanel(EditorModel& model, ThemeStore& themes, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeline"));
    // Every part gets the panel as parent, so Qt deletes it with the panel and the raw pointers
    // need no clean-up.
    toolbar_ = new TimelineToolbar(model, themes, this);
    headers_ = new TrackHeaders(model, this);
    canvas_ = new TimelineCanvas(model, this);
    rowBar_ = new RowScaleBar(model, this);
    rowBar_->setFixedWidth(barThickness);
    zoomBar_ = new ZoomScrollBar(model, this);
    zoomBar_->setFixedHeight(barThickness);
    corner_ = new CornerSquare(this);
    corner_->setFixedSize(barThickness, barThickness);
    canvas_->setMinimumSize(0, 0);
    // Ignored drops the canvas's size hint, so the stretch factors below decide its size.
    canvas_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto* canvasRow = tight(new QHBoxLayout);
    canvasRow->addWidget(canvas_, 1);
    canvasRow->addWidget(rowBar_);
    auto* barRow = tight(new QHBoxLayout);
    barRow->addWidget(zoomBar_, 1);
    barRow->addWidget(corner_);
    auto* canvasColumn = tight(new QVBoxLayout);
    canvasColumn->addLayout(canvasRow, 1);
    canvasColumn->addLayout(barRow);
    auto* rows = tight(new QHBoxLayout);
    rows->addWidget(headers_);
    rows->addWidget(new Hairline(true, false, this));
    rows->addLayout(canvasColumn, 1);
    auto* panel = tight(new QVBoxLayout(this));
    // By default a layout imposes its own minimum size on its widget; this turns that off, so the
    // zero minimum set at the end can hold.
    panel->setSizeConstraint(QLayout::SetNoConstraint);
    panel->addWidget(toolbar_);
    panel->addWidget(new Hairline(false, false, this));
    panel->addLayout(rows, 1);

    // Each bar is fixed across its thickness and ignored along its length, so a long size hint
    // cannot push the panel wider or taller.
    headers_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    toolbar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    zoomBar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rowBar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    setMinimumSize(0, 0);
}

void TimelinePanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::bgColor()); }

}  // namespace lumivane
