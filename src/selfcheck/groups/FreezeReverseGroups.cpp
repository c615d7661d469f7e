/*
 * Builds a project with a frozen clip and one with a reversed linked pair, exports each and judges
 * the result by frames grabbed from the written file. Both groups leave early, without a line or a
 * verdict, when the run can't export or has no suitable video. Otherwise they fill a measurement
 * whose defaults fail, so a step that yields nothing counts against the group. The printed word
 * and the recorded verdict come from the same pass function, so they can't disagree. The freeze is
 * made by an editor command, while the reversed clips are written straight into the project.
 */
#include "selfcheck/groups/FreezeReverseGroups.h"

#include <cmath>

#include "editor/EditorModel.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

std::vector<MediaAsset> assetList(const Project& project) {
    return std::vector<MediaAsset>(project.assets.begin(), project.assets.end());
}

ExportSettings freezeSettings() {
    ExportSettings settings;
    settings.includeAudio = false;
    return settings;
}

ExportSettings reverseSettings() {
    ExportSettings settings;
    settings.height = 360;
    return settings;
}

// The clip turned backwards: it counts its source start from the end of the media.
Clip turnedBackwards(Clip clip, double mediaDuration) {
    // With 10 s of media and a clip of source 1-4 s this gives 10 - (1 + 3) = 6: six seconds back
    // from the end is the 4 s mark, where backwards playback begins.
    clip.sourceStart = mediaDuration - (clip.sourceStart + clip.duration);
    clip.reversed = true;
    return clip;
}

}  // namespace

Project freezeProject(const Project& base, const MediaAsset& video) {
    Project project;
    project.width = 640;
    project.height = 360;
    project.fps = 30;
    project.assets = base.assets;
    // The track id is the new project's own, since base's tracks are not copied; this relies on a
    // default project having a video track.
    project.clips = SharedList<Clip>{selfTestClip(ClipKind::video, project.videoTracks[0].id, video.id, 0, 4)};
    return project;
}

bool freezeLayoutHolds(const std::vector<Clip>& clips) {
    // Sorted by start, so that index 1 is the frozen piece and index 2 the rest; the count is
    // tested before either is read.
    const auto spans = clipSpansAndFreeze(clipsByStart(clips));
    if (spans.size() != 3) return false;
    const ClipSpanAndFreeze& frozen = spans[1];
    const ClipSpanAndFreeze& rest = spans[2];
    // A 4 s clip held for 2 s at 1 s gives a rest that starts at 1 + 2 = 3 and ends at 4 + 2 = 6.
    return frozen.start == 1.0 && frozen.end == 3.0 && frozen.frozen && rest.start == 3.0 &&
           std::fabs(rest.end - 6.0) < 1e-9;
}

bool freezePasses(const FreezeMeasurement& m) { return m.shape && m.held() < 2 && m.moved() > 2; }

std::string freezeLine(const FreezeMeasurement& m) {
    using ReportText::of;
    // The held= field joins both limits, so it is also false when the hold is fine but the picture
    // stays still afterwards; d=0.5 vs 1.2 would show that case.
    return std::string("FREEZE ") + (freezePasses(m) ? "OK" : "FAIL") + " shape=" + of(m.shape) +
           " held=" + of(m.held() < 2 && m.moved() > 2) + " d=" + of(m.held()) + " vs " + of(m.moved());
}

std::optional<FreezeMeasurement> measureFreezeGroup(SelfTestRun& run) {
    if (!run.canExport()) return std::nullopt;
    const auto video = firstLongVideoAsset(assetList(run.project));
    if (!video) return std::nullopt;
    const Project project = freezeProject(run.project, *video);
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    // The freeze command is given only a length, so its place and its clip come from the playhead
    // and the selection, which must be set before it.
    editor->seek(1.0);
    editor->select({project.clips[0].id});
    editor->freezeFrame(2.0);

    FreezeMeasurement m;
    const Project frozen = editor->project();
    m.shape = freezeLayoutHolds(std::vector<Clip>(frozen.clips.begin(), frozen.clips.end()));
    const auto file = run.outDir() / "freeze.mp4";
    // Only a file this export made is read: without one the frames stay empty and the group fails.
    if (exportAndReport(run, frozen, freezeSettings(), file)) {
        const auto grabber = exactMovieGrabber(file, 0, 0, run.limits().frameLimit);
        // 1.3 and 2.7 s both lie in the frozen stretch 1-3 s and should look alike; 4.5 s lies in
        // the moving rest from 3 s on.
        m.early = grabFrameBytes(grabber, 1.3, run.limits().frameLimit);
        m.late = grabFrameBytes(grabber, 2.7, run.limits().frameLimit);
        m.after = grabFrameBytes(grabber, 4.5, run.limits().frameLimit);
    }
    run.log(freezeLine(m));
    run.record(freezePasses(m));
    return m;
}

void runFreezeGroup(SelfTestRun& run) { (void)measureFreezeGroup(run); }

std::optional<Project> reverseProject(const Project& base, const MediaAsset& video) {
    // Both first tracks are read by index below.
    if (base.videoTracks.empty() || base.audioTracks.empty()) return std::nullopt;
    Project project = base;
    // One id on both clips is what makes them a linked pair.
    const Uuid link = Uuid::random();
    Clip picture = selfTestClip(ClipKind::video, base.videoTracks[0].id, video.id, 0, 3, 1);
    picture.linkID = link;
    Clip sound = selfTestClip(ClipKind::audio, base.audioTracks[0].id, video.id, 0, 3, 1);
    sound.linkID = link;
    // Both are turned around the same media end, so picture and sound keep covering the same
    // source seconds.
    project.clips = SharedList<Clip>{turnedBackwards(picture, video.endSecond), turnedBackwards(sound, video.endSecond)};
    return project;
}

bool reversePasses(const ReverseMeasurement& m) {
    // The last condition asks that the first frame be closer to the source's 4 s end than to its 1
    // s end. Footage that hardly changes, say 5.0 against 5.0, therefore fails although both
    // differences are below 8.
    return std::fabs(m.length - 3) < 0.1 && m.start < 8 && m.end < 8 && m.audio && m.forwards > m.start;
}

std::string reverseLine(const ReverseMeasurement& m) {
    using ReportText::of;
    return std::string("REVERSE ") + (reversePasses(m) ? "OK" : "FAIL") + " length=" + of(m.length) +
           " start=" + of(m.start) + " end=" + of(m.end) + " forwards=" + of(m.forwards) + " audio=" + of(m.audio);
}

void runReverseGroup(SelfTestRun& run) {
    if (!run.canExport()) return;
    const auto video = firstLongVideoWithSound(assetList(run.project));
    if (!video) return;
    const auto project = reverseProject(run.project, *video);
    if (!project) return;
    const auto file = run.outDir() / "reversed.mp4";
    const bool made = exportAndReport(run, *project, reverseSettings(), file);

    ReverseMeasurement m;
    const auto limit = run.limits().frameLimit;
    int soundTracks = 0;
    // Only a file this export made is read: without one the length stays 0 and the group fails.
    if (const auto info = made ? probeMovie(file, limit) : std::nullopt) {
        // Hides the asset of the same name inside this block. It is set once a video track's
        // length is taken, so a later video track can't replace it.
        bool video = false;
        for (const av::TrackInfo& track : info->tracks) {
            if (track.type == av::TrackType::video && !video) {
                m.length = track.range.duration;
                video = true;
            }
            if (track.type == av::TrackType::audio) ++soundTracks;
        }
    }
    // Timeline t shows source 4 - t: 0.02 s gives 3.98, compared with 3.97, and 2.95 s gives 1.05,
    // compared with 1.02.
    const FrameBytes outFirst = grabSmallFrameBytes(file, 0.02, limit);
    const FrameBytes sourceNearFour = grabSmallFrameBytes(*video, 3.97, limit);
    const FrameBytes outLate = grabSmallFrameBytes(file, 2.95, limit);
    const FrameBytes sourceNearOne = grabSmallFrameBytes(*video, 1.02, limit);
    m.start = meanByteDifference(outFirst, sourceNearFour);
    m.end = meanByteDifference(outLate, sourceNearOne);
    // An export that wrongly ran forwards would show source 1 + 0.02 = 1.02 s here, making this
    // difference small and the one at the start large.
    m.forwards = meanByteDifference(grabSmallFrameBytes(file, 0.02, limit), grabSmallFrameBytes(*video, 1.02, limit));
    m.audio = soundTracks == 1;
    run.log(reverseLine(m));
    run.record(reversePasses(m));
}

}  // namespace lumivane
