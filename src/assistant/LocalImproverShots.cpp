/*
 * Works out how long each shot should and could be, lays shots out anew, and tests clips by link,
 * track or medium. A planned length takes precedence over one from the recipe's pace, and
 * longestLength bounds growth. The removal methods share removeWhere: they shrink the row in place
 * and return what left it, both in the old order.
 */
#include <algorithm>

#include "assistant/LocalImprover.h"
#include "model/TimeGrid.h"

namespace lumivane {

// No pace makes a shot longer than it is, and short shots stay as they are. For a shot of 4
// seconds, fast gives 2, unchanged gives 2.5 because 0.6 × 4 = 2.4 is under the floor, and calm
// leaves 4.
double LocalImprover::paceLength(const Clip& clip, const LocalRecipe& recipe, bool narrowing) {
    const double d = clip.duration;
    switch (recipe.pace) {
    case LocalRecipe::Pace::calm:
        return d > 6 ? std::max(0.8 * d, 4.0) : d;
    case LocalRecipe::Pace::fast:
        return d > 2 ? std::max(std::min(0.5 * d, 2.5), 1.2) : d;
    case LocalRecipe::Pace::unchanged:
        break;
    }
    return !narrowing && d > 3.5 ? std::max(std::min(0.6 * d, 4.5), 2.5) : d;
}

double LocalImprover::plannedLength(const Clip& clip, const Lengths& planned, const LocalRecipe& recipe,
                                    bool narrowing) {
    auto found = planned.find(clip.id);
    return found != planned.end() ? found->second : paceLength(clip, recipe, narrowing);
}

// Counts the whole file's content, not just what follows sourceStart, so a shot grown this far may
// need an earlier sourceStart. A missing medium means no growth.
double LocalImprover::longestLength(const Clip& clip, const Project& project) {
    if (clip.kind == ClipKind::image) return 30;
    const MediaAsset* media = asset(project, clip.assetID);
    if (!media) return clip.duration;
    return std::max(media->contentLength() / std::max(clip.speed, 0.01), clip.duration);
}

std::pair<bool, double> LocalImprover::canGrow(const Clip& clip, const Project& project, const Lengths& planned) {
    auto found = planned.find(clip.id);
    const double length = found != planned.end() ? found->second : clip.duration;
    const double room = longestLength(clip, project) - length;
    return {room > 0.05, room};
}

Clip LocalImprover::relayShot(Clip clip, double newStart, double newDuration, double newSourceStart, double fps) {
    const double rate = usableFps(fps);
    clip.start = frameAligned(newStart, rate);
    clip.duration = frameAligned(newDuration, rate);
    if (clip.kind != ClipKind::image) clip.sourceStart = newSourceStart;
    // The fades must fit the new duration, and fadeIn is served first: in a shot of 2 seconds,
    // fades of 1.5 and 1 become 1.5 and 0.5.
    clip.fadeIn = std::min(std::max(clip.fadeIn, 0.0), clip.duration);
    clip.fadeOut = std::min(std::max(clip.fadeOut, 0.0), clip.duration - clip.fadeIn);
    return clip;
}

bool LocalImprover::hasPictureMedia(const Uuid& track, const Project& project) {
    return std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
        return c.trackID == track && isPicture(c.kind) && c.assetID.has_value();
    });
}

bool LocalImprover::isMainTrackPicture(const Clip& clip, const Uuid& mainTrack) {
    return clip.trackID == mainTrack && isPicture(clip.kind) && clip.assetID.has_value();
}

// Two clips without a link have equal, empty linkIDs, so the shot's link has to be checked before
// the two are compared.
bool LocalImprover::isLinkedPartner(const Clip& candidate, const Clip& shot) {
    return candidate.id == shot.id || (shot.linkID && candidate.linkID == shot.linkID);
}

bool LocalImprover::isLinkedSound(const Clip& clip, const std::vector<Clip>& clips) {
    if (clip.kind != ClipKind::audio || !clip.linkID) return false;
    return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.linkID == clip.linkID; });
}

// A track missing from positions ranks as 0, level with the first one.
bool LocalImprover::byTrackOrder(const Clip& a, const Clip& b, const std::unordered_map<Uuid, int>& positions) {
    auto position = [&](const Uuid& track) {
        auto found = positions.find(track);
        return found == positions.end() ? 0 : found->second;
    };
    return position(a.trackID) < position(b.trackID);
}

std::optional<Clip> LocalImprover::latestClip(const std::vector<Clip>& clips) {
    std::optional<Clip> latest;
    for (const Clip& c : clips)
        if (!latest || c.start > latest->start) latest = c;
    return latest;
}

namespace {

template <typename Pred>
std::vector<Clip> removeWhere(std::vector<Clip>& row, Pred pred) {
    std::vector<Clip> removed, kept;
    for (Clip& c : row) (pred(c) ? removed : kept).push_back(std::move(c));
    row = std::move(kept);
    return removed;
}

}  // namespace

// Clips without an asset go too, whereas takeOutMedia leaves them in.
std::vector<Clip> LocalImprover::keepOnlyMedia(std::vector<Clip>& row, const LocalRecipe& recipe) {
    return removeWhere(row, [&](const Clip& c) { return !c.assetID || !recipe.keepOnly.count(*c.assetID); });
}

std::vector<Clip> LocalImprover::takeOutMedia(std::vector<Clip>& row, const LocalRecipe& recipe) {
    return removeWhere(row, [&](const Clip& c) { return c.assetID && recipe.takeOut.count(*c.assetID); });
}

std::vector<Clip> LocalImprover::removeClips(std::vector<Clip>& row, const UuidSet& ids) {
    return removeWhere(row, [&](const Clip& c) { return ids.count(c.id) > 0; });
}

}  // namespace lumivane
