/*
 * Two separate checks, one on the typed caption requests and one on undo, each fill a set of
 * flags, join them into a verdict, log one line and record the result. The first works on plain
 * project values: a request gives a changed project or none, and the project that comes out of
 * adding captions is what the removal is tried on. The second drives an editor through two
 * commits, an undo and a redo, and compares against the project read back after loading. A missing
 * project passes through the helpers as an empty optional and ends as a failed check.
 */
#include "selfcheck/groups/CaptionGroups.h"

#include "analysis/CaptionBlocks.h"
#include "analysis/CaptionCommands.h"
#include "assistant/LocalCaptions.h"
#include "assistant/LocalWords.h"
#include "editor/EditorModel.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

// A project with one clip and a caption track.
bool hasClipAndCaptions(const Project& project) { return project.clips.size() == 1 && project.captions.has_value(); }

}  // namespace

CaptionsFixture captionsFixture() {
    CaptionsFixture f;
    MediaAsset talk = fakeMovieAsset("Talk");
    talk.endSecond = 5;
    f.project.assets = SharedList<MediaAsset>{talk};
    const Uuid link = Uuid::random();
    Clip video = selfTestClip(ClipKind::video, f.project.videoTracks.front().id, talk.id, 0, 5);
    Clip sound = selfTestClip(ClipKind::audio, f.project.audioTracks.front().id, talk.id, 0, 5);
    // The shared link is what joins picture and sound. It has to be set before the assign below,
    // which copies both clips into the project.
    video.linkID = sound.linkID = link;
    f.videoClip = video.id;
    f.soundClip = sound.id;
    f.project.clips.assign({video, sound});
    return f;
}

std::optional<Project> applyLocalCaptionsRequest(const QString& request, const Project& project,
                                                 const MagicPointers& pointers) {
    return appliedPlan(runLocalCaptions(request, pointers, project, {}).plan);
}

std::optional<Project> localRemoveCaptions(const std::optional<Project>& project, const MagicPointers& pointers) {
    // No project stays "none" instead of counting as a project without captions, so a failed add
    // can't pass for a removal.
    if (!project) return std::nullopt;
    return applyLocalCaptionsRequest("remove the captions", *project, pointers);
}

bool captionsCoverOnlyClip(const Project& project, const Uuid& clipID) {
    if (!project.captions) return false;
    const std::vector<Clip> captioned = captionedClips(project);
    // The size test runs first, so front() is never called on an empty list. With picture and
    // sound both captioned the size is 2 and the answer is false.
    return captioned.size() == 1 && captioned.front().id == clipID;
}

std::optional<bool> hasNoCaptionTrack(const std::optional<Project>& project) {
    if (!project) return std::nullopt;
    return !project->captions.has_value();
}

LocalCaptionsMeasurements measureLocalCaptions(const CaptionsFixture& f) {
    LocalCaptionsMeasurements m;
    const Project& c = f.project;
    // One flag covers five requests, three that must be recognised and two that must not. A false
    // therefore doesn't tell which of them was misread.
    m.reads = isLocalCaptionsRequest("add captions", c) && isLocalCaptionsRequest("can you put subtitles on this", c) &&
              !isLocalCaptionsRequest("add a caption saying 'Day one'", c) &&
              !isLocalCaptionsRequest("make a new montage with captions", c) &&
              isLocalCaptionsRequest("add captions to Tobin's clip", c);
    // The flag keeps its false when the plain request already yields a title. Otherwise the quoted
    // text has to come back without its quotes, as Day one.
    if (!localwords::requestedTitle("add captions")) {
        const std::optional<QString> quoted = localwords::requestedTitle("add a caption saying 'Day one'");
        m.notTitle = quoted && *quoted == QStringLiteral("Day one");
    }
    const MagicPointers nothingSelected;
    const std::optional<Project> added = applyLocalCaptionsRequest("add captions", c, nothingSelected);
    m.add = added && captionsCoverOnlyClip(*added, f.soundClip);
    // When the add gave no project this is none as well, so value_or makes a failed add fail both
    // flags.
    m.remove = hasNoCaptionTrack(localRemoveCaptions(added, nothingSelected)).value_or(false);
    return m;
}

bool localCaptionsPass(const LocalCaptionsMeasurements& m) { return m.reads && m.notTitle && m.add && m.remove; }

std::string localCaptionsLine(const LocalCaptionsMeasurements& m) {
    return std::string("LOCAL CAPTIONS ") + (localCaptionsPass(m) ? "OK " : "FAIL ") +
           ReportText::checks({{"reads", m.reads}, {"notTitle", m.notTitle}, {"add", m.add}, {"remove", m.remove}});
}

void runLocalCaptionsGroup(SelfTestRun& run) {
    const LocalCaptionsMeasurements measured = measureLocalCaptions(captionsFixture());
    run.log(localCaptionsLine(measured));
    run.record(localCaptionsPass(measured));
}

CaptionUndoMeasurements measureCaptionUndo(EditorModel& m, const SharedList<MediaAsset>& assets,
                                           const std::optional<MediaAsset>& video) {
    Project u0;
    u0.assets = assets;
    m.load(u0, std::nullopt, false);
    // The base is read back from the editor and not taken from u0, so whatever loading does to the
    // project is already in it when the undo is compared.
    const Project b = m.project();
    const Clip k = selfTestClip(ClipKind::audio, b.audioTracks.front().id,
                                video ? std::optional<Uuid>(video->id) : std::nullopt, 0, 2);

    m.commit([&k](Project& p) { p.clips.push_back(k); });
    // Joining the last step is the point checked here: as a step of its own, one undo would take
    // off the captions alone and leave the clip.
    m.commitIntoLastStep([&k](Project& p) { addCaptions(p, {k.id}); });
    CaptionUndoMeasurements measured;
    measured.both = hasClipAndCaptions(m.project());
    m.undo();
    measured.oneUndo = m.project().clips.empty() && !m.project().captions && m.project() == b;
    m.redo();
    measured.redo = hasClipAndCaptions(m.project());
    return measured;
}

bool captionUndoPasses(const CaptionUndoMeasurements& m) { return m.both && m.oneUndo && m.redo; }

std::string captionUndoLine(const CaptionUndoMeasurements& m) {
    return std::string("CAPTION UNDO ") + (captionUndoPasses(m) ? "OK " : "FAIL ") +
           ReportText::checks({{"both", m.both}, {"oneUndo", m.oneUndo}, {"redo", m.redo}});
}

void runCaptionUndoGroup(SelfTestRun& run) {
    CaptionUndoMeasurements measured;
    {
        // The editor lives in this inner block only, so it is destroyed before the line is logged.
        const auto editor = makeSelfTestEditor();
        measured = measureCaptionUndo(*editor, run.project.assets, firstVideoWithSound(run.project.assets));
    }
    run.log(captionUndoLine(measured));
    run.record(captionUndoPasses(measured));
}

}  // namespace lumivane
