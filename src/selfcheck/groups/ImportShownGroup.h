#pragma once

#include <optional>
#include <set>
#include <string>

#include "editor/MediaPick.h"
#include "model/ProjectQueries.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// The IMPORT SHOWN group: how the library answers imports and timeline commands, on an editor of its
// own. Work folder: out/reveal-test/Clips holding "one.mp4" (a copy of c_clip.mp4), made first and
// removed after the line.
//
//   files          a_clip.mp4 and d_clip.mp4 imported from the interface: both picked, the first revealed
//   folder         the Clips folder imported: it alone picked and revealed, the library at its top level
//   agentLeavesIt  e_clip.mp4 imported with reveal off: picks and reveal request exactly as before
//   revealInMedia  Reveal in Media on a clip of the first asset: that asset alone picked and revealed
//   selectAll      Select All on the timeline empties the library's picks
//
// Missing fixtures only make the checks that need them false; the group always writes its line.

// What the library shows: its picks and its latest reveal request. Two views are equal when their picks
// are and their requests have the same target and the same token (a new request for the same item is
// a change).
struct LibraryViewState {
    UuidSet mediaSelection;
    std::set<std::string> folderSelection;
    std::optional<MediaReveal> mediaReveal;
    friend bool operator==(const LibraryViewState&, const LibraryViewState&) = default;
};
LibraryViewState libraryViewOf(const EditorModel& editor);

struct ImportShownChecks {
    bool files = false;
    bool folder = false;
    bool agentLeavesIt = false;
    bool revealInMedia = false;
    bool selectAll = false;
};

// The five checks. Main thread.
ImportShownChecks measureImportShown(SelfTestRun& run);
bool importShownPasses(const ImportShownChecks& checks);
// "IMPORT SHOWN OK files=true folder=true agentLeavesIt=true revealInMedia=true selectAll=true"
std::string importShownLine(const ImportShownChecks& checks);

// Measures, writes the line and records the result. Main thread.
void runImportShownGroup(SelfTestRun& run);

}  // namespace lumivane
