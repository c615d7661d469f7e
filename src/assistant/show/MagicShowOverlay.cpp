// MagicShow: the overlay over the editor window and what it paints.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cmath>

#include "assistant/show/CursorArt.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/WindowOverlay.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// Shared by paintedRegion and paintOverlay, so the region and the drawn tag agree.
QRectF tagRect(const MagicShow::AgentFrame& frame) { return cursorTagRect(frame.at, cursorTagWidth(frame.tag)); }

// Used for the region only. paintOverlay draws the menu from its own numbers, which come to the
// same 116x70, so change them together.
QRectF menuRect(const MagicShow::AgentFrame& frame) { return {frame.menuAt, QSizeF(116, 70)}; }

QColor grey(int level, double alpha = 1) {
    QColor c(level, level, level);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor white(double alpha) { return grey(255, alpha); }

}  // namespace

// Does nothing without a window or when the overlay is already there. The callback holds a
// QPointer because the overlay may outlive this object; it then paints nothing instead of using a
// dangling pointer.
void MagicShow::buildOverlay() {
    if (!window_ || overlay_) return;
    QPointer<MagicShow> self(this);
    overlay_ = new WindowOverlay(window_, [self](QPainter& painter) {
        if (self) self->paintOverlay(painter);
    });
}

QWidget* MagicShow::overlay() const { return overlay_; }

// Has to cover all that paintOverlay draws, so anything painted larger or elsewhere needs its
// margin here too. toAlignedRect rounds outward, which takes in pixels that are only partly
// covered.
QRegion MagicShow::paintedRegion() const {
    QRegion region;
    for (const AgentFrame& frame : agentFrames) {
        if (!frame.visible) continue;
        region += cursorArrowBounds(frame.at).toAlignedRect();
        if (!frame.tag.isEmpty()) region += tagRect(frame).adjusted(-1, -1, 1, 1).toAlignedRect();
        if (frame.menu) region += menuRect(frame).adjusted(-10, -10, 10, 10).toAlignedRect();
        if (frame.ghost) region += frame.ghost->adjusted(-2, -2, 2, 2).toAlignedRect();
    }
    // Takes the card's full size even while it shrinks on its way out; the region is then larger
    // than the card, never smaller.
    for (const auto& [id, frame] : cardFrames)
        if (frame.visible)
            region += QRectF(frame.centre - QPointF(cardSize.width(), cardSize.height()) / 2, cardSize)
                          .adjusted(-2, -2, 2, 2)
                          .toAlignedRect();
    if (backdropOpacity > 0) region += inspectorArea().toAlignedRect();
    return region;
}

// Draws only from the frames that placeAgents and placeCards have filled and changes none of them.
// The order of the blocks is the stacking order: backdrop, cards, carried clips, menus, and
// cursors on top.
void MagicShow::paintOverlay(QPainter& painter) const {
    // The backdrop behind the cards, then the cards over the inspector.
    if (backdropOpacity > 0) {
        const QRectF area = inspectorArea();
        painter.save();
        painter.setOpacity(backdropOpacity);
        painter.fillRect(area, Palette::panelColor());
        painter.setFont(interfaceFont(13, QFont::DemiBold));
        painter.setPen(Palette::textColor());
        painter.drawText(QRectF(area.left() + 16, area.top() + 15, 120, 17), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Grade"));
        painter.setFont(interfaceFont(11, QFont::Medium));
        painter.setPen(Palette::textDimColor());
        painter.drawText(QRectF(area.right() - 136, area.top() + 17, 120, 15), Qt::AlignRight | Qt::AlignVCenter, backdropCount);
        painter.restore();
    }
    for (const auto& [id, frame] : cardFrames) {
        if (!frame.visible || frame.opacity <= 0) continue;
        const double w = cardSize.width();
        painter.save();
        painter.setOpacity(frame.opacity);
        // Moving to the centre, scaling, then stepping back by half the size makes the card shrink
        // about its centre. From here on (0, 0) is the card's top left corner, so the numbers
        // below are in card units.
        painter.translate(frame.centre);
        painter.scale(frame.scale, frame.scale);
        painter.translate(-w / 2, -cardSize.height() / 2);
        painter.setPen(QPen(white(0.09), 1));
        painter.setBrush(grey(24));
        // The inset of 0.5 centres the one-wide outline on whole pixels at scale 1 and keeps it
        // inside the card.
        painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, cardSize.height() - 1), 8, 8);
        painter.setFont(interfaceFont(9, QFont::Bold));
        painter.setPen(Palette::textFaintColor());
        painter.drawText(QRectF(10, 8, 44, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("GRADE"));
        const QFont nameFont = interfaceFont(10.5, QFont::DemiBold);
        painter.setFont(nameFont);
        painter.setPen(Palette::textColor());
        // The name comes from finalProject, not the live project. It is measured in the font it is
        // drawn with and cut in the middle, so both its start and its end stay readable.
        painter.drawText(QRectF(52, 7, w - 62, 13), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(cardClipName(finalProject, id), Qt::ElideMiddle, w - 62));
        painter.setFont(interfaceFont(10, QFont::Medium));
        painter.setPen(Palette::textDimColor());
        painter.drawText(QRectF(10, 27, 56, 13), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Look"));
        // The field's outline brightens while the look is being applied, and its text turns from
        // dim to full colour once the look has landed.
        painter.setPen(QPen(white(frame.lookWorking ? 0.5 : 0.08), 1));
        painter.setBrush(grey(35));
        painter.drawRoundedRect(QRectF(78, 24, w - 88, 18), 5, 5);
        painter.setPen(frame.lookLanded ? Palette::textColor() : Palette::textDimColor());
        painter.drawText(QRectF(86, 26.5, w - 104, 13), Qt::AlignLeft | Qt::AlignVCenter, frame.look);
        for (int k = 0; k < 3; ++k) {
            const auto key = static_cast<MagicGradeKey>(k);
            const double value = frame.values[k];
            // The three rows are centred at 54, 69 and 84, and every part of a row is placed from
            // y.
            const double y = 54 + 15 * k;
            // Passes the same w that the track below is drawn with, so knob and fill line up with
            // it. A value beyond the range puts the knob past the track's end.
            const KnobPlace place = knobPlace(key, value, w);
            painter.setFont(interfaceFont(10, QFont::Medium));
            painter.setPen(Palette::textDimColor());
            painter.drawText(QRectF(10, y - 7, 70, 13), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(cardName(key).data()));
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.13));
            painter.drawRoundedRect(QRectF(84, y - 1, w - 130, 2), 1, 1);
            painter.setBrush(Palette::textColor());
            painter.drawRoundedRect(QRectF(place.fillLeft, y - 1, place.fillWidth, 2), 1, 1);
            // Only the pen changes here: the knob keeps the text colour brush of the fill and gets
            // a dark ring that sets it off from the track.
            painter.setPen(QPen(grey(22), 2));
            painter.drawEllipse(QPointF(place.knobX, y), 5.5, 5.5);
            painter.setFont(monospacedDigitFont(9.5, QFont::Medium));
            // A value of practically zero is written faintly, so the knobs that have been moved
            // stand out.
            painter.setPen(std::abs(value) <= 0.001 ? Palette::textFaintColor() : Palette::textColor());
            painter.drawText(QRectF(w - 40, y - 7, 30, 13), Qt::AlignRight | Qt::AlignVCenter, place.text);
        }
        painter.restore();
    }
    // Carried clips.
    for (std::size_t i = 0; i < agentFrames.size(); ++i) {
        const AgentFrame& frame = agentFrames[i];
        if (!frame.visible || !frame.ghost) continue;
        painter.save();
        painter.setOpacity(0.9 * frame.opacity);
        QPainterPath rounded;
        rounded.addRoundedRect(*frame.ghost, 4, 4);
        const auto& posters = model_.media().posters();
        // A ghost without an asset is treated like one whose poster is not in the map. Both, and a
        // null image, fall through to the tinted shape.
        const auto poster = frame.ghostAsset ? posters.find(*frame.ghostAsset) : posters.end();
        if (poster != posters.end() && !poster->second.isNull()) {
            painter.setClipPath(rounded, Qt::IntersectClip);
            const QImage& image = poster->second;
            // Scales the poster to cover the ghost and lets the clip path cut the rest. A 160x90
            // image in a 180x50 ghost becomes 180x101.25, losing about 25.6 at the top and at the
            // bottom.
            const QSizeF fill = QSizeF(image.size()).scaled(frame.ghost->size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(frame.ghost->center() - QPointF(fill.width() / 2, fill.height() / 2), fill), image);
            // Clipping goes off before the outline is drawn, since half of its width lies outside
            // the path and would be cut away.
            painter.setClipping(false);
        } else {
            QColor tint = agents[i].color;
            tint.setAlphaF(0.3f);
            painter.fillPath(rounded, tint);
        }
        painter.setPen(QPen(agents[i].color, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded);
        painter.restore();
    }
    // Transition menus.
    for (std::size_t i = 0; i < agentFrames.size(); ++i) {
        const AgentFrame& frame = agentFrames[i];
        if (!frame.visible || !frame.menu) continue;
        painter.save();
        // Multiplies the menu's fade by the cursor's, so a menu is never more opaque than the
        // cursor that opened it.
        painter.setOpacity(frame.menuAlpha * frame.opacity);
        painter.translate(frame.menuAt);
        // Grows from 85% to full size as it fades in, about its top left corner, which stays at
        // menuAt.
        painter.scale(0.85 + 0.15 * frame.menuAlpha, 0.85 + 0.15 * frame.menuAlpha);
        painter.setPen(QPen(white(0.14), 1));
        painter.setBrush(grey(38));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 115, 69), 7, 7);
        // The bar covers 4 to 24, the first item's row, whichever transition the edit uses.
        if (frame.menuLit) {
            QColor lit = agents[i].color;
            lit.setAlphaF(0.85f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(lit);
            painter.drawRoundedRect(QRectF(4, 4, 108, 20), 4, 4);
        }
        painter.setFont(interfaceFont(11, QFont::Medium));
        painter.setPen(Palette::textColor());
        // Rows start at 7, 28 and 49. A fourth would start at 70, the menu's lower edge, so a
        // longer list needs a taller menu here and in menuRect.
        const QStringList& items = transitionMenuItems();
        for (int k = 0; k < items.size(); ++k)
            painter.drawText(QRectF(12, 7 + 21 * k, 96, 15), Qt::AlignLeft | Qt::AlignVCenter, items[k]);
        painter.restore();
    }
    // Each cursor's tag, then its arrow.
    const double ratio = overlay_ ? overlay_->devicePixelRatioF() : 1.0;
    for (std::size_t i = 0; i < agentFrames.size(); ++i) {
        const AgentFrame& frame = agentFrames[i];
        if (!frame.visible) continue;
        painter.save();
        painter.setOpacity(frame.opacity);
        // The tag goes first so that the arrow lies over it where they meet. Only the arrow takes
        // frame.scale; the tag keeps its size when the cursor presses or shrinks.
        if (!frame.tag.isEmpty()) paintCursorTag(painter, tagRect(frame), agents[i].color, frame.tag);
        paintCursorArrow(painter, frame.at, frame.scale, cursorArrowImage(agents[i].color, ratio));
        painter.restore();
    }
}

}  // namespace lumivane
