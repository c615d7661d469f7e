// MagicShow: what the grade cards write and where their knobs sit.
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "assistant/show/MagicShow.h"
#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"
#include "editor/EditorModel.h"

namespace lumivane {

namespace {

// A built-in look by its name; a LUT file by its name without folder or extension.
QString lookName(const std::string& look) {
    // The recipe check comes first so that a built-in name is returned whole, even if it holds a
    // dot. completeBaseName drops only the last suffix: "film.v2.cube" gives "film.v2".
    if (GradeRecipe::forLook(look)) return QString::fromStdString(look);
    return QFileInfo(QString::fromStdString(look)).completeBaseName();
}

}  // namespace

// Falls back step by step: "Clip" when the id is not in the project, "Missing" when the clip's
// asset is not.
QString MagicShow::cardClipName(const Project& final, const Uuid& id) {
    const Clip* found = clip(final, id);
    if (!found) return QStringLiteral("Clip");
    switch (found->kind) {
        case ClipKind::solid: return QStringLiteral("Solid");
        case ClipKind::text: {
            // Line breaks become spaces because the card has one line for the name. Text of
            // nothing but white space would leave that line blank, so it reads "Text".
            QString text = QString::fromStdString(found->text.string);
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            return text.trimmed().isEmpty() ? QStringLiteral("Text") : text;
        }
        default: break;
    }
    const MediaAsset* media = asset(final, found->assetID);
    return media ? QString::fromStdString(media->name) : QStringLiteral("Missing");
}

QString MagicShow::cardLookName(const Project& base, const Uuid& id) {
    const Clip* found = clip(base, id);
    // The order of the tests matters: each one guards the dereference in the next, and the line
    // below needs all three to have passed.
    if (!found || !found->grade || !found->grade->look) return QStringLiteral("None");
    return lookName(*found->grade->look);
}

// The track starts at 84 and is cardWidth - 130 long, the same numbers paintOverlay draws it with,
// so change both together. With a width of 260 and a range of -1 to 1, a value of 0.5 puts the
// knob at 84 + 130 * 0.75 = 181.5, and the fill runs 32.5 rightward from the middle at 149.
MagicShow::KnobPlace MagicShow::knobPlace(MagicGradeKey key, double value, double cardWidth) {
    const auto [lo, hi] = range(key);
    const double track = cardWidth - 130;
    const double middle = 84 + track / 2;
    KnobPlace place;
    place.knobX = 84 + track * (value - lo) / (hi - lo);  // beyond the range, beyond the track
    // The fill joins the knob to the middle of the track on either side. The middle stands for
    // zero only when the key's range is symmetric.
    place.fillLeft = std::min(middle, place.knobX);
    place.fillWidth = std::abs(place.knobX - middle);
    // Minus zero writes as +0.
    const double shown = std::abs(value) < 0.0005 ? 0.0 : value;
    place.text = key == MagicGradeKey::exposure ? QString::asprintf("%+.2f", shown) : QString::asprintf("%+.0f", shown);
    return place;
}

namespace {

// A clip without a grade reads as 0 for each key, so a first grade moves its knobs from zero.
double keyValue(const std::optional<ColorGrade>& grade, MagicGradeKey key) {
    if (!grade) return 0;
    switch (key) {
        case MagicGradeKey::exposure: return grade->exposure;
        case MagicGradeKey::contrast: return grade->contrast;
        case MagicGradeKey::saturation: return grade->saturation;
    }
    return 0;
}

}  // namespace

void MagicShow::placeCards(double t) {
    const auto [s0, s1] = backdropSpan;
    // Fades in over 0.15 from s0, holds, then fades out over 0.15 from s1. For a span of 2 to 5
    // the opacity is 0.5 at 2.075 and again at 5.075.
    backdropOpacity = t < s0 ? 0.0 : t < s0 + 0.15 ? (t - s0) / 0.15 : t < s1 ? 1.0 : std::max(0.0, 1 - (t - s1) / 0.15);
    int up = 0;
    const QRectF inspector = inspectorArea();
    for (auto& [id, card] : cards) {
        // A card leaves the count as soon as it starts to vanish, though it is still drawn for
        // another 0.16.
        if (t >= card.appear && t < card.vanish) ++up;
        CardFrame& frame = cardFrames[id];
        frame = CardFrame{};
        if (t < card.appear || t >= card.vanish + 0.16) continue;
        // The resting place is set once, when the card first shows, so a later change to the
        // inspector's size does not move it.
        if (!card.frame)
            card.frame = QRectF(QPointF(inspector.left() + 12, inspector.top() + 52 + card.row * (cardSize.height() + 6)), cardSize);
        const QPointF m = card.frame->center();
        frame.visible = true;
        if (t < card.appear + 0.16) {
            const double a = std::min(1.0, (t - card.appear) / 0.16);
            // Slides in from 40 to the right with a cubic ease-out: halfway through, k = 0.125, so
            // the card is 5 from its place at opacity 0.875.
            const double k = std::pow(1 - a, 3);
            frame.centre = m + QPointF(40 * k, 0);
            frame.opacity = 1 - k;
        } else if (t <= card.vanish) {
            frame.centre = m;
            frame.opacity = 1;
        } else {
            const double v = MagicEdit::eased((t - card.vanish) / 0.16);
            QPointF target = m;
            // The clip is looked up on each frame, so the card follows it if it moves. With no
            // clip or no rectangle the card shrinks where it is.
            if (const Clip* c = clipForID(id))
                if (const auto rect = clipRect(*c)) target = rect->center();
            frame.centre = m + (target - m) * v;
            frame.scale = 1 - 0.7 * v;
            frame.opacity = 1 - v;
        }
        const Clip* live = clip(model_.project(), id);
        const Clip* base = clip(plan_.base, id);
        const std::optional<ColorGrade> baseGrade = base ? base->grade : std::nullopt;
        const std::optional<ColorGrade> liveGrade = live ? live->grade : std::nullopt;
        // Each knob starts from the plan's base, and the slots below override it. The key's
        // integer value is the index here and in paintOverlay, so the enum's values must stay 0 to
        // 2.
        for (int k = 0; k < 3; ++k) frame.values[k] = keyValue(baseGrade, static_cast<MagicGradeKey>(k));
        // Until the card's edits have reached the project, a knob whose edit is over holds the value the
        // edit ended at; the project, which still has the base grade, would snap it back.
        const bool landed = card.landed(t);
        frame.look = cardLookName(plan_.base, id);
        for (const int index : card.slotIndices) {
            const Slot& slot = showSlots[static_cast<std::size_t>(index)];
            if (const auto* grade = slot.edit.as<MagicEdit::Grade>()) {
                const int k = static_cast<int>(grade->key);
                if (t >= slot.end) {
                    frame.values[k] = landed ? keyValue(liveGrade, grade->key) : grade->to;
                } else {
                    // The divisor is above zero here, since t has reached the start and is still
                    // before the end.
                    const double e = t >= slot.start ? MagicEdit::eased((t - slot.start) / (slot.end - slot.start)) : 0.0;
                    const double from = keyValue(baseGrade, grade->key);
                    frame.values[k] = from + (grade->to - from) * e;
                }
            } else if (const auto* look = slot.edit.as<MagicEdit::Look>()) {
                // The look's name switches in one step at the end of the slot, while the working
                // highlight stays 0.1 longer, so the two overlap briefly.
                if (t >= slot.end) {
                    frame.look = lookName(look->name);
                    frame.lookLanded = true;
                }
                frame.lookWorking = t >= slot.start && t < slot.end + 0.1;
            }
        }
    }
    backdropCount = up == 0 ? QString() : QString::number(up) + (up == 1 ? QStringLiteral(" clip") : QStringLiteral(" clips"));
}

}  // namespace lumivane
