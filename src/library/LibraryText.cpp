/*
 * Makes the texts, thumbnail sizes and scrub positions that the library shows. Each function works
 * from its arguments alone, without stored state or a look at the disk, so a caller has to find
 * out for itself whether a folder is missing.
 */
#include "library/LibraryText.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "model/TimeText.h"
#include "model/NumberText.h"

namespace lumivane::LibraryText {

// A panel 352 wide gives 100 * 0.21 + 64 = 85; the limit of 104 is reached at about 442.
double rowThumbWidth(double panelWidth) { return std::min(std::max((panelWidth - 252) * 0.21 + 64, 64.0), 104.0); }

// 64 wide gives 36 high, and 104 gives 58.5, rounded to 59.
int thumbHeight(double width) { return int(std::round(width * 9 / 16)); }

std::string assetSubtitle(const MediaAsset& asset) {
    switch (asset.kind) {
    case MediaKind::image: return "Photo";
    case MediaKind::audio: return formatDuration(asset.contentLength()) + "  \u00B7  Audio";
    case MediaKind::video: break;
    }
    return formatDuration(asset.contentLength());
}

// A size or frame rate of zero is left out.
std::string assetDescription(const MediaAsset& asset) {
    std::string text = asset.name;
    const auto part = [&](const std::string& piece) { text += " \u00B7 " + piece; };
    if (asset.kind != MediaKind::image) part(formatDuration(asset.contentLength()));
    if (asset.width > 0) part(std::to_string(asset.width) + "\u00D7" + std::to_string(asset.height));
    if (asset.kind == MediaKind::audio) part("Audio");
    else if (asset.kind == MediaKind::video && asset.fps > 0) {
        // Rounds to two decimals: 23.976 becomes 2398 / 100, shown as 23.98.
        part(shortestText(std::round(asset.fps * 100) / 100) + " fps");
    }
    return text;
}

std::string itemCount(long long count) { return std::to_string(count) + (count == 1 ? " item" : " items"); }

std::string folderName(const std::string& path) {
    std::filesystem::path folder(path);
    // A path ending in a separator has an empty last component, so "/a/Shoot/" is first cut to
    // "/a/Shoot". The root "/" still gives an empty name.
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.filename().string();
}

std::string folderHelp(const std::string& name, bool missing, long long count) {
    if (missing) return name + " can't be found. Right-click to locate it.";
    return name + " \u00B7 " + itemCount(count) + ". Double-click to open; it follows the folder on your computer.";
}

QString plainToolTip(const std::string& text) {
    const QString plain = QString::fromStdString(text);
    // Qt guesses a tooltip's format from its text, so text it would take for markup is escaped and
    // wrapped as rich text.
    return Qt::mightBeRichText(plain) ? QStringLiteral("<qt>") + plain.toHtmlEscaped() + QStringLiteral("</qt>") : plain;
}

ScrubStep scrubStep(double x, double width, const SourceBounds& content) {
    ScrubStep step;
    step.x = std::min(width, std::max(0.0, x));
    // The lower limit of 1 avoids a division by zero for a thumbnail without width.
    step.fraction = step.x / std::max(width, 1.0);
    const double length = content.length();
    // At x 20 of 64 over content from 0 to 10 seconds, the fraction 0.3125 is step 19 of 60, so
    // the frame is asked for at 3.17 while the preview shows 3.125.
    step.frameTime = content.keep(content.first + std::round(step.fraction * 60) / 60 * length);
    step.previewTime = content.keep(content.first + step.fraction * length);
    return step;
}

}  // namespace lumivane::LibraryText
