#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "assistant/LocalCombined.h"
#include "assistant/MagicPointers.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// Three groups of the media-and-audio checks, in their run order: a combined on-device request, a clip
// whose file does not exist while the media store is opening it, and ripple trims at the playhead.
// Each builds its own project and editors and prints one line.

// LOCAL COMBINED: "add @Heli clip to end and add captions and a title at the end" on a project with the
// made-up movies "A.mov" and "Heli.mov" (neither file exists, so the captions part has nothing to wait
// for): A's picture and sound, 0–3 s, unlinked. The plan's edits are applied to the check's own copy.
struct LocalCombinedResult {
    std::size_t parts = 0;
    bool added = false;     // the first Heli video clip starts within 0.01 s of 3 s
    bool title = false;     // the first title reads "Title" and ends within 0.05 s of that clip
    bool captions = false;  // a caption track, and exactly 2 captioned clips

    bool passes() const { return parts == 3 && added && title && captions; }
};

// The combined request's plan for the parts, the request and the pointers, on the editor's project; none
// when it gives none (or not within its limit).
using CombinedPlanner = std::function<std::optional<MagicPlan>(
    const std::vector<LocalCombined::Part>& parts, const QString& request, const MagicPointers& pointers,
    EditorModel& editor)>;
// The on-device assistant's planner, waited for with the event loop running. Main thread.
std::optional<MagicPlan> planLocalCombined(const std::vector<LocalCombined::Part>& parts, const QString& request,
                                           const MagicPointers& pointers, EditorModel& editor);

// Judges the edited copy; heli is the asset whose clip the request adds.
LocalCombinedResult judgeLocalCombined(std::size_t parts, const Project& edited, const Uuid& heli);
// Builds the project, reads the parts, plans in a fresh editor and judges. Main thread.
LocalCombinedResult measureLocalCombined(const CombinedPlanner& plan = planLocalCombined);
std::string localCombinedLine(const LocalCombinedResult& result);
void runLocalCombinedGroup(SelfTestRun& run);

// OPENING: one 2 s clip of a 5 s video at "/tmp/lumivane-no-such-file.mov", loaded into a fresh editor.
// The project, its one asset first.
Project openingProject();
struct OpeningResult {
    bool notRedWhileOpening = false;  // not missing in the same turn as the load
    bool redWhenMissing = false;      // missing once the opening has ended
    int pauses = 0;                   // how many pauses the poll made

    bool passes() const { return notRedWhileOpening && redWhenMissing; }
};
// Loads, reads isMissing at once, polls the store's opening set (at most 40 checks, pausing only while the
// asset is still being opened) and reads isMissing again. Main thread.
OpeningResult measureOpening(const std::function<void(std::chrono::milliseconds)>& pause);
std::string openingLine(const OpeningResult& result);
void runOpeningGroup(SelfTestRun& run);

// RIPPLE TRIM: Ripple Trim Start and End at the playhead on fresh four-clip editors (makeRippleTrimModel),
// without and with a selection, and the undo of one.
struct RippleTrimResult {
    bool q = false;         // start at 1 s: clip 3 at exactly 3 s, the trimmed layout, playhead at 0
    std::string layout;     // the first editor's clip ranges after its start trim
    bool w = false;         // end at 6 s: clip 3 ends at exactly 6 s, the project lasts 6 s
    bool selected = false;  // end at 1 s with clip 1 selected: clip 3 at 1 s, clip 4 still to 8 s, 4 clips
    bool undo = false;      // one undo puts clip 3 back at 4 s

    bool passes() const { return q && w && selected && undo; }
};
// The trim command (EditorModel::rippleTrimToPlayhead unless a check gives another).
using RippleTrimCommand = std::function<void(EditorModel& editor, bool start)>;
RippleTrimResult measureRippleTrim(const RippleTrimCommand& trim = {});
std::string rippleTrimLine(const RippleTrimResult& result);
void runRippleTrimGroup(SelfTestRun& run);

}  // namespace lumivane
