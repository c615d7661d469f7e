/*
 * Builds the strip's controls once and afterwards keeps them in step with the editor model. A
 * click runs a handler that only calls the model; the model's change signals are connected to
 * refresh, which reads the state back and pushes it into the controls. No handler sets a control
 * itself, so a new toggle needs both a handler and a line in refresh, along with its signal in the
 * constructor's list.
 */
#include "timeline/TimelineToolbar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "editor/EditorModel.h"
#include "settings/IconButton.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/RangeReadout.h"
#include "timeline/TextAction.h"
#include "timeline/ToggleChip.h"
#include "timeline/ToolKey.h"

namespace lumivane {

namespace {

// The rounded well the two tool keys sit in.
class ToolPicker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The two keys are child widgets, so they paint over this background.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(shape, Palette::bgColor());
    }
};

// `child` with `left` points of room before it.
QWidget* withLeftSpace(QWidget* child, int left, QWidget* parent) {
    // The layout makes the child a child of the box, so hiding the box takes the child and its
    // left space away together.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(left, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(child);
    return box;
}

}  // namespace

TimelineToolbar::TimelineToolbar(EditorModel& model, ThemeStore& themes, QWidget* parent)
    : QWidget(parent), model_(model) {
    setFixedHeight(stripHeight);
    // The handlers copy this pointer and run long after the constructor has returned, so the model
    // must outlive the toolbar.
    EditorModel* m = &model;
    auto* picker = new ToolPicker(this);
    select_ = new ToolKey(QStringLiteral("cursorarrow"), QStringLiteral("Select (V or A)"),
                          [m] { m->setTool(Tool::move); }, picker);
    cut_ = new ToolKey(QStringLiteral("scissors"), QStringLiteral("Cut (C)"), [m] { m->setTool(Tool::cut); }, picker);
    auto* keys = new QHBoxLayout(picker);
    keys->setContentsMargins(3, 3, 3, 3);
    keys->setSpacing(2);
    keys->addWidget(select_);
    keys->addWidget(cut_);

    split_ = new TextAction(QStringLiteral("Split"), QStringLiteral("Split at Playhead (Ctrl+K)"),
                            [m] { m->splitAtPlayhead(); }, this);
    delete_ = new TextAction(QStringLiteral("Delete"), QStringLiteral("Delete (Backspace)"),
                             [m] { m->deleteSelection(false); }, this);
    // Made without a parent; withLeftSpace puts it in a box, which becomes its parent and is what
    // refresh shows or hides.
    readout_ = new RangeReadout(model, themes);
    readoutBox_ = withLeftSpace(readout_, 4, this);

    // Each chip's handler negates the model's value as it stands at the click, not the chip's own
    // on state, so a chip can't write back an outdated value.
    strip_ = new ToggleChip(QStringLiteral("Strip"),
                            QStringLiteral("Filmstrip: pictures in clips. Off shows clips as flat colour by type"),
                            [m] { m->setThumbnails(!m->thumbnails()); }, this);
    snap_ = new ToggleChip(QStringLiteral("Snap"), QStringLiteral("Snapping (S)"),
                           [m] { m->setSnapping(!m->snapping()); }, this);
    sticky_ = new ToggleChip(QStringLiteral("Sticky"),
                             QStringLiteral("Sticky Edges (R): clips touching a clip that changes length move with it"),
                             [m] { m->setSticky(!m->sticky()); }, this);
    skim_ = new ToggleChip(QStringLiteral("Skim"), QStringLiteral("Skimming (K): hover the timeline to preview frames"),
                           [m] { m->setSkimming(!m->skimming()); }, this);
    audio_ = new ToggleChip(QStringLiteral("Audio"),
                            QStringLiteral("Audio Scrubbing (Shift+S): hear sound while dragging the playhead or skimming"),
                            [m] { m->setAudioScrub(!m->audioScrub()); }, this);
    zoomToFit_ = new IconButton(QStringLiteral("arrow.left.and.right"), 28, QStringLiteral("Zoom to Fit (Shift+Z)"),
                                [m] { m->zoomToFit(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->setSizeConstraint(QLayout::SetNoConstraint);  // a narrow window cuts the strip off on the right
    // The casts give the braced list one element type; the chips further down share a type and
    // need none.
    for (QWidget* w : {static_cast<QWidget*>(picker), static_cast<QWidget*>(split_), static_cast<QWidget*>(delete_),
                       readoutBox_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which pushes the toggles to the right edge.
    row->addStretch(1);
    for (QWidget* w : {strip_, snap_, sticky_, skim_, audio_}) row->addWidget(w, 0, Qt::AlignVCenter);
    row->addWidget(withLeftSpace(zoomToFit_, 4, this), 0, Qt::AlignVCenter);

    // The list deduces a single pointer type, so a signal added here must have the same signature
    // as the others. Three selection signals are listed because Delete depends on all three
    // selections.
    for (auto signal : {&EditorModel::toolChanged, &EditorModel::selectionChanged, &EditorModel::mediaSelectionChanged,
                        &EditorModel::folderSelectionChanged, &EditorModel::thumbnailsChanged,
                        &EditorModel::snappingChanged, &EditorModel::stickyChanged, &EditorModel::skimmingChanged,
                        &EditorModel::audioScrubChanged, &EditorModel::projectChanged})
        connect(&model, signal, this, &TimelineToolbar::refresh);
    // Signals report only later changes, so the first state is read here, after every control
    // refresh touches has been made.
    refresh();
}

// isHidden tells the box's own flag; isVisible would also be false while the window around it is
// not shown.
bool TimelineToolbar::showsReadout() const { return !readoutBox_->isHidden(); }

void TimelineToolbar::refresh() {
    const EditorModel& m = model_;
    select_->setOn(m.tool() == Tool::move);
    cut_->setOn(m.tool() == Tool::cut);
    delete_->setEnabled(!m.selection().empty() || !m.mediaSelection().empty() || !m.folderSelection().empty());
    const bool pointSet = m.project().inPoint || m.project().outPoint;
    // Equal values mean the box is in the wrong state: hidden with a point set, or shown with
    // none. Otherwise the call is skipped.
    if (readoutBox_->isHidden() == pointSet) readoutBox_->setVisible(pointSet);
    strip_->setOn(m.thumbnails());
    snap_->setOn(m.snapping());
    sticky_->setOn(m.sticky());
    skim_->setOn(m.skimming());
    audio_->setOn(m.audioScrub());
}

void TimelineToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    // A one-point line along the top edge, drawn after the fill so that it stays on top.
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::inkColor(0.045));
}

}  // namespace lumivane
