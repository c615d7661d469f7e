#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/Project.h"

namespace lumivane {

// The small questions every reader of a project asks, and the two track edits that go with them.
// All are functions of the value they are given; only addTrack and updateTrack change it.

// Sets of clip, track or asset ids; their order carries no meaning.
using UuidSet = std::unordered_set<Uuid>;
// Clips keyed by id: proposed places, changed and moved clips.
using ClipMap = std::unordered_map<Uuid, Clip>;

// A closed span of timeline seconds.
struct TimeRange {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// Lookups: the first match in list order, or null. Pointers stay valid until the list is written.
const Clip* clip(const Project& project, const Uuid& id);
// Every clip of the list by id, the first clip with an id counting; for many lookups at once.
std::unordered_map<Uuid, const Clip*> clipsByID(const SharedList<Clip>& clips);
const MediaAsset* asset(const Project& project, const std::optional<Uuid>& id);
const Track* track(const Project& project, const Uuid& id);  // video tracks, then audio tracks
// Position in videoTracks (kind video) or audioTracks (kind audio); 0 is V1 (or A1).
std::optional<std::size_t> trackIndex(const Project& project, const Uuid& id, TrackKind kind);
bool isTrackLocked(const Project& project, const Uuid& id);  // false when there is no such track

// The latest clip end; 0 without clips.
double duration(const Project& project);
// The frame size as floating point (width, height).
std::pair<double, double> size(const Project& project);
// Markers by time, ascending; equal times keep their stored order.
SharedList<Marker> sortedMarkers(const Project& project);
void sortMarkers(SharedList<Marker>& markers);
// t on the project's frame grid.
double frameAligned(const Project& project, double t);
bool isTimed(ClipKind kind);  // video or audio
bool isAudio(ClipKind kind);
// The file to play: the converted copy when there is one, else the original.
std::filesystem::path playableURL(const MediaAsset& asset);

// Appends a new track of the kind and returns its id.
Uuid addTrack(Project& project, TrackKind kind);
// Applies change to the track with that id, in either list; nothing when there is none.
void updateTrack(Project& project, const Uuid& id, const std::function<void(Track&)>& change);

// The ids joined with every clip that shares a link with one of them. Ids naming no clip stay in.
UuidSet withLinked(const Project& project, const UuidSet& ids);
// The ids of clips not on a locked track. With no locked track the set comes back as it is.
UuidSet unlockedClips(const Project& project, const UuidSet& ids);
// Not muted, and solo (or no audio track is solo).
bool isAudible(const Project& project, const Track& track);
// isAudible of every audio track, by id.
std::map<Uuid, bool> audibleTracks(const Project& project);
// The in/out range in order, the missing ends taken as 0 and the duration; none when neither point
// is set or the range is shorter than one frame.
std::optional<TimeRange> inOutRange(const Project& project);
// The name shown for a clip: its asset's name, "Missing", "Solid", or the title on one line ("Text"
// when it has no visible characters).
std::string clipName(const Project& project, const Clip& clip);
// The first unlocked track of the kind free over start...start + length; none when there is none.
std::optional<Uuid> freeTrack(const Project& project, TrackKind kind, double start, double length);
// The first other non-audio clip on the clip's track that ends within half a frame of its start.
const Clip* clipBefore(const Project& project, const Clip& clip);

// Where a track stands from the top of the timeline, smaller higher: the top video track is 1, V1 the
// number of video tracks, A1 one more, then the audio tracks downwards; an unknown id counts as A1.
int trackOrder(const Project& project, const Uuid& trackID);
// The clips as a person reads the timeline: by start, equal starts the higher track first, then in stored
// order. Changes only the order of the list.
void sortInClipOrder(const Project& project, std::vector<const Clip*>& clips);

}  // namespace lumivane
