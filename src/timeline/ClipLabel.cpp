/*
 * Builds the pieces of a clip's label as plain strings from the project's data, without changing
 * either.
 */
#include "timeline/ClipLabel.h"

#include <cmath>
#include <filesystem>

#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"
#include "model/TimeText.h"

namespace lumivane {

std::string ClipLabel::name(const Project& project, const Clip& clip, bool ghost,
                            const std::optional<std::string>& fileGhostLabel) {
    // This comes before the switch, or a file ghost without an asset would read "Missing".
    if (!clip.assetID && (clip.kind == ClipKind::video || clip.kind == ClipKind::audio) && ghost)
        return fileGhostLabel.value_or("");
    switch (clip.kind) {
    case ClipKind::solid:
        return "Solid";
    case ClipKind::text: {
        std::string text = clip.text.string;
        for (char& c : text)
            if (c == '\n') c = ' ';
        // Only an empty string becomes "Text"; a title of line breaks alone stays as blanks.
        return text.empty() ? "Text" : text;
    }
    case ClipKind::video:
    case ClipKind::audio:
    case ClipKind::image:
        break;
    }
    const MediaAsset* media = asset(project, clip.assetID);
    return clip.assetID && media ? media->name : "Missing";
}

std::string ClipLabel::suffixes(const Clip& clip) {
    std::string text;
    if (clip.isFreeze())
        text += "   Freeze";
    else if (std::abs(clip.speed - 1) > 0.001)
        text += "   " + std::to_string(std::llround(clip.speed * 100)) + "%";
    if (clip.isReversed()) text += "   Reversed";
    if (clip.kind == ClipKind::audio && std::abs(clip.gainDB) > 0.05) text += "   " + formatGain(clip.gainDB);
    return text;
}

std::string ClipLabel::lookName(const ColorGrade& grade) {
    if (!grade.look) return "Graded";
    // Asked first, so a built-in name is kept whole even with a dot in it; otherwise
    // "luts/warm.cube" gives "warm".
    if (GradeRecipe::forLook(*grade.look)) return *grade.look;
    return std::filesystem::path(*grade.look).stem().string();
}

}  // namespace lumivane
