/*
 * Keeps the stretch as a table of groups and runs such a table with one loop. For each entry the
 * loop asks the skip rule, clears the work folder, runs the group, clears the folder again and
 * then looks whether the run has ended early. Groups and loop share nothing but the run object: it
 * gives the skip rules their project, tells the loop of an early end and takes the test song from
 * the last entry.
 */
#include "selfcheck/MediaStretch.h"

#include <filesystem>

#include "selfcheck/groups/FoldersGroup.h"
#include "selfcheck/groups/FreezeReverseGroups.h"
#include "selfcheck/groups/GapsLinksGroups.h"
#include "selfcheck/groups/ImportShownGroup.h"
#include "selfcheck/groups/LibraryGroupSupport.h"
#include "selfcheck/groups/LooksShapesGroups.h"
#include "selfcheck/groups/OpeningTrimGroups.h"
#include "selfcheck/groups/RangeStickyGroups.h"
#include "selfcheck/groups/ReceivedFilesGroups.h"
#include "selfcheck/groups/RotatedReloadGroup.h"
#include "selfcheck/groups/SoundGroups.h"
#include "selfcheck/groups/UpscaleGroup.h"
#include "selfcheck/groups/ZoomTimeGroups.h"
#include "selfcheck/groups/ZoomToolGroups.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace {

std::vector<MediaAsset> baseAssets(const SelfTestRun& run) {
    return std::vector<MediaAsset>(run.project.assets.begin(), run.project.assets.end());
}

std::optional<std::string> withoutLongVideo(const SelfTestRun& run) {
    // No value means the group may run; the empty reason below skips it without a line.
    if (firstLongVideoAsset(baseAssets(run))) return std::nullopt;
    return "";
}

// The group runs only when all three hold: a long video with sound, at least one video track and
// at least one audio track.
std::optional<std::string> withoutLongVideoWithSound(const SelfTestRun& run) {
    if (firstLongVideoWithSound(baseAssets(run)) && !run.project.videoTracks.empty() &&
        !run.project.audioTracks.empty())
        return std::nullopt;
    return "";
}

void removeWorkFolder(const SelfTestRun& run, std::string_view name) {
    // An empty name must stop here, because outDir() / "" still names the output folder itself,
    // which would then be the folder to remove. The call is qualified because this function hides
    // the one of the same name in the outer namespace.
    if (!name.empty()) lumivane::removeWorkFolder(run.outDir() / name);
}

}  // namespace

// Both skip rules used in this table give an empty reason, so the loop itself writes no SKIP line
// for it. Each work folder name belongs to one entry, so clearing it does not touch another
// entry's folder.
std::vector<MediaStretchGroup> mediaStretchGroups() {
    // An entry whose group is {} stands for a group this program does not run yet.
    return {
        {"LOCAL COMBINED", runLocalCombinedGroup},
        {"OPENING", runOpeningGroup},
        {"RIPPLE TRIM", runRippleTrimGroup},
        {"ZOOM TOOL", runZoomToolGroup},
        {"LOCAL ZOOM", runLocalZoomGroup},
        {"IMPORT SHOWN", runImportShownGroup, "reveal-test"},
        // Says itself when the upscaler is missing.
        {"UPSCALE", runUpscaleGroup},
        {"PROMISED FILES", runPromisedFilesGroup, "held-test"},
        {"REPLACED FILE", runReplacedFileGroup, "replace-test"},
        // Without its fixtures it says so and counts as a failure: a run without them cannot pass.
        {"RELOAD ROTATED", runRotatedReloadGroup, "rotate-test"},
        {"FOLDERS", runFoldersGroup, "folders-test"},
        {"ZOOM", runZoomGroup},
        {"TIMECODE", runTimecodeGroup},
        {"TRANSITIONS", runTransitionsGroup},
        {"DUCK", runDuckGroup},
        {"LOUDNESS", runLoudnessGroup},
        {"PLACEMENT", runPlacementGroup},
        {"AUDIO SCRUB", runAudioScrubGroup},
        {"METERS", runMetersGroup},
        {"GAPS+PASTE", runGapsPasteGroup},
        {"OVERWRITE LINKS", runOverwriteLinksGroup},
        {"FREEZE", runFreezeGroup, {}, withoutLongVideo},
        {"REVERSE", runReverseGroup, {}, withoutLongVideoWithSound},
        {"RANGE", runRangeGroup},
        {"STICKY EDGE", runStickyEdgeGroup},
        {"FILM PRINT", runFilmPrintGroup},
        {"GRADE PASTE", runGradePasteGroup},
        {"SHAPES", runShapesGroup},
        // Writes "beat128.caf" and fills run.song with it and its analysis.
        {"test song", [](SelfTestRun& run) { run.song = handOverTestSong(run); }},
    };
}

void runStretchGroups(SelfTestRun& run, const std::vector<MediaStretchGroup>& groups) {
    for (const MediaStretchGroup& group : groups) {
        // Tested before the skip rule, so an empty entry cannot even cause a SKIP line.
        if (!group.run) continue;
        // An entry without a skip rule yields no reason and therefore runs.
        if (const auto reason = group.skip ? group.skip(run) : std::nullopt) {
            if (!reason->empty()) run.log(std::string(group.label) + " SKIP " + *reason);
            continue;
        }
        removeWorkFolder(run, group.workFolder);
        group.run(run);
        // Done before the early-end test below, so the folder is also cleared after a group that
        // ends the run.
        removeWorkFolder(run, group.workFolder);
        if (run.endedWithoutSummary() || run.earlyEnd()) return;
    }
}

void runMediaStretch(SelfTestRun& run) { runStretchGroups(run, mediaStretchGroups()); }

}  // namespace lumivane
