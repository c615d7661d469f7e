/*
 * Finds the library items that clips use but whose file is gone, and puts the loss into words.
 * Clip times are gathered per asset, each asset in use is looked up on disk, and its spans are
 * sorted and joined; the id set and the sentence both build on that result. The claims that settle
 * which replacement files are still free start from the paths the project already uses.
 */
#include "editor/MissingMedia.h"

#include <algorithm>
#include <unordered_map>

#include "editor/ProjectPaths.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

// The spans in seconds, three decimals at most and no trailing zeros ("6–14 s", "2–5 and 6–7.5 s").
std::string spansText(const std::vector<TimeRange>& spans) {
    std::string text;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i) text += i + 1 == spans.size() ? " and " : ", ";
        text += trimmedFixedText(spans[i].lower, 3) + "\u2013" + trimmedFixedText(spans[i].upper, 3);
    }
    return text + " s";
}

}  // namespace

FileClaims::FileClaims(const Project& project) {
    // None marks a file in use from the start. It equals no old path, so isFreeFor refuses such a
    // file to everyone until claim overwrites the entry.
    for (const MediaAsset& asset : project.assets) taken_.emplace(asset.path, std::nullopt);
}

bool FileClaims::isFreeFor(const std::string& path, const std::string& oldFile) const {
    const auto found = taken_.find(path);
    return found == taken_.end() || found->second == oldFile;
}

bool isMissingOnDisk(const MediaAsset& asset) { return !existsOnDisk(asset.playablePath.value_or(asset.path)); }

std::vector<MissingMedia> missingMediaIn(const Project& project) {
    std::unordered_map<Uuid, std::vector<TimeRange>> used;
    for (const Clip& clip : project.clips)
        if (clip.assetID && (isTimed(clip.kind) || clip.kind == ClipKind::image))
            used[*clip.assetID].push_back({clip.start, clip.end()});

    std::vector<MissingMedia> missing;
    for (const MediaAsset& asset : project.assets) {
        const auto spans = used.find(asset.id);
        // Use is tested first, so an item no clip needs costs no look at the disk.
        if (spans == used.end() || !isMissingOnDisk(asset)) continue;
        std::vector<TimeRange> ranges = std::move(spans->second);
        used.erase(spans);
        std::sort(ranges.begin(), ranges.end(), [](const TimeRange& a, const TimeRange& b) { return a.lower < b.lower; });
        std::vector<TimeRange> joined;
        // Sorting by start lets one pass compare with the last span only: 2–4, 3–5, 5–6 and 8–9
        // become 2–6 and 8–9. The max keeps the longer end when a clip lies wholly inside the span
        // before it.
        for (const TimeRange& range : ranges)
            if (!joined.empty() && range.lower <= joined.back().upper) joined.back().upper = std::max(joined.back().upper, range.upper);
            else joined.push_back(range);
        missing.push_back({asset, std::move(joined)});
    }
    return missing;
}

UuidSet missingAssetIDs(const Project& project) {
    UuidSet ids;
    for (const MissingMedia& item : missingMediaIn(project)) ids.insert(item.asset.id);
    return ids;
}

std::string missingMediaSentence(const std::vector<MissingMedia>& missing) {
    if (missing.empty()) return {};
    if (missing.size() == 1)
        return lastPathComponent(missing[0].asset.path) + " is missing, so the export is black or silent at " +
               spansText(missing[0].spans) + ".";
    std::string text = std::to_string(missing.size()) + " media files are missing, so the export is black or silent at their clips: ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i ? "; " : "") + lastPathComponent(missing[i].asset.path) + " at " + spansText(missing[i].spans);
    return text + ".";
}

}  // namespace lumivane
