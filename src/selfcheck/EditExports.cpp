/*
 * Separates deciding what to export from doing it: the plan is plain data, each entry with its own
 * copy of a project and its settings, and building it exports nothing. The runner then hands the
 * entries one by one to exportAndReport and folds their outcomes into a single verdict. The tone
 * entries differ from one another only in file name and clip gain.
 */
#include "selfcheck/EditExports.h"

#include <algorithm>

#include "selfcheck/ExportAndReport.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"

namespace lumivane {

namespace {

Project toneProject(const SharedList<MediaAsset>& assets, const MediaAsset& sound, double gainDB) {
    Project tone;
    tone.assets = assets;
    // The clip stops at the sound's end when that comes before 2 s: a sound ending at 1.2 gives a
    // clip of 1.2 s.
    Clip clip = selfTestClip(ClipKind::audio, tone.audioTracks[0].id, sound.id, 0, std::min(2.0, sound.endSecond));
    clip.gainDB = gainDB;
    tone.clips = SharedList<Clip>{clip};
    return tone;
}

}  // namespace

std::vector<PlannedExport> editExportPlan(const Project& selfTestProject) {
    using Settings = ExportSettings;
    Settings web;
    web.height = 2160;
    web.codec = Settings::Codec::hevc;
    web.quality = Settings::Quality::web;
    Settings silent;
    silent.height = 360;
    silent.includeAudio = false;
    Settings wav;
    wav.format = Settings::Format::wav;

    std::vector<PlannedExport> plan = {
        {"edit_h264.mp4", selfTestProject, Settings{}},
        {"edit_hevc_4k_web.mp4", selfTestProject, web},
        {"edit_noaudio.mp4", selfTestProject, silent},
        {"edit.wav", selfTestProject, wav},
    };
    if (const auto sound = firstAudioAsset(selfTestProject.assets)) {
        plan.push_back({"tone_0db.wav", toneProject(selfTestProject.assets, *sound, 0), wav});
        plan.push_back({"tone_plus6.wav", toneProject(selfTestProject.assets, *sound, 6), wav});
        plan.push_back({"tone_minus12.wav", toneProject(selfTestProject.assets, *sound, -12), wav});
    }
    return plan;
}

void exportSelfTestEdits(SelfTestRun& run) {
    if (!run.canExport()) return;
    bool allMade = true;
    // The call stands left of && so that it runs even after a failure; the other way round, the
    // first failed export would keep all later ones from being made.
    for (const auto& planned : editExportPlan(run.project))
        allMade = exportAndReport(run, planned.project, planned.settings, run.outDir() / planned.fileName) && allMade;
    run.record(allMade);
}

}  // namespace lumivane
