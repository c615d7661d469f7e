// MagicShow: what the grade cards write and where their knobs sit.
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "assistant/show/MagicShow.h"
#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"

namespace lumivane {

QString MagicShow::cardClipName(const Project& final, const Uuid& id) {
    const Clip* found = clip(final, id);
    if (!found) return QStringLiteral("Clip");
    switch (found->kind) {
        case ClipKind::solid: return QStringLiteral("Solid");
        case ClipKind::text: {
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
    if (!found || !found->grade || !found->grade->look) return QStringLiteral("None");
    const std::string& look = *found->grade->look;
    if (GradeRecipe::forLook(look)) return QString::fromStdString(look);
    return QFileInfo(QString::fromStdString(look)).completeBaseName();
}

MagicShow::KnobPlace MagicShow::knobPlace(MagicGradeKey key, double value, double cardWidth) {
    const auto [lo, hi] = range(key);
    const double track = cardWidth - 130;
    const double middle = 84 + track / 2;
    KnobPlace place;
    place.knobX = 84 + track * (std::clamp(value, lo, hi) - lo) / (hi - lo);
    place.fillLeft = std::min(middle, place.knobX);
    place.fillWidth = std::abs(place.knobX - middle);
    // Minus zero writes as +0.
    const double shown = std::abs(value) < 0.0005 ? 0.0 : value;
    place.text = key == MagicGradeKey::exposure ? QString::asprintf("%+.2f", shown) : QString::asprintf("%+.0f", shown);
    return place;
}

}  // namespace lumivane
