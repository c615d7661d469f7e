#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "selfcheck/SelfTestRunner.h"

namespace lumivane {

// The media-and-audio checks: 28 groups that run one after another after the editing checks and before
// the tool-server checks, then the test song for the automatic-plan check.
//
// What the groups share lives here: their order, the skip rules the run applies before a group starts, the
// work folders it clears around a group, and every fixed pause and poll of the stretch. The rest of the
// run's rules hold for each group as for any other:
// - An OK or FAIL line folds its verdict into the overall result (SelfTestRun::record); SKIP lines, groups
//   skipped without a line, the DUCK line and the EXPORT lines record nothing.
// - An awaited step that fails or does not end in its limit is passed over without a word: the group goes
//   on from the same place with a neutral value (a length of 0, no tracks, no measurement, no bytes, a
//   check that is false), so that the check that needed it fails. Nothing is retried.
// - A pause counts as a full one however it ends (SelfTestLimits::pause).
// - The one early end: FOLDERS' "FOLDERS FAIL import=… added=false" line ends the whole run with no
//   summary line (SelfTestRun::endWithoutSummary).
// - A group builds its own editors and projects (copies of the run's project at most), drops them after
//   its line, and leaves nothing to the next group but its verdict; the test song is the one hand-over.

// The stretch's pauses and polls. A poll checks first and pauses only while its condition is unmet.
namespace mediaPacing {
// OPENING: at most 40 checks of whether the missing file is still being opened, 50 ms apart.
inline constexpr std::chrono::milliseconds openingPause{50};
inline constexpr int openingChecks = 40;
// IMPORT SHOWN, PROMISED FILES, REPLACED FILE, RELOAD ROTATED: once after the group's editor has loaded
// its project, before its first import.
inline constexpr std::chrono::milliseconds settleBeforeImport{200};
// FOLDERS: once after its editor has loaded its project, before the folder import; after each of its
// synchronisations it waits with waitForImports (0.1 s, at most 100 times).
inline constexpr std::chrono::milliseconds settleBeforeFolderImport{300};
// AUDIO SCRUB: until the scrub sound is ready, at most 100 pauses of 50 ms; "after=" is pauses × 50.
inline constexpr std::chrono::milliseconds scrubPause{50};
inline constexpr int scrubPauses = 100;
// Every export waits in exportAndReport, which looks every 50 ms until the export has ended.
}  // namespace mediaPacing

// The fixture OPENING loads: it must not exist.
inline constexpr std::string_view missingOpeningFile = "/tmp/lumivane-no-such-file.mov";

// One group as the stretch places it.
struct MediaStretchGroup {
    std::string_view label;
    // Empty while the group is not part of the program: such an entry does nothing at all.
    SelfTestGroup run;
    // A folder of that name in the output folder is removed before the group and again after it.
    std::string_view workFolder = {};
    // Asked before the group: a reason skips it. The reason is printed as "<label> SKIP <reason>", except
    // an empty one, which skips the group without a line. The overall result is left as it is.
    std::function<std::optional<std::string>(const SelfTestRun&)> skip = {};
};

// The stretch in its order, with its skip rules and work folders.
std::vector<MediaStretchGroup> mediaStretchGroups();

// Runs the groups in order, each to its end; stops after a group that ended the run.
void runStretchGroups(SelfTestRun& run, const std::vector<MediaStretchGroup>& groups);
// The program's stretch.
void runMediaStretch(SelfTestRun& run);

}  // namespace lumivane
