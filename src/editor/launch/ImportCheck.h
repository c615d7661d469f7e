#pragma once

#include <vector>

#include "editor/launch/LaunchTask.h"
#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/Uuid.h"

namespace lumivane {

class EditorModel;
class LaunchRoutine;

// The import timing check of the switch chain (place 11): "--import-test" file, with the modifiers
// "--import-offer" (the import may offer to match the sequence and shows what came in) and
// "--to-timeline" (the first added asset goes on the timeline at 0, as a drop would put it). The chain
// goes on at once; the check goes on from the import's completion, beside it.
//
// Times are seconds from the moment just before the import began:
//   "IMPORT imported %.2fs"   once, when the import has added something (nothing at all when it added
//                             nothing)
//   "IMPORT poster %.2fs"     the first poll that finds the first added asset's poster
//   "IMPORT frame %.2fs"      the first poll that gets its frame at half its length
//   "IMPORT poster never"     when 120 s have passed without a poster
// The watch polls every 50 ms, the first poll at once; it ends once both were seen or at the limit.
//
// Thread contract: main thread only.
void importCheck(LaunchRoutine& routine);

// The clips that put the asset at `time` on the first video and first audio track, as a drop does: a
// kind without a track gets its placeholder, and the insertion makes the track.
std::vector<Clip> launchClips(const EditorModel& model, const Uuid& asset, double time);

// The watch of the asset's poster and middle frame, from `start` (the routine's clock).
LaunchTask importWatch(LaunchRoutine& routine, double start, MediaAsset asset);

}  // namespace lumivane
