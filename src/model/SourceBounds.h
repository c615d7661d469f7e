#pragma once

#include <optional>
#include <utility>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Which second of its file a clip's source second is, for every part of the program that counts them.
//
// A clip's source seconds are its file's own seconds: source second s plays the file's second s, on
// its pictures and its sound alike, whatever the file's tracks start at. A file whose tracks both begin
// late (at 1.4 s, say) holds content only from there on, so a clip never starts before its asset's
// first second: a new clip of the whole file starts at it, and a stored clip from an earlier second
// (as every clip of such a file was before the asset knew where its content starts) is raised to it,
// keeping its place on the timeline and the picture it showed there. A reversed clip counts from the
// end of the file: its source second r plays the file's second (duration − r).
//
//   file seconds   0 ........ 1.4 [===== content =====] 5.4
//   forward clip                  sourceStart ≥ 1.4 ......... ≤ 5.4
//   reversed clip                 4.0 ≥ ........ sourceStart ≥ 0

// How far before the end of a file's content what is picked or shown of it ends at the latest: a shot the
// first cut takes, the start of a clip an agent or the assistant places, the picture of a filmstrip, strip,
// contact sheet, trim or library scrub. A decoder may have no picture at the very end.
inline constexpr double contentEndMargin = 0.05;

// The stretch of a clip's source seconds that holds its file's content, and the one rule that keeps a
// span of those seconds inside it: from `first` on, ending contentEndMargin before `end` at the latest.
// A clip itself may play to `end` (a whole clip is the whole content), and so may a moment found in it;
// what is picked or shown keeps the margin.
struct SourceBounds {
    double first = 0;
    double end = 0;  // an end second, not a length

    double length() const { return end - first; }
    // Whether the span of `length` seconds from `start` lies inside.
    bool holds(double start, double length = 0) const { return start >= first && start + length <= end - contentEndMargin; }
    // `start` moved so that the span of `length` seconds from it lies inside; `first` for a span longer
    // than the content allows.
    double keep(double start, double length = 0) const;

    friend bool operator==(const SourceBounds&, const SourceBounds&) = default;
};

// For a clip of `asset`, played forwards or backwards.
SourceBounds sourceBounds(const MediaAsset& asset, bool reversed);
// For a video or audio clip that is not a freeze frame; none otherwise or when its asset is missing.
std::optional<SourceBounds> sourceBounds(const Project& project, const Clip& clip);

// The second of the file that a clip's source second `s` plays: s itself going forward, counted back
// from the file's end for a reversed clip.
double fileSecond(const MediaAsset& asset, bool reversed, double s);

// The seconds of its file a video or audio clip shows, lowest first: its source seconds going forward,
// counted back from the file's end when reversed (its source seconds as they are without its asset).
std::pair<double, double> fileSpan(const Project& project, const Clip& clip);
// The clip's source second that shows the file's second `f` (the inverse of fileSecond for its asset).
double sourceSecondOf(const Project& project, const Clip& clip, double f);

// The second of the file a freeze frame made of the clip at timeline second t holds (a frame inside the
// file's content for a reversed clip).
double frozenSecond(const Project& project, const Clip& clip, double t);

// Timeline seconds of the clip's media before its start (Clip::headMargin from its first source second).
double headMargin(const Project& project, const Clip& clip);

// Raises every clip that starts before its asset's first second to it (video and audio clips, freeze
// frames too): its start on the timeline stays, so it shows what it showed there, and a clip then running
// past the end of its media is shortened to it. A reversed clip counts from the file's end, which holds
// still: one that runs on past the content's length into the seconds before it, which hold nothing, ends
// where the content does, and one of nothing but those seconds goes (its black becomes a gap). Clips
// already within the content are left alone (and stay shared). Run by every commit's clean-up, and
// wherever a project meets assets it was not made with (undo and redo, opening).
void keepClipsInContent(Project& project);

// Shortens clips of those assets that run past the end of their media (for a reversed clip, past the
// file's first second), and removes those that begin at or past it. Clips are never lengthened.
void fitClipsToMedia(Project& project, const UuidSet& assets);

}  // namespace lumivane
