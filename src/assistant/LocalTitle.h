#pragma once

#include <QString>

#include "assistant/LocalPointedOutcome.h"
#include "model/Project.h"

namespace lumivane {

// Putting a title on the edit on the timeline by rule ("add a title "Day one" at the end", "title at
// 0:30"). Every reader takes the plain text of the request (mentions written out in words, marker
// mentions as times). Pure functions of their arguments; the planner returns a plan made from the
// project it is given and changes nothing. Any thread.

// Where the title goes: the start or the end of the edit, the playhead, or a typed time.
struct TitlePlacement {
    enum class Kind { start, end, playhead, at };
    Kind kind = Kind::start;
    double time = 0;  // for `at`

    friend bool operator==(const TitlePlacement&, const TitlePlacement&) = default;
};

// What else a request asks for, as far as the title and captions readers care: nothing, or an add of
// clips to the edit on the timeline (LocalCombined), whose whole-library words ("two more clips", "other
// shots") say where the added clips come from, not that a new cut is wanted.
enum class CombinedWith { nothing, add };

// Asks for a new cut ("make a new video", "start over", "create a recap") rather than a change of the
// edit on the timeline. Beside an add, the whole-library words do not count.
bool isFreshCutRequest(const QString& request, CombinedWith combined = CombinedWith::nothing);
// Asks for the title at the end ("at the end", "outro", "end card", …).
bool asksTitleAtEnd(const QString& request);
// The first typed clock time or timecode (unless the request types a range), else the end when asked,
// the playhead for "playhead", "here", "right now" or "this point", else the start.
TitlePlacement titlePlacement(const QString& request, double frameRate);
// A title for the edit on the timeline: a picture clip on it, no fresh cut, and a title asked for.
bool isLocalTitleRequest(const QString& request, const Project& project,
                         CombinedWith combined = CombinedWith::nothing);
// The plan that puts the title over the edit (a quarter of its length, 1…3 s, kept within it) on the
// lowest free unlocked video track above V1, adding a track when none is free, and the reply
// ("Added a title, “Title”, at the start."); a refusal is a sentence without a plan.
LocalPointed::Outcome runLocalTitle(const QString& request, const Project& project, double playhead);

}  // namespace lumivane
