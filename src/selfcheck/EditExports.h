#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// One export of the self-test's EXPORT group.
struct PlannedExport {
    std::string fileName;
    Project project;
    ExportSettings settings;
};

// The EXPORT group's exports of a self-test project, in order: "edit_h264.mp4", "edit_hevc_4k_web.mp4"
// (2160 high, HEVC, web quality), "edit_noaudio.mp4" (360 high, no sound) and "edit.wav" of the edit;
// with a sound file among its assets also "tone_0db.wav", "tone_plus6.wav" and "tone_minus12.wav",
// each of a tone project: a default project with the same assets whose one clip plays the first sound
// file on A1 from 0 for at most 2 s at that gain. Any thread.
std::vector<PlannedExport> editExportPlan(const Project& selfTestProject);

// Makes the planned exports into the output folder one after another, each with its EXPORT line; the
// group passes when every one was made. Left out (no lines, no result) when the run cannot export.
// Main thread.
void exportSelfTestEdits(SelfTestRun& run);

}  // namespace lumivane
