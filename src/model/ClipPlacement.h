#pragma once

#include <functional>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The edits that change which clips lie where: blade splits, the placement check, overwriting what
// placed clips cover, deleting with and without ripple, unlinking, pending tracks and deleting a
// track. Each changes the project in place (or answers a question about it) and never fails: ids that
// name no clip are skipped. None of them normalises; the commit that runs them does.
//
// Clip.setEnd and Clip.cutHead, the two length edits they are built from, are declared on Clip.

// Splits each clip of the set at t unless t lies within half a frame of one of its edges. The left
// part keeps the clip's id and link and loses its fade-out; the right part gets a new id, no fade-in,
// and a new link shared with the right parts of its partners split in the same call. Right parts are
// appended in the order their clips stand in the list. Returns the ids of the right parts.
UuidSet split(Project& project, const UuidSet& ids, double t);
// The same with the new ids (the right parts' ids and links, in that list order) taken from newID, so
// that a planned split makes the same ids each time it runs.
UuidSet split(Project& project, const UuidSet& ids, double t, const std::function<Uuid()>& newID);

// Whether the proposed clips fit: none starts before -1e-9, and none overlaps a neighbour on its track
// (in start order) by more than 1e-6 s. Proposals for ids that are not in the project only have their
// start checked.
bool canPlace(const Project& project, const ClipMap& proposals);

// Trims, splits or removes whatever the placed clips (already at their places in the list) cover on
// their tracks. Placed clips are never changed, and nothing is shifted along the timeline. Right parts
// cut off a linked picture and its sound by the same placed clips stay linked to each other.
void overwrite(Project& project, const UuidSet& placed);

// Removes the clips; with ripple, the clips after each removed one on its track move left by its
// length (never before 0). Links and locks are the caller's business.
void deleteClips(Project& project, const UuidSet& ids, bool ripple);

// Clears the links of the clips and of their linked partners.
void unlinkClips(Project& project, const UuidSet& ids);

// Gives clips on the placeholder tracks newVideoTrackID and newAudioTrackID one new track of each kind.
// Must run before normalize, which drops clips whose track does not exist.
void createPendingTracks(Project& project);

// Removes the track and its clips, unless it is the last track of its kind.
void deleteTrack(Project& project, const Uuid& id);

}  // namespace lumivane
