#pragma once

#include <optional>
#include <string>

#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The self-test's first group: imports every file of the media folder (hidden ones too) in file-name
// order through the run's media store, one IMPORT line each, builds the self-test edit from what was
// imported, writes "project duration" and the project file "selftest.lumi" in the output folder. With no
// video that has sound among the imports, the run ends early ("no video asset"). Main thread.
void setUpSelfTest(SelfTestRun& run);

// Gives a project whose assets are the imported media the self-test edit: 1280x720 at 30 fps and the
// clips below (V1, V2, A1, A2 its first tracks; "the video" the first video with sound; links A and B new),
// normalised:
//
//   V2        [6 title "Lumivane" 0.5-2.5]  [7 other video 2.5-3.5, at most its length]
//   V1  [1 video 0-2, link A][3 video 2-3 at 4x, link B, Mono look, dissolve in]  [5 solid 3.5-4.5]
//   A1  [2 sound 0-2, link A][4 sound 2-3 at 4x, link B]
//   A2        [8 sound file 1-4, at most its length, -6 dB, fade-out 1 s]
//
// Clip 7 is there when another video is, clip 8 when a sound file is. False, changing nothing, when
// there is no video with sound. Any thread.
bool buildSelfTestEdit(Project& project);

// "IMPORT OK <file> kind=video dur=6.0 320x180 fps=30.0 audio=true converted=false", or for none
// "IMPORT FAIL <file>". Any thread.
std::string importLine(const std::string& fileName, const std::optional<MediaAsset>& asset);

}  // namespace lumivane
