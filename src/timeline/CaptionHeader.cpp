/*
 * Shows the state of the captions and turns clicks into calls on the model, keeping no copy of
 * that state. The eye key, the menu and a plain click each go to the model; the model's signals
 * lead back to refresh, which updates the key and schedules a repaint. Painting reads the model
 * again, so the text follows the same state as the key.
 */
#include "timeline/CaptionHeader.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "editor/EditorModel.h"
#include "settings/ActionItem.h"
#include "settings/Fonts.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "timeline/MiniKey.h"

namespace lumivane {

namespace {

constexpr double leftPadding = 12;
constexpr double nameBlockWidth = 24;

}  // namespace

CaptionHeader::CaptionHeader(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedHeight(laneHeight);
    setToolTip(QStringLiteral("Captions: click for their style"));
    // The state is read at the click, so the key toggles whatever holds at that moment.
    eye_ = new MiniKey(QStringLiteral("eye"), QString(), [this] { setCaptionsHidden(!hiddenCaptions()); }, this);
    auto* row = new QHBoxLayout(this);
    // The left margin, 12 + 24 + 3 = 39, leaves room for the painted "C1"; the 1 at the bottom
    // keeps the key off the hairline.
    row->setContentsMargins(int(leftPadding + nameBlockWidth + 3), 0, 6, 1);
    row->setSpacing(3);
    row->addWidget(eye_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // These signals cover what hiddenCaptions() and active() read; a change announced by another
    // signal would leave the header stale.
    for (auto signal : {&EditorModel::projectChanged, &EditorModel::captionsFocusedChanged,
                        &EditorModel::captionSelectionChanged})
        connect(&model, signal, this, &CaptionHeader::refresh);
    refresh();
}

bool CaptionHeader::hiddenCaptions() const {
    const auto& captions = model_.project().captions;
    // A project without captions counts as not hidden.
    return captions && captions->hidden;
}

bool CaptionHeader::active() const { return model_.captionsFocused() || !model_.captionSelection().empty(); }

void CaptionHeader::setCaptionsHidden(bool hidden) { model_.commitCaptionsHidden(hidden); }

void CaptionHeader::refresh() {
    const bool hidden = hiddenCaptions();
    eye_->setOn(hidden);
    eye_->setSymbol(hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    eye_->setToolTip(hidden ? QStringLiteral("Show Captions") : QStringLiteral("Hide Captions"));
    update();
}

void CaptionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    painter.fillRect(QRectF(0, laneHeight - 1, width(), 1), Hairline::color(false));
    const QRectF lane(0, 0, width(), laneHeight - 1);
    painter.setFont(monospacedFont(11.5, QFont::DemiBold));
    painter.setPen(hiddenCaptions() ? Palette::textFaintColor() : Palette::textColor());
    painter.drawText(lane.adjusted(leftPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("C1"));
    painter.setFont(interfaceFont(10.5, QFont::Medium));
    painter.setPen(active() ? Palette::textColor() : Palette::textDimColor());
    // QRect::right() is the last pixel inside, hence the + 1; then come the layout's spacing of 3
    // and 4 more. A key 20 wide at 39 has its right at 58, so the text starts at 66.
    const double x = eye_->geometry().right() + 1 + 3 + 4;
    painter.drawText(lane.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Captions"));
}

void CaptionHeader::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the header and released outside it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) model_.focusCaptions();
}

QMenu* CaptionHeader::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Read once for both label and action, so the item does what it says even if the state changes
    // while the menu is open.
    const bool hidden = hiddenCaptions();
    menu->addAction(new ActionItem(hidden ? QStringLiteral("Show Captions") : QStringLiteral("Hide Captions"), true,
                                   false, [this, hidden] { setCaptionsHidden(!hidden); }, menu));
    menu->addSeparator();
    EditorModel* m = &model_;
    menu->addAction(new ActionItem(QStringLiteral("Delete Caption Track"), true, false,
                                   [m] {
                                       // The selection is emptied first, so that it names no
                                       // caption block that the next call removes.
                                       m->setCaptionSelection({});
                                       m->commitRemoveAllCaptions();
                                   },
                                   menu));
    return menu;
}

void CaptionHeader::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each one
    // would stay a child of the header for as long as the header lives.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace lumivane
