#include "model/SourceBounds.h"

#include <algorithm>
#include <unordered_map>

namespace lumivane {

double MediaAsset::firstSecond() const {
    if (!contentStart || !(*contentStart > 0)) return 0;  // NaN too
    return std::min(*contentStart, std::max(endSecond, 0.0));
}

double SourceBounds::keep(double start, double length) const {
    return std::max(first, std::min(start, end - contentEndMargin - length));
}

SourceBounds sourceBounds(const MediaAsset& asset, bool reversed) {
    if (reversed) return {0, asset.contentLength()};
    return {asset.firstSecond(), asset.endSecond};
}

std::optional<SourceBounds> sourceBounds(const Project& project, const Clip& clip) {
    if (!isTimed(clip.kind) || clip.isFreeze()) return std::nullopt;
    const MediaAsset* media = asset(project, clip.assetID);
    if (!media) return std::nullopt;
    return sourceBounds(*media, clip.isReversed());
}

double fileSecond(const MediaAsset& asset, bool reversed, double s) { return reversed ? asset.endSecond - s : s; }

std::pair<double, double> fileSpan(const Project& project, const Clip& clip) {
    const double from = clip.sourceStart, to = clip.sourceStart + clip.sourceSpan();
    const MediaAsset* media = clip.isReversed() ? asset(project, clip.assetID) : nullptr;
    if (!media) return {from, to};
    return {fileSecond(*media, true, to), fileSecond(*media, true, from)};
}

double sourceSecondOf(const Project& project, const Clip& clip, double f) {
    const MediaAsset* media = clip.isReversed() ? asset(project, clip.assetID) : nullptr;
    return media ? fileSecond(*media, true, f) : f;  // counting back is its own inverse
}

double frozenSecond(const Project& project, const Clip& clip, double t) {
    const double s = clip.sourceTime(t);
    if (!clip.isReversed()) return s;
    const MediaAsset* media = asset(project, clip.assetID);
    return media ? std::max(media->firstSecond(), fileSecond(*media, true, s) - 0.001) : s;
}

double headMargin(const Project& project, const Clip& clip) {
    const std::optional<SourceBounds> bounds = sourceBounds(project, clip);
    return clip.headMargin(bounds ? bounds->first : 0);
}

namespace {

// Whether the clip plays source seconds past `end`.
bool runsPast(const Clip& c, double end) { return c.sourceTime(c.end()) > end + 1e-4; }

// Ends the clip at the last timeline second that still shows media before source second `end`.
void endWithin(Clip& c, double end) {
    double lo = c.start;
    double hi = c.end();
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        if (c.sourceTime(mid) < end) lo = mid;
        else hi = mid;
    }
    c.setEnd(lo);
}

// Ends clip i where its media ends, at source second `end`, when it runs past it; one that begins there
// or later goes into `beyond`.
void endWithMedia(Project& project, std::size_t i, double end, UuidSet& beyond) {
    const Clip& c = project.clips[i];
    if (!runsPast(c, end)) return;
    if (c.sourceStart >= end - 0.001) beyond.insert(c.id);
    else endWithin(project.clips.edit(i), end);
}

void removeAll(Project& project, const UuidSet& ids) {
    if (!ids.empty()) project.clips.removeIf([&](const Clip& c) { return ids.count(c.id) > 0; });
}

}  // namespace

void keepClipsInContent(Project& project) {
    std::unordered_map<Uuid, const MediaAsset*> late;  // the assets whose content starts after 0
    for (const MediaAsset& a : project.assets)
        if (a.firstSecond() > 0) late.try_emplace(a.id, &a);
    if (late.empty()) return;
    UuidSet black;  // reversed clips of nothing but the seconds before the content
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        if (!c.assetID || !isTimed(c.kind)) continue;
        const auto found = late.find(*c.assetID);
        if (found == late.end()) continue;
        const MediaAsset& media = *found->second;
        if (c.isReversed()) {
            // Counted back from the file's end, which holds still: source seconds past the content's length
            // play the seconds before it, where the file has nothing. A freeze frame holds its second.
            if (c.isRetimable()) endWithMedia(project, i, media.contentLength(), black);
            continue;
        }
        const double first = media.firstSecond();
        if (!(c.sourceStart < first)) continue;
        Clip& raised = project.clips.edit(i);
        raised.sourceStart = first;
        if (raised.isRetimable() && runsPast(raised, media.endSecond) && first < media.endSecond)
            endWithin(raised, media.endSecond);
    }
    removeAll(project, black);
}

void fitClipsToMedia(Project& project, const UuidSet& assets) {
    std::unordered_map<Uuid, const MediaAsset*> fitted;
    for (const MediaAsset& a : project.assets)
        if (assets.count(a.id)) fitted.try_emplace(a.id, &a);
    UuidSet beyond;  // clips that begin at or past the end of their media
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        if (!c.assetID || !c.isRetimable()) continue;
        auto found = fitted.find(*c.assetID);
        if (found == fitted.end() || !(found->second->endSecond > 0)) continue;
        endWithMedia(project, i, sourceBounds(*found->second, c.isReversed()).end, beyond);
    }
    removeAll(project, beyond);
}

}  // namespace lumivane
