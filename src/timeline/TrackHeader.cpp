/*
 * Shows one track's label and controls from a copy of the track handed in by setTrack. The keys,
 * the gain pill and the menu edit the model by the track's id and leave the header's copy alone,
 * so a change appears here once setTrack is called again. The label and the duck arrow are painted
 * directly, while the other controls are child widgets in a row layout.
 */
#include "timeline/TrackHeader.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <cmath>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "settings/ActionItem.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "timeline/GainPill.h"
#include "timeline/LevelMeter.h"
#include "timeline/MiniKey.h"

namespace lumivane {

namespace {

constexpr double nameBlockWidth = 24;
constexpr double leftPadding = 12;
// Kept negative, as setDucking receives them; the menu shows them without the sign.
constexpr double duckDepths[] = {-6, -12, -18, -24};

QFont labelFont() { return monospacedFont(11.5, QFont::DemiBold); }

}  // namespace

TrackHeader::TrackHeader(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    hide_ = new MiniKey(QStringLiteral("eye"), QString(), [this] { flip(&Track::hidden); }, this);
    mute_ = new LetterToggle(QStringLiteral("M"), QColor(), QStringLiteral("Mute"),
                             [this] { flip(&Track::muted); }, this);
    solo_ = new LetterToggle(QStringLiteral("S"), QColor(), QStringLiteral("Solo"),
                             [this] { flip(&Track::solo); }, this);
    lock_ = new MiniKey(QStringLiteral("lock"), QString(), [this] { flip(&Track::locked); }, this);

    meterBox_ = new QWidget(this);
    // Starts with no track; setTrack supplies the id.
    meter_ = new LevelMeter(model.meters(), std::nullopt, LevelMeter::Side::both, meterBox_);
    meter_->setFixedWidth(6);
    auto* meterColumn = new QHBoxLayout(meterBox_);
    meterColumn->setContentsMargins(3, 8, 0, 8);
    meterColumn->addWidget(meter_);

    EditorModel* m = &model;
    gain_ = new GainPill(
        [this, m](double v) {
            // The id is copied at the time of the change, so the edit doesn't depend on which
            // track the header holds when it runs. The second handler closes the live edit.
            const Uuid id = track_.id;
            m->liveEdit(false, [id, v](Project& p) { updateTrack(p, id, [v](Track& t) { t.gainDB = v; }); });
        },
        [m] { m->endLiveEdit(); }, this);

    auto* row = new QHBoxLayout(this);
    // The label is painted and unknown to the layout, so the left margin of 12 + 24 + 3 = 39 keeps
    // the keys clear of its block. The 1 at the bottom leaves room for the hairline.
    row->setContentsMargins(int(leftPadding + nameBlockWidth + 3), 0, 6, 1);
    row->setSpacing(3);
    for (QWidget* w : {static_cast<QWidget*>(hide_), static_cast<QWidget*>(mute_), static_cast<QWidget*>(solo_),
                       static_cast<QWidget*>(lock_)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(meterBox_);
    row->addWidget(gain_, 0, Qt::AlignVCenter);
}

void TrackHeader::setTrack(const Track& track, const QString& label, bool canDelete) {
    const bool audio = track.kind == TrackKind::audio;
    track_ = track;
    label_ = label;
    canDelete_ = canDelete;
    // Audio tracks trade the eye for mute, solo, meter and gain; the lock is shared by both kinds.
    hide_->setVisible(!audio);
    mute_->setVisible(audio);
    solo_->setVisible(audio);
    meterBox_->setVisible(audio);
    gain_->setVisible(audio);
    hide_->setOn(track.hidden);
    hide_->setSymbol(track.hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    // The tooltip names what a click will do, while the symbol shows the present state.
    hide_->setToolTip(track.hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
    mute_->setOn(track.muted);
    solo_->setOn(track.solo);
    lock_->setOn(track.locked);
    lock_->setToolTip(track.locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    meter_->setTrack(audio ? std::optional<Uuid>(track.id) : std::nullopt);
    gain_->setDb(track.gainDB);
    update();
}

bool TrackHeader::dimmed() const {
    if (track_.locked) return true;
    // Audibility is worked out from the whole project, not from this track alone, so the model is
    // asked rather than the copy.
    if (track_.kind == TrackKind::audio) return !isAudible(model_.project(), track_);
    return track_.hidden;
}

void TrackHeader::flip(bool Track::*field) {
    const Uuid id = track_.id;
    // The pointer to member lets one function serve all four switches. The edit negates the value
    // found in the project, not the one in track_.
    model_.commit([id, field](Project& p) { updateTrack(p, id, [field](Track& t) { t.*field = !(t.*field); }); });
}

QRectF TrackHeader::arrowRect() const {
    // Painting and the tooltip test both use this rectangle, so they can't drift apart. The label
    // is measured in the font it is painted with: a label 16 wide puts the arrow at 12 + 16 + 1 =
    // 29.
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    const QSizeF arrow = Glyph::frameSize("arrow.down", 7);
    return {leftPadding + labelWidth + 1, (height() - arrow.height()) / 2, arrow.width(), arrow.height()};
}

void TrackHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::panelColor());
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Hairline::color(false));
    painter.setFont(labelFont());
    painter.setPen(dimmed() ? Palette::textFaintColor() : Palette::textColor());
    painter.drawText(QRectF(leftPadding, 0, nameBlockWidth + 8, height() - 1), Qt::AlignLeft | Qt::AlignVCenter, label_);
    if (showsDuckArrow()) Glyph::paint(painter, arrowRect(), "arrow.down", 7, QFont::Black, Palette::accentColor());
}

bool TrackHeader::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The arrow is not a widget and can't carry its own tooltip, so the position is tested by
        // hand, with 2 points of slack on each side to make the small target easier to hit.
        if (showsDuckArrow() && arrowRect().adjusted(-2, -2, 2, 2).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Ducks under another track"), this);
        else
            QToolTip::hideText();
        // Handled even when there is nothing to show, so QWidget's own tooltip handling is not
        // reached.
        return true;
    }
    return QWidget::event(event);
}

QMenu* TrackHeader::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    EditorModel* m = &model_;
    // The handlers capture the model pointer and ids by value, never this, so a later setTrack
    // doesn't redirect a menu that is already open.
    const Track track = track_;
    const Uuid id = track.id;
    if (track.kind == TrackKind::audio) {
        QMenu* duck = menu->addMenu(QStringLiteral("Duck Under"));
        const auto toggle = [duck](const QString& title, bool on, std::function<void()> handler) {
            // The submenu is the item's parent and deletes it.
            auto* item = new ActionItem(title, true, on, std::move(handler), duck);
            item->setCheckable(true);
            item->setChecked(on);
            duck->addAction(item);
        };
        toggle(QStringLiteral("None"), !track.duckUnder, [m, id] { m->setDucking(id, std::nullopt, std::nullopt); });
        duck->addSeparator();
        const auto& audio = model_.project().audioTracks;
        for (std::size_t i = 0; i < audio.size(); ++i) {
            const Uuid other = audio[i].id;
            // A track is not offered itself, yet the numbering still counts it: with three audio
            // tracks, the menu of A2 lists A1 and A3.
            if (other == id) continue;
            toggle(QStringLiteral("A%1").arg(i + 1), track.duckUnder == other,
                   [m, id, other] { m->setDucking(id, other, std::nullopt); });
        }
        duck->addSeparator();
        for (const double depth : duckDepths) {
            // The present source is passed along with the new depth, so choosing a depth keeps the
            // track it ducks under.
            const std::optional<Uuid> source = track.duckUnder;
            // A depth of -12 reads "Down 12 dB" and is checked for any stored value within 0.01 of
            // it, such as -12.004, since doubles may not match exactly.
            toggle(QStringLiteral("Down %1 dB").arg(static_cast<long long>(-depth)), std::abs(track.duckDB - depth) <= 0.01,
                   [m, id, source, depth] { m->setDucking(id, source, depth); });
        }
        menu->addSeparator();
    }
    menu->addAction(new ActionItem(QStringLiteral("Add Video Track"), true, false, [m] { m->addTrack(TrackKind::video); }, menu));
    menu->addAction(new ActionItem(QStringLiteral("Add Audio Track"), true, false, [m] { m->addTrack(TrackKind::audio); }, menu));
    if (canDelete_) {
        menu->addSeparator();
        menu->addAction(new ActionItem(QStringLiteral("Delete Track"), true, false, [m, id] { m->deleteTrack(id); }, menu));
    }
    return menu;
}

void TrackHeader::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup returns at once, so the menu must live on the heap; without this attribute each right
    // click would leave another menu behind until the header is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace lumivane
