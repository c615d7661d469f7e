#pragma once

#include <optional>
#include <string>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// Two library groups on files that come from elsewhere, each on an editor of its own.
//
// PROMISED FILES: files another application hands over. The folder for received media points at
// out/held-test/From Photos for this group only (set back whatever happens); it holds IMG_0001.mov (a
// copy of c_clip.mp4, imported) and IMG_0002.mov (of d_clip.mp4, never imported). The project is then
// saved as out/held-test/Project/Trip.lumi through the editor's ordinary save, which runs in the
// self-check's private home, so a person's recovery file and last session are out of its reach.
//
//   heldWhileUnsaved  while the project has no file its received media stays in that folder
//   unusedCleared     clearing the staging sends IMG_0002.mov (unused) to the Trash, keeps IMG_0001.mov
//   movedOnSave       the save moves IMG_0001.mov into "From Photos" beside Trip.lumi, the asset with it
//
// REPLACED FILE: out/replace-test/amusement-park.mp4 (of c_clip.mp4) is imported and given a 2 s clip,
// then replaced on disk by amusement-park.mov (of d_clip.mp4, 3 s long), then by both .m4v and .mkv.
//
//   sameItemNewFile         after a folder sync the asset (same id, still one asset and one clip) names
//                           the .mov and lasts the .mov's 3 s (within 0.1 s)
//   twoCandidatesLeftAlone  with two candidates the replaced-file pass leaves its path as it was
//
// An import that gives no asset writes "REPLACED FILE FAIL no import" in place of the line. Both work
// folders are removed after the line.

struct PromisedFilesChecks {
    bool heldWhileUnsaved = false;
    bool unusedCleared = false;
    bool movedOnSave = false;
};
PromisedFilesChecks measurePromisedFiles(SelfTestRun& run);
bool promisedFilesPasses(const PromisedFilesChecks& checks);
std::string promisedFilesLine(const PromisedFilesChecks& checks);
void runPromisedFilesGroup(SelfTestRun& run);

struct ReplacedFileChecks {
    bool sameItemNewFile = false;
    bool twoCandidatesLeftAlone = false;
};
// None when the import of the first file gave no asset.
std::optional<ReplacedFileChecks> measureReplacedFile(SelfTestRun& run);
bool replacedFilePasses(const std::optional<ReplacedFileChecks>& checks);
std::string replacedFileLine(const std::optional<ReplacedFileChecks>& checks);
void runReplacedFileGroup(SelfTestRun& run);

}  // namespace lumivane
