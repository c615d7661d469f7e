#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "analysis/CaptionBlocks.h"
#include "analysis/Transcript.h"
#include "assistant/LocalPointedOutcome.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

class EditorModel;

// Cutting the pauses out of talking by rule ("cut the dead air", "remove the ums", "tighten the
// talk"): the silences between the words of the shots on the main video track (the first video track
// holding a video clip), found from their transcripts, are cut from that track and from the tracks of
// its linked sound, and the later clips close up. The runner changes nothing and hands back a plan of
// one "Cut pauses" change. Any thread; the lookup is called on the caller's.

// A stretch of the timeline in seconds.
struct PauseRange {
    double start = 0;
    double end = 0;

    friend bool operator==(const PauseRange&, const PauseRange&) = default;
};

// Asks to cut silence or filler: "dead air", "pause", "silence", " um", "jump cut", "tighten the talk" …
bool isLocalPausesRequest(const QString& request);
// Adds the pauses of one shot at normal speed (in timeline time) to `pauses`: the silence of 0.3 s or
// more between its speech runs and at its head and tail, keeping 0.12 s before and 0.2 s after speech.
// True when the shot has talking (a speech run within the part of the media it plays).
bool findSpeechPauses(const Clip& shot, const Transcript& transcript, std::vector<PauseRange>& pauses);
// The plan that cuts every pause from the shots (only those in `filter`, when given) and the reply;
// a refusal is a sentence without a plan. Shots whose transcript the lookup does not have yet count as
// not heard; shots at another speed or reversed are left out.
LocalPointed::Outcome runLocalPausesSync(const Project& project, const std::optional<UuidSet>& filter,
                                         const TranscriptLookup& lookup);
// The same with the transcripts the editor's media store has made so far (starting none): a shot whose
// media is not open, or has no sound or no transcript yet, is not heard yet. Main thread.
LocalPointed::Outcome runLocalPauses(const Project& project, const std::optional<UuidSet>& filter, EditorModel& editor);
// The apply step: cuts each range (latest first, so that earlier ones keep their times) out of the
// tracks, removing what lies within and moving what follows on those tracks to the left.
void cutRangesFromTracks(Project& project, const std::vector<PauseRange>& latestFirst, const UuidSet& tracks);

}  // namespace lumivane
