/*
 * Three groups follow one path: a measuring function builds a project and drives fresh editors,
 * the readings land in a result struct, and a run function reports the struct's line with its
 * verdict. The groups share no state, so each can run alone. The planner, the pause and the trim
 * command come in as parameters, so the same judging works with another implementation. Within a
 * measurement the order of load, seek, edit and read is part of the check.
 */
#include "selfcheck/groups/OpeningTrimGroups.h"

#include <cmath>

#include "analysis/CaptionBlocks.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/MediaStretch.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/RippleTrim.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

using ReportText::of;
using ReportText::verdict;

// How long the combined request may take: its captions part waits for nothing here, so this is only a
// guard against a planner that never ends.
constexpr std::chrono::minutes combinedLimit{2};

}  // namespace

// --- LOCAL COMBINED -------------------------------------------------------------------------------------

std::optional<MagicPlan> planLocalCombined(const std::vector<LocalCombined::Part>& parts, const QString& request,
                                           const MagicPointers& pointers, EditorModel& editor) {
    MainTaskScope scope;
    auto outcome = awaitTask(scope, runLocalCombined(parts, request, request, pointers, editor), combinedLimit);
    // No outcome means the wait ended without one, so the caller gets no plan and not a
    // half-finished one.
    if (!outcome) return std::nullopt;
    return std::move(outcome->plan);
}

// The first Heli clip found serves as the reference twice: its start decides `added`, and the
// title is compared with it. The part count is only stored here; passes() judges it.
LocalCombinedResult judgeLocalCombined(std::size_t parts, const Project& edited, const Uuid& heli) {
    LocalCombinedResult result;
    result.parts = parts;
    std::optional<Clip> added;
    if (const Clip* found = edited.clips.find([&](const Clip& c) { return isVideoClipOfAsset(c, heli); }))
        added = *found;
    // A's clips fill 0–3 s, so a clip put at the end starts at 3. A start of 3.005 counts, 3.02
    // does not, and with no Heli clip the test is false before the start is read.
    result.added = added && std::fabs(added->start - 3) < 0.01;
    const Clips titles = titleClips(edited.clips);
    // The emptiness test has to come first, because front() on an empty list is undefined.
    result.title = !titles.empty() && isTitleEndingWithClip(titles.front(), added);
    result.captions = edited.captions.has_value() && captionedClips(edited).size() == 2;
    return result;
}

// The planner sees the project through an editor, but its plan is applied to the local project.
// Whatever planning leaves behind in the editor therefore has no part in the verdict.
LocalCombinedResult measureLocalCombined(const CombinedPlanner& plan) {
    Project project;
    const MediaAsset a = fakeMovieAsset("A");
    const MediaAsset heli = fakeMovieAsset("Heli");
    project.assets.assign({a, heli});
    project.clips.assign({selfTestClip(ClipKind::video, project.videoTracks[0].id, a.id, 0, 3),
                          selfTestClip(ClipKind::audio, project.audioTracks[0].id, a.id, 0, 3)});
    const QString request = QStringLiteral("add @Heli clip to end and add captions and a title at the end");

    const std::vector<LocalCombined::Part> parts = localCombinedParts(request, project);
    // Declared outside the block so the plan outlives the editor, which is destroyed before the
    // judging starts.
    std::optional<MagicPlan> planned;
    {
        auto editor = makeSelfTestEditor();
        // The editor gets the same project, so the track, clip and asset ids in the plan also fit
        // the local copy it is applied to later.
        editor->load(project, std::nullopt, false);
        planned = plan(parts, request, MagicPointers{}, *editor);
    }
    return judgeLocalCombined(parts.size(), withPlanApplied(project, planned), heli.id);
}

std::string localCombinedLine(const LocalCombinedResult& r) {
    return "LOCAL COMBINED " + verdict(r.passes()) + " parts=" + std::to_string(r.parts) + " added=" + of(r.added) +
           " title=" + of(r.title) + " captions=" + of(r.captions);
}

void runLocalCombinedGroup(SelfTestRun& run) {
    const LocalCombinedResult result = measureLocalCombined();
    run.report(localCombinedLine(result), result.passes());
}

// --- OPENING --------------------------------------------------------------------------------------------

Project openingProject() {
    Project project;
    MediaAsset gone = fakeMovieAsset("Gone");
    gone.path = std::string(missingOpeningFile);
    // The clip uses 2 s of these 5, so it stays within its source.
    gone.endSecond = 5;
    project.assets.assign({gone});
    project.clips.assign({selfTestClip(ClipKind::video, project.videoTracks[0].id, gone.id, 0, 2)});
    return project;
}

// The verdict needs two readings of the same asset, one before and one after the opening. The
// caller's pause is what gives the store time between them; the loop itself does no waiting of its
// own.
OpeningResult measureOpening(const std::function<void(std::chrono::milliseconds)>& pause) {
    const Project project = openingProject();
    const MediaAsset gone = project.assets[0];
    OpeningResult result;
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    // In the same turn as the load: the store has only just begun opening the file.
    result.notRedWhileOpening = !editor->media().isMissing(gone);
    for (int check = 0; check < mediaPacing::openingChecks; ++check) {
        // Once the asset has left the opening set, the remaining checks run through without
        // pausing. If it leaves after three pauses, `pauses` stays at 3 and the rest of the loop
        // costs next to nothing.
        if (!editor->media().opening.contains(gone.id)) continue;
        pause(mediaPacing::openingPause);
        ++result.pauses;
    }
    // Read whether the opening ended or the checks ran out, so the poll can't hang on a store that
    // never finishes.
    result.redWhenMissing = editor->media().isMissing(gone);
    return result;
}

std::string openingLine(const OpeningResult& r) {
    return "OPENING " + verdict(r.passes()) + " notRedWhileOpening=" + of(r.notRedWhileOpening) +
           " redWhenMissing=" + of(r.redWhenMissing);
}

void runOpeningGroup(SelfTestRun& run) {
    const OpeningResult result = measureOpening(run.limits().pause);
    run.report(openingLine(result), result.passes());
}

// --- RIPPLE TRIM ----------------------------------------------------------------------------------------

namespace {

// An empty optional never equals a number, so a clip that has disappeared fails the comparisons
// below without a separate test. The same goes for endOf.
std::optional<double> startOf(const EditorModel& editor, const Uuid& id) {
    const Clip* found = clip(editor.project(), id);
    return found ? std::optional<double>(found->start) : std::nullopt;
}

std::optional<double> endOf(const EditorModel& editor, const Uuid& id) {
    const Clip* found = clip(editor.project(), id);
    return found ? std::optional<double>(found->end()) : std::nullopt;
}

}  // namespace

RippleTrimResult measureRippleTrim(const RippleTrimCommand& command) {
    // An empty std::function must not be called, as that throws, so the default command is put in
    // its place here.
    const RippleTrimCommand trim = command ? command : [](EditorModel& e, bool start) { e.rippleTrimToPlayhead(start); };
    RippleTrimResult result;
    {
        RippleTrimModel one = makeRippleTrimModel();
        // The playhead has to be placed first because the trim cuts there. Trimming the start at 1
        // s takes out one second: clip 3 moves from 4 s to 3 s and the playhead goes back to 0.
        one.model->seek(1);
        trim(*one.model, true);
        result.q = startOf(*one.model, one.v2) == 3.0 && isRippleTrimmedLayout(*one.model) &&
                   std::fabs(one.model->playhead) < 0.000001;
        result.layout = clipRangesText(*one.model);
    }
    {
        RippleTrimModel two = makeRippleTrimModel();
        two.model->seek(6);
        trim(*two.model, false);
        // These are compared exactly: whole seconds have exact double values, so any drift from
        // the trim counts as a failure.
        result.w = endOf(*two.model, two.v2) == 6.0 && duration(two.model->project()) == 6.0;
    }
    RippleTrimModel three = makeRippleTrimModel();
    // The selection changes what is trimmed: clip 1 now ends at 1 s, and clip 3 closes up from 4 s
    // to 1 s. Clip 4 must still end at 8 s, so it has not moved along.
    three.model->select({three.v1});
    three.model->seek(1);
    trim(*three.model, false);
    result.selected = startOf(*three.model, three.v2) == 1.0 && endOf(*three.model, three.m) == 8.0 &&
                      three.model->project().clips.size() == 4;
    // Uses the editor that was just trimmed, so it must come after `selected` is read. A single
    // undo has to take back the whole ripple, both the trim and the shift.
    three.model->undo();
    result.undo = startOf(*three.model, three.v2) == 4.0;
    return result;
}

std::string rippleTrimLine(const RippleTrimResult& r) {
    return "RIPPLE TRIM " + verdict(r.passes()) + " q=" + of(r.q) + " [" + r.layout + "] w=" + of(r.w) +
           " selected=" + of(r.selected) + " undo=" + of(r.undo);
}

void runRippleTrimGroup(SelfTestRun& run) {
    const RippleTrimResult result = measureRippleTrim();
    run.report(rippleTrimLine(result), result.passes());
}

}  // namespace lumivane
