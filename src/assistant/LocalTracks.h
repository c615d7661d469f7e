#pragma once

#include <optional>
#include <string>

#include "model/MagicEdit.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The track steps of the on-computer planners' plans, and the check that keeps their cuts and pushes from
// parting a linked picture from its sound. Pure; any thread.

// A new audio (or video) track with the default settings and the given id, appended above the others of
// its kind: the body of the "Add audio track" ("Add video track") change.
void appendAudioTrack(Project& project, const Uuid& id);
void appendVideoTrack(Project& project, const Uuid& id);
// The change "Add audio track" ("Add video track") that appends a track of the kind with that id, made
// by the caller first: the planners' and the tools' one step for a new track.
MagicEdit addTrackEdit(TrackKind kind, const Uuid& id);

// True when no clip of the track has a start below end - 1e-6 s and an end above start + 1e-6 s.
bool trackIsFree(const Uuid& trackID, const Project& project, double start, double end);

// The refusal for edits of the clips `changed` (ids on unlocked tracks) when one of them is linked to a
// clip on a locked track, which would stay behind: "Part of a linked clip is on a locked track, so nothing
// was changed."; none when every linked partner can follow.
std::optional<std::string> lockedLinkRefusal(const Project& project, const UuidSet& changed);

}  // namespace lumivane
