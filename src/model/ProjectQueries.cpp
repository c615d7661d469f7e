/*
 * Answers questions about a project by scanning its lists, and makes a few small track edits.
 * Lookups hand back pointers into the project's own lists, so a result must not outlive the
 * element it points at; a null pointer or an empty optional means no match. The lock test builds
 * on the track lookup, the clip order on the track index, and the in/out range on the project's
 * duration.
 */
#include "model/ProjectQueries.h"

#include <algorithm>

#include "model/TimeGrid.h"
#include "model/UuidMatch.h"

namespace lumivane {

// The pointers refer to the clips in the list passed in. When two clips share an id the first
// stays, as emplace leaves an existing key alone; clip() finds the same one.
std::unordered_map<Uuid, const Clip*> clipsByID(const SharedList<Clip>& clips) {
    std::unordered_map<Uuid, const Clip*> map;
    map.reserve(clips.size());
    for (const Clip& c : clips) map.emplace(c.id, &c);
    return map;
}

const Clip* clip(const Project& project, const Uuid& id) {
    return project.clips.find([&](const Clip& c) { return sameUuid(c.id, id); });
}

const MediaAsset* asset(const Project& project, const std::optional<Uuid>& id) {
    if (!id) return nullptr;
    return project.assets.find([&](const MediaAsset& a) { return sameUuid(a.id, *id); });
}

const Track* track(const Project& project, const Uuid& id) {
    auto matches = [&](const Track& t) { return t.id == id; };
    if (const Track* t = project.videoTracks.find(matches)) return t;
    return project.audioTracks.find(matches);
}

// The index counts within the list of the given kind, so a video track's id asked for as audio
// gives none.
std::optional<std::size_t> trackIndex(const Project& project, const Uuid& id, TrackKind kind) {
    const auto& list = kind == TrackKind::audio ? project.audioTracks : project.videoTracks;
    std::ptrdiff_t i = list.indexWhere([&](const Track& t) { return t.id == id; });
    if (i < 0) return std::nullopt;
    return static_cast<std::size_t>(i);
}

// An id that names no track counts as unlocked.
bool isTrackLocked(const Project& project, const Uuid& id) {
    const Track* t = track(project, id);
    return t && t->locked;
}

// Clips need not be in time order, so every end is compared, not just the last clip's.
double duration(const Project& project) {
    if (project.clips.empty()) return 0;
    double latest = project.clips[0].end();
    for (const Clip& c : project.clips) latest = std::max(latest, c.end());
    return latest;
}

std::pair<double, double> size(const Project& project) {
    return {static_cast<double>(project.width), static_cast<double>(project.height)};
}

// Sorts a copy, so the project keeps its markers in their own order; an absent list gives an empty
// one.
SharedList<Marker> sortedMarkers(const Project& project) {
    SharedList<Marker> markers = project.markers.value_or(SharedList<Marker>{});
    sortMarkers(markers);
    return markers;
}

void sortMarkers(SharedList<Marker>& markers) {
    markers.sort([](const Marker& a, const Marker& b) { return a.time < b.time; });
}

// Calls the overload that takes a time and a frame rate, not itself.
double frameAligned(const Project& project, double t) { return frameAligned(t, project.fps); }

bool isTimed(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::audio; }
bool isAudio(ClipKind kind) { return kind == ClipKind::audio; }

std::filesystem::path playableURL(const MediaAsset& asset) {
    return std::filesystem::path(asset.playablePath.value_or(asset.path));
}

Uuid addTrack(Project& project, TrackKind kind) {
    Track t = Track::make(kind);
    // The id is read before the track is moved into the list.
    Uuid id = t.id;
    (kind == TrackKind::audio ? project.audioTracks : project.videoTracks).push_back(std::move(t));
    return id;
}

void updateTrack(Project& project, const Uuid& id, const std::function<void(Track&)>& change) {
    auto matches = [&](const Track& t) { return t.id == id; };
    if (Track* t = project.videoTracks.editFirst(matches)) change(*t);
    if (Track* t = project.audioTracks.editFirst(matches)) change(*t);
}

// The first pass gathers the link ids of the given clips, the second adds every clip that carries
// one of them. With A and B sharing a link, {A} becomes {A, B}. Ids that name no clip stay in the
// result.
UuidSet withLinked(const Project& project, const UuidSet& ids) {
    UuidSet links;
    for (const Clip& c : project.clips)
        if (c.linkID && ids.count(c.id)) links.insert(*c.linkID);
    if (links.empty()) return ids;
    UuidSet result = ids;
    for (const Clip& c : project.clips)
        if (c.linkID && links.count(*c.linkID)) result.insert(c.id);
    return result;
}

UuidSet unlockedClips(const Project& project, const UuidSet& ids) {
    UuidSet locked;
    for (const auto* list : {&project.videoTracks, &project.audioTracks})
        for (const Track& t : *list)
            if (t.locked) locked.insert(t.id);
    // With no locked track the ids come back as given, even those naming no clip; otherwise the
    // result is rebuilt from the clips and such ids drop out.
    if (locked.empty()) return ids;
    UuidSet result;
    for (const Clip& c : project.clips)
        if (ids.count(c.id) && !locked.count(c.trackID)) result.insert(c.id);
    return result;
}

// Mute wins over solo. Once any audio track is soloed, only soloed tracks are heard; solo on a
// video track does not count towards that.
bool isAudible(const Project& project, const Track& track) {
    if (track.muted) return false;
    bool anySolo = project.audioTracks.find([](const Track& t) { return t.solo; }) != nullptr;
    return !anySolo || track.solo;
}

std::map<Uuid, bool> audibleTracks(const Project& project) {
    std::map<Uuid, bool> audible;
    for (const Track& track : project.audioTracks) audible[track.id] = isAudible(project, track);
    return audible;
}

// A missing in point means 0 and a missing out point the end of the last clip. The two may come in
// either order: an in point at 8 with clips ending at 5 gives 5 to 8. A range shorter than one
// frame counts as none.
std::optional<TimeRange> inOutRange(const Project& project) {
    if (!project.inPoint && !project.outPoint) return std::nullopt;
    double a = project.inPoint.value_or(0);
    double b = project.outPoint ? *project.outPoint : duration(project);
    TimeRange range{std::min(a, b), std::max(a, b)};
    if (range.upper - range.lower < oneFrame(project.fps)) return std::nullopt;
    return range;
}

std::string clipName(const Project& project, const Clip& clip) {
    switch (clip.kind) {
        case ClipKind::solid: return "Solid";
        case ClipKind::text: {
            std::string name = clip.text.string;
            std::replace(name.begin(), name.end(), '\n', ' ');
            // A title of nothing but line breaks and spaces shows no characters, so it goes by its kind.
            bool blank = name.find_first_not_of(" \t\r\v\f") == std::string::npos;
            return blank ? "Text" : name;
        }
        case ClipKind::video:
        case ClipKind::audio:
        case ClipKind::image: break;
    }
    // Clips of the media kinds go by their asset's name; one with no asset id, or an id not in the
    // library, is "Missing".
    const MediaAsset* a = asset(project, clip.assetID);
    return a ? a->name : "Missing";
}

// Picks the first unlocked track of the kind, in list order, with no clip in the stretch.
std::optional<Uuid> freeTrack(const Project& project, TrackKind kind, double start, double length) {
    UuidSet taken;
    // Both ends give way by shortestLength, so clips that merely touch do not collide: for a clip
    // from 2 to 4 and a stretch starting at 4, 4.000001 < 4 fails and the track stays free.
    for (const Clip& c : project.clips)
        if (start + length - shortestLength > c.start && start + shortestLength < c.start + c.duration)
            taken.insert(c.trackID);
    for (const Track& t : kind == TrackKind::audio ? project.audioTracks : project.videoTracks)
        if (!t.locked && !taken.count(t.id)) return t.id;
    return std::nullopt;
}

// Finds a clip on the same track that ends where this one starts, with a gap or overlap of up to
// half a frame. Audio clips never match.
const Clip* clipBefore(const Project& project, const Clip& clip) {
    double half = halfFrame(project.fps);
    return project.clips.find([&](const Clip& c) {
        return c.id != clip.id && c.trackID == clip.trackID && c.kind != ClipKind::audio &&
               std::abs(c.start + c.duration - clip.start) <= half;
    });
}

// Numbers tracks from the top of the timeline down: with two of each kind, V2 is 1, V1 is 2, A1 is
// 3 and A2 is 4. An unknown track shares A1's number.
int trackOrder(const Project& project, const Uuid& trackID) {
    const auto videos = static_cast<int>(project.videoTracks.size());
    if (const auto v = trackIndex(project, trackID, TrackKind::video)) return videos - static_cast<int>(*v);
    if (const auto a = trackIndex(project, trackID, TrackKind::audio)) return videos + 1 + static_cast<int>(*a);
    return videos + 1;
}

// Orders clips by start, then by track from the top down. Track numbers are worked out once up
// front, so that comparisons need no search through the track lists.
void sortInClipOrder(const Project& project, std::vector<const Clip*>& clips) {
    std::unordered_map<Uuid, int> orders;
    for (const auto* list : {&project.videoTracks, &project.audioTracks})
        for (const Track& t : *list) orders.emplace(t.id, trackOrder(project, t.id));
    // Must equal what trackOrder gives for an id that names no track.
    const int unknown = static_cast<int>(project.videoTracks.size()) + 1;
    const auto orderOf = [&](const Uuid& id) {
        const auto it = orders.find(id);
        return it == orders.end() ? unknown : it->second;
    };
    // A stable sort keeps clips with the same start and track number in the order they came in.
    std::stable_sort(clips.begin(), clips.end(), [&](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return orderOf(a->trackID) < orderOf(b->trackID);
    });
}

}  // namespace lumivane
