#pragma once

#include <string>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The FOLDERS group: followed folders end to end, on a tree it builds in out/folders-test and an editor
// of its own:
//
//   Shoot/                      followed; moved to "Shoot Moved" halfway
//     interview.mp4             a_clip.mp4
//     notes.txt                 "notes", not media
//     B-roll/street.mp4         c_clip.mp4; renamed street-2.mp4, later used by a clip, then deleted
//     B-roll/Drone/air.mp4      d_clip.mp4; later moved to the Trash
//     B-roll/new.mp4            e_clip.mp4, added after the import
//
//   import   the folder import builds the tree: 3 assets, one root, "B-roll" below it, its title
//   added    a folder sync brings in the new file
//   rename   a file renamed on disk keeps its asset, which takes the new path and name
//   hidden   an asset deleted from the library stays out at the next sync; undo brings it back (undo)
//   moved    the followed folder moved on disk is followed, nothing goes missing
//   picked   Delete on a picked sub-folder and a picked asset removes both and hides their files
//   trash    a file moved to the Trash leaves the library (goneFromMedia), undo doesn't bring it back
//            (undoKeepsItGone), a used file deleted from disk stays (usedOneStays)
//   delete   deleting the top folder leaves no assets and no folders, and the files on disk
//
// Each of the five syncs is followed by waitForImports. The item moved to the Trash is taken out of it
// again. When the new file or the street file can't be found after the first sync the group writes
// "FOLDERS FAIL import=… added=false", removes its folder and ends the run.

struct FoldersChecks {
    bool import = false, added = false, rename = false, hidden = false, undo = false, moved = false,
         trash = false, picked = false, deleted = false;
    bool goneFromMedia = false, undoKeepsItGone = false, usedOneStays = false;
    bool endedEarly = false;  // the new file or the street file was missing after the first sync
};

// Measures on the tree; leaves "folders-test" in place (the caller removes it). Main thread.
FoldersChecks measureFolders(SelfTestRun& run);
bool foldersPasses(const FoldersChecks& checks);
// The lines: the early end alone; else the detail line when trash failed, then the FOLDERS line.
std::vector<std::string> foldersLines(const FoldersChecks& checks);

// Writes the lines, records the result, removes "folders-test" and on the early end ends the run.
void runFoldersGroup(SelfTestRun& run);

}  // namespace lumivane
