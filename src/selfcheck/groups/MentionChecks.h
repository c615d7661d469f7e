#pragma once

#include <string>
#include <vector>

#include "assistant/MagicPointers.h"
#include "selfcheck/groups/SongFitChecks.h"

namespace lumivane {

// How the assistant reads what a request points at, on the song-fit project (never changed: every
// request runs on a copy) with the playhead at 7 s, clip "A" (the earliest on V1) selected and the in/out
// range 2-4 s: @-mentions and their plain words, the pointed planner on the selection, the playhead, the
// range, clips and typed times, the agent's brief, and the typed-time readers. Prints nothing: the
// MENTIONS line carries the results. The media under /tmp are names only, never opened.

struct MentionResults {
    bool find = false;     // @-mentions in free text, the e-mail's "@" and near-words giving none
    bool plain = false;    // mentions written out in plain words
    bool remove = false;   // "@selected is no good" takes A out and closes the gap
    double end = 7;        // how far the length after "end it at @playhead" is from the playhead
    bool range = false;    // "remove @in-out" cuts 2-4 s out of V1
    bool look = false;     // "make @selected black and white" greys A alone
    bool whole = false;    // "make it shorter" is no pointed request
    bool brief = false;    // the agent prompt names the selection and the playhead
    bool move = false;     // three moves on V1
    bool keep = false;     // no keep-only from @-mentions while moving
    bool clip = false;     // clip labels, clip mentions and a clip edit
    std::vector<std::string> names;  // the clip labels' names, in label order
    bool time = false;     // the typed-time readers
    bool typed = false;    // a typed range as a request and in the agent prompt
};

// Playhead 7 s, clip "A" selected, in/out 2-4 s.
MagicPointers mentionPointers(const SongFitProject& fit);
// The names of the project's clip labels, in label order.
std::vector<std::string> clipLabelNames(const Project& project);

MentionResults runMentionChecks(const SongFitProject& fit);

}  // namespace lumivane
