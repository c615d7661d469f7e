/*
 * Checks that a request for several things at once is split into parts and that the parts are run
 * in turn into one plan and one reply. Each part is planned on the project as the parts before it
 * would leave it, and when new captions are wanted the run first waits for the speech. Most
 * expected replies are made by calling the single-part functions by hand on the same project.
 * Planning leaves the editor's project alone, so the tests apply the returned plan to see its
 * effect.
 */
#include <gtest/gtest.h>

#include "analysis/CaptionCommands.h"
#include "assistant/LocalAdd.h"
#include "assistant/LocalCaptions.h"
#include "assistant/LocalCombined.h"
#include "assistant/LocalTitle.h"
#include "assistant/MagicState.h"
#include "support/TimelineSketch.h"

#include "ListeningEditor.h"

namespace lumivane {
namespace {

using Part = LocalCombined::Part;
using testsupport::applied;
using testsupport::ListeningEditor;
using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives the first text clip, or null if there is none. The pointer leads into p, so the project
// passed in has to outlive it.
const Clip* titleIn(const Project& p) {
    return p.clips.find([](const Clip& c) { return c.kind == ClipKind::text; });
}

// Talk on the timeline, and Other in the library for the add part to use.
struct TalkAndOther : testsupport::TwoTalks {
    // Hands s.project to the editor first, so a test has to make its changes to s before calling
    // this. The parts come from the request itself, and finished runs the task to its end.
    LocalPointed::Outcome run(const char* request, MagicState* state = nullptr) {
        l.editor.setProject(s.project);
        const std::vector<Part> parts = localCombinedParts(q(request), s.project);
        auto outcome = l.finished(runLocalCombined(parts, q(request), q(request), {}, l.editor, state, l.store));
        EXPECT_TRUE(l.editor.project() == s.project && !l.editor.canUndo()) << request << ": the editor is left alone";
        return outcome;
    }
};

TEST(LocalCombinedTest, FindsThePartsInTheirOwnOrder) {
    TimelineSketch s;
    s.linked(s.video("Talk", 20, true), 0, 4);
    // The parts come back as add, title, captions whatever the wording: "caption it and add a
    // title" still puts the title first. An empty list means the request is not one for combined
    // parts, as when it calls for a new video.
    const struct {
        const char* request;
        std::vector<Part> parts;
    } cases[] = {
        {"add another clip and a title at the end", {Part::add, Part::title}},
        {"caption it and add a title", {Part::title, Part::captions}},
        {"add captions", {Part::captions}},
        {"remove the captions and add a title", {Part::title, Part::captions}},
        {"add another clip with captions", {Part::add, Part::captions}},
        {"make a new video with a title and captions", {}},
        // "More clips" is where the added clips come from, not a call for a new cut.
        {"add two more clips, put a title on and caption it", {Part::add, Part::title, Part::captions}},
        {"add another clip from the whole library and a title", {Part::add, Part::title}},
        // Alone, the same whole-library words still ask for a new cut.
        {"use more clips, with a title", {}},
        // A quoted title beside captions asked for in words outside the quote.
        {"put a title \"Build Day\" on it with captions", {Part::title, Part::captions}},
    };
    for (const auto& c : cases) EXPECT_EQ(localCombinedParts(q(c.request), s.project), c.parts) << c.request;
}

TEST(LocalCombinedTest, LaterPartsPlanOnWhatEarlierPartsDid) {
    TalkAndOther e;
    const char* request = "add another clip and a title at the end";
    const auto outcome = e.run(request);
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.plan->base, e.s.project);

    // The same parts one after another by hand.
    const auto added = runLocalAdd(q(request), q(request), {}, e.s.project);
    ASSERT_TRUE(added.plan);
    const Project longer = applied(*added.plan);
    // Planned on the lengthened project and not on the sketch, because that is the state the
    // combined run has to give its title part.
    const auto titled = runLocalTitle(q(request), longer, 0);
    ASSERT_TRUE(titled.plan);
    EXPECT_EQ(outcome.said, added.said + " " + titled.said);

    const Project result = applied(*outcome.plan);
    const Clip* title = titleIn(result);
    // Kept in a variable because titleIn returns a pointer into it; a temporary would be gone by
    // the checks below.
    const Project titledResult = applied(*titled.plan);
    const Clip* expected = titleIn(titledResult);
    ASSERT_TRUE(title && expected);
    EXPECT_EQ(title->start, expected->start);
    EXPECT_EQ(title->duration, expected->duration);
    // Talk ends at 4 s, so a title ending later can only have been planned after the clip was
    // added.
    EXPECT_GT(title->end(), 4) << "over the lengthened edit";
    EXPECT_EQ(result.clips.size(), longer.clips.size() + 1);
}

TEST(LocalCombinedTest, RefusalsAreReportedAndTheOtherPartsStillRun) {
    {
        // A caption removal: no status and no waiting.
        TalkAndOther e;
        // Has to come before run, which copies the sketch's project into the editor.
        addCaptions(e.s.project, localCaptionTargets(e.s.project, {}));
        MagicState state;
        const auto outcome = e.run("remove the captions and add a title", &state);
        ASSERT_TRUE(outcome.plan);
        // The title's reply comes first although the request names the removal first, since
        // replies follow the order of the parts.
        EXPECT_EQ(outcome.said, runLocalTitle(q("add a title"), e.s.project, 0).said + " Removed the captions.");
        EXPECT_FALSE(state.status());
        EXPECT_TRUE(e.l.limits.empty());
        const Project result = applied(*outcome.plan);
        EXPECT_FALSE(result.captions);
        EXPECT_TRUE(titleIn(result));
    }
    {
        // Nothing left in the library to add: the title and the captions go ahead.
        TalkAndOther e;
        // Leaves Talk as the only media, and it is already on the timeline, so the add part has
        // nothing to offer.
        e.s.project.assets.removeIf([&](const MediaAsset& m) { return m.id == e.other; });
        // Two phrases, each alone between pauses, make the 2 captions counted in the reply.
        e.l.hears(e.s, e.talk, ListeningEditor::phrases(2));
        const auto outcome = e.run("add another clip, a title and captions");
        ASSERT_TRUE(outcome.plan);
        EXPECT_EQ(outcome.said,
                  "Every clip in your library is already in the edit. Import more, or name the one to use with @. " +
                      runLocalTitle(q("a title"), e.s.project, 0).said +
                      " Captioned what's said: 2 captions on the caption track.");
        const Project result = applied(*outcome.plan);
        EXPECT_TRUE(titleIn(result));
        EXPECT_TRUE(result.captions);
    }
    {
        // No part makes a plan.
        ListeningEditor l;
        TimelineSketch s;
        s.clip(s.sound("Song", 30), s.a(1), 0, 5);
        l.editor.setProject(s.project);
        // The parts are passed in directly, so this case does not rest on how a request is split.
        // Both parts refuse, and with no task to carry out there is no plan, only the two refusals
        // joined by a space.
        const auto outcome = l.finished(runLocalCombined({Part::add, Part::title}, q("add a clip and a title at the end"),
                                                         q("add a clip and a title at the end"), {}, l.editor, nullptr,
                                                         l.store));
        EXPECT_FALSE(outcome.plan);
        EXPECT_EQ(outcome.said,
                  "There's no edit on the timeline to add to. There's no edit on the timeline to put a title on.");
    }
}

TEST(LocalCombinedTest, ListensForTheSoundOfClipsAnEarlierPartAdded) {
    TalkAndOther e;
    MagicState state;
    e.l.recognizer->setHold(true);
    e.l.editor.setProject(e.s.project);
    const char* request = "add another clip with captions";
    // The clip to be added exists only in the plan so far, as the editor's project has not
    // changed. The files to listen to therefore have to come from the planned project, or Other
    // would be missed.
    auto outcome = e.l.start(runLocalCombined({Part::add, Part::captions}, q(request), q(request), {}, e.l.editor,
                                              &state, e.l.store));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !e.l.limits.empty(); }));
    EXPECT_EQ(state.status(), QStringLiteral("Listening"));
    EXPECT_EQ(e.l.store.waiterCount(asset(e.s.project, e.talk)->path), 1u);
    // Talk's wait has to end before Other's begins, which is why the second limit shows up only
    // after this.
    e.l.passLimit(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return e.l.limits.size() == 2; }));
    EXPECT_EQ(e.l.store.waiterCount(asset(e.s.project, e.other)->path), 1u) << "the added Other clip's sound";
    e.l.passLimit(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return outcome->has_value(); }));

    const auto added = runLocalAdd(q(request), q(request), {}, e.s.project);
    EXPECT_EQ((*outcome)->said, added.said + " Added a caption track, but no speech was heard in those clips.");
    ASSERT_TRUE((*outcome)->plan);
    const Project result = applied(*(*outcome)->plan);
    EXPECT_EQ(localCaptionTargets(result, {}).size(), 2u);
    for (const Uuid& id : localCaptionTargets(result, {})) EXPECT_TRUE(clip(result, id)->isCaptioned());
}

TEST(LocalCombinedTest, PlansFromTheProjectAsItIsAfterTheWait) {
    TalkAndOther e;
    e.l.recognizer->setHold(true);
    e.l.editor.setProject(e.s.project);
    const char* request = "add a title and captions";
    auto outcome = e.l.start(runLocalCombined({Part::title, Part::captions}, q(request), q(request), {}, e.l.editor,
                                              nullptr, e.l.store));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !e.l.limits.empty(); }));
    // While Lumivane listens, the person lengthens the talk and turns it down.
    e.l.editor.commit([&](Project& p) {
        // Matches every clip, so Talk's picture and its sound both become 8 s long and stay equal
        // in length.
        p.clips.editWhere([](const Clip&) { return true; }, [](Clip& c) {
            c.duration = 8;
            c.gainDB = -6;
        });
    });
    // Copied after the edit, as the project the plan must now start from.
    const Project edited = e.l.editor.project();
    e.l.passLimit(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return outcome->has_value(); }));

    ASSERT_TRUE((*outcome)->plan);
    EXPECT_TRUE((*outcome)->plan->base == edited) << "planned again from the project as it is now";
    const Project result = applied(*(*outcome)->plan);
    // The title is made by the plan after the edit, so it keeps a gain of 0 while the clips that
    // were there show -6.
    for (const Clip& c : result.clips)
        EXPECT_EQ(c.gainDB, c.kind == ClipKind::text ? 0 : -6) << "the edit made during the wait stays";
    const Clip* title = titleIn(result);
    ASSERT_TRUE(title);
    // The temporary project lasts to the end of this statement, which is long enough to read the
    // duration through titleIn's pointer.
    EXPECT_EQ(title->duration, titleIn(applied(*runLocalTitle(q(request), edited, 0).plan))->duration)
        << "the title is planned again over the lengthened edit";
    EXPECT_EQ((*outcome)->said, runLocalTitle(q(request), edited, 0).said +
                                    " Added a caption track, but no speech was heard in that clip.");
}

}  // namespace
}  // namespace lumivane
