#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The RELINK group: media that moves on disk. Two fixture copies (a_main.mp4, b_tone.wav) are imported
// from out/relink/first/footage into a project of their own; their paths are made relative to
// relink/first, which then moves to relink/second, where the relative paths alone must find them again
// (`relative`, worked out on a copy). The footage then moves on to relink/elsewhere; a new editor that
// loads the project lists both files as missing, relinking the video from there also finds the sound
// beside it, and the sound offered in place of the video is refused (`swept`).
//
//   out/relink/first/footage   the copies; moved as a whole to relink/second
//   out/relink/second          left empty
//   out/relink/elsewhere       the moved footage, with both copies
//
// Without both fixtures in the media folder the group writes its SKIP line and makes nothing. File
// steps ignore their failures: they show in the measurements.

// The fixture files, in order.
const std::vector<std::string>& relinkFixtures();

// Whether something (a file or a folder) is at folder/name.
bool fileExistsInFolder(const std::string& name, const std::filesystem::path& folder);
// Whether a file is at every asset's path (not its playable or relative path); true for none.
bool allAssetPathsExist(const std::vector<MediaAsset>& assets);

struct RelinkMeasurements {
    int imported = 0;       // fixture copies that imported; the rest is measured only with all of them
    bool relative = false;
    bool swept = false;
    int missingBefore = 0;  // missing assets right after the second editor loaded the project
};

// The measurements of the group; none when a fixture is missing (nothing is made then). Main thread.
std::optional<RelinkMeasurements> measureRelink(SelfTestRun& run);

// "RELINK OK relative=true swept=true missingBefore=2", or "RELINK FAIL imported 1 of 2 files" when not
// every fixture imported.
std::string relinkLine(const RelinkMeasurements& measured);
bool relinkPasses(const RelinkMeasurements& measured);

// Writes the SKIP line or the group's one line and records the result. Main thread.
void runRelinkGroup(SelfTestRun& run);

}  // namespace lumivane
