/*
 * Fills the run's project in two steps: each imported file becomes an asset, then a fixed edit of
 * up to eight clips is laid over those assets and written out. The order matters, since the edit
 * picks its media from the assets already in the project. The speed group reads the same asset
 * list from the run, so this group has to come before it.
 */
#include "selfcheck/SelfTestSetUp.h"

#include <algorithm>
#include <system_error>

#include "media/MediaStore.h"
#include "model/Enums.h"
#include "model/Normalize.h"
#include "model/ProjectQueries.h"
#include "model/SavedDocument.h"
#include "platform/files/ProjectFile.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"

namespace lumivane {

void setUpSelfTest(SelfTestRun& run) {
    for (const auto& file : urlsByFileName(folderEntries(run.mediaDir()))) {
        const std::string name = file.filename().string();
        auto imported = importInTime(run.media(), file, run.limits().importLimit);
        // Two layers of optional: the outer one is empty when the import ran out of time, the
        // inner one when it ended without an asset. Only the second case goes through importLine.
        if (!imported) {
            run.log("IMPORT FAIL " + name + ": timeout");
            continue;
        }
        if (*imported) run.project.assets.push_back(**imported);
        run.log(importLine(name, *imported));
    }
    if (!buildSelfTestEdit(run.project)) {
        run.endEarly("no video asset");
        return;
    }
    run.log("project duration " + ReportText::of(duration(run.project)));
    // A project that can't be written leaves no file and no message.
    (void)writeProjectFile(run.outDir() / "selftest.lumi", run.project, SavedDocument::Style::compact);
}

bool buildSelfTestEdit(Project& project) {
    const auto video = firstVideoWithSound(project.assets);
    if (!video) return false;
    project.width = 1280;
    project.height = 720;
    project.fps = 30;
    // The tracks are read by index without a check, so the project must come with at least two
    // video and two audio tracks.
    const Uuid v1 = project.videoTracks[0].id, v2 = project.videoTracks[1].id;
    const Uuid a1 = project.audioTracks[0].id, a2 = project.audioTracks[1].id;
    const Uuid linkA = Uuid::random(), linkB = Uuid::random();

    Clip c1 = selfTestClip(ClipKind::video, v1, video->id, 0, 2);
    c1.linkID = linkA;
    c1.fadeIn = 0.5;
    c1.fadeInCurve = FadeCurve::easeIn;
    // Copied after the link, the fade-in and the source range are set, so the sound shares them
    // with its picture. The copy also carries c1's id, which is why it gets a new one.
    Clip c2 = c1;
    c2.id = Uuid::random();
    c2.trackID = a1;
    c2.kind = ClipKind::audio;

    // One second of timeline at 4x uses four seconds of source, from 2 to 6. c4 repeats the same
    // four numbers so that sound and picture stay together.
    Clip c3 = selfTestClip(ClipKind::video, v1, video->id, 2, 1, 2, 4);
    c3.linkID = linkB;
    ColorGrade mono;
    mono.look = "Mono";
    mono.highlights = WheelPoint{1, 0};
    c3.grade = mono;
    c3.transitionIn = Transition{TransitionKind::dissolve, 0.5};
    Clip c4 = selfTestClip(ClipKind::audio, a1, video->id, 2, 1, 2, 4);
    c4.linkID = linkB;

    // Starting at 3.5 leaves V1 empty from 3 to 3.5, so the edit contains a gap.
    Clip c5 = selfTestClip(ClipKind::solid, v1, std::nullopt, 3.5, 1);
    c5.color = RGBA{0.9, 0.2, 0.2, 1};
    c5.fadeIn = 0.5;
    c5.transform = ClipTransform{0.5, 0.25, -0.25, std::nullopt};

    Clip c6 = selfTestClip(ClipKind::text, v2, std::nullopt, 0.5, 2);
    c6.text.string = "Lumivane";
    c6.fadeIn = 0.5;
    c6.fadeOut = 0.5;
    c6.fadeOutCurve = FadeCurve::smooth;

    project.clips = SharedList<Clip>{c1, c2, c3, c4, c5, c6};
    const MediaAsset* other = project.assets.find([&](const MediaAsset& a) { return isOtherVideo(a, video->id); });
    // A video that ends at 0.6 s gives a clip from 2.5 to 3.1; one of a second or more fills 2.5
    // to 3.5. The pointer leads into the asset list, which stays untouched while clips are added.
    if (other)
        project.clips.push_back(selfTestClip(ClipKind::video, v2, other->id, 2.5, std::min(1.0, other->endSecond)));
    if (const auto sound = firstAudioAsset(project.assets)) {
        Clip c8 = selfTestClip(ClipKind::audio, a2, sound->id, 1, std::min(3.0, sound->endSecond));
        c8.gainDB = -6;
        c8.fadeOut = 1;
        project.clips.push_back(c8);
    }
    // Comes last so that it sees the optional clips too.
    normalize(project);
    return true;
}

std::string importLine(const std::string& fileName, const std::optional<MediaAsset>& asset) {
    using ReportText::of;
    if (!asset) return "IMPORT FAIL " + fileName;
    return "IMPORT OK " + fileName + " kind=" + of(rawValue(asset->kind)) + " dur=" + of(asset->contentLength()) + " " +
           of(asset->width) + "x" + of(asset->height) + " fps=" + of(asset->fps) + " audio=" + of(asset->hasAudio) +
           " converted=" + of(asset->playablePath.has_value());
}

}  // namespace lumivane
