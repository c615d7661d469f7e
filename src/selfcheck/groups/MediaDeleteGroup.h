#pragma once

#include <string>
#include <vector>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The MEDIA DELETE group: Delete on the first two assets picked in the library, then undo and redo, on an
// editor of its own whose project (a default project, no clips) holds the run's imported media. In one
// stretch with no waits, so none of the editor's own work runs in between; no file on disk is touched.
//
//   gone   both picked ids left the project and the library selection is empty
//   undo   both are back and the asset count is the starting one
//   redo   both are out again and the count is two below the start
struct MediaDeleteChecks {
    std::size_t picked = 0;  // how many ids were picked: the first two imported assets, or fewer
    bool gone = false, undo = false, redo = false;
};

// Measures on a new editor over the given assets (in import order). Main thread.
MediaDeleteChecks measureMediaDelete(const std::vector<MediaAsset>& imported);
bool mediaDeletePasses(const MediaDeleteChecks& checks);
// "MEDIA DELETE OK|FAIL gone=… undo=… redo=…"
std::string mediaDeleteLine(const MediaDeleteChecks& checks);

// Measures over the run's imported media, writes the line and records the result. Main thread.
void runMediaDeleteGroup(SelfTestRun& run);

}  // namespace lumivane
