/*
 * Checks what becomes of a finished local request: its plan is played or committed, a note appears
 * and log lines are written. Planned builds a project and an outcome, and present() drives it
 * through LocalRequests while the fixture's recorders stand in for the show, the overlay and the
 * pause. Two tests hold the pause open instead: they start the run, act while it waits and then
 * release it. The last three tests check the Magic run's note, the joined details and the title
 * lines without a plan.
 */
#include <gtest/gtest.h>

#include "assistant/local/LocalNote.h"
#include "assistant/local/LocalRequest.h"
#include "editor/EditorTestSupport.h"
#include "model/MagicPlan.h"
#include "support/TimelineSketch.h"

#include "LocalRunFixture.h"

namespace lumivane {
namespace {

using testsupport::LocalRunFixture;
using testsupport::q;
using testsupport::TimelineSketch;

// Pictures from 0 to 30 s and a plan that puts a title on them from 2 to 5 s.
struct Planned : LocalRunFixture {
    TimelineSketch s;
    explicit Planned(std::vector<std::string> arguments = {"lumivane", "--magic-local"}) : LocalRunFixture(arguments) {
        s.clip(s.video("Beach", 40), s.v(1), 0, 30);
        // Called for its effect on the sketch: the track that titled() names has to be in the
        // project before the editor gets it.
        s.v(2);
        editor.setProject(s.project);
    }
    LocalRequests::Outcome titled() {
        const Uuid track = s.v(2);
        const MagicEdit edit = MagicEdit::change("Title", [track](Project& p) {
            Clip title;
            title.id = Uuid::random();
            title.kind = ClipKind::text;
            title.trackID = track;
            // Start 2 plus duration 3 ends the title at 5, which the log prints as 2.00-5.00. The
            // picture runs to 30, so the title doesn't lengthen the edit.
            title.start = 2;
            title.duration = 3;
            title.text.string = "Day one";
            p.clips.push_back(title);
        });
        return {MagicPlan::schedule(editor.project(), {edit}), "Added a title."};
    }
    void present(LocalRequests::Outcome outcome, bool pointed = false) {
        // Suits runs whose pause is answered at once. With holdPauses set, a run can't end until
        // the test releases it, so those tests use listening.start instead.
        listening.finished(requests->present(std::move(outcome), &editor, generation, pointed));
    }
};

TEST(LocalResultsTest, APlanPlaysAsTheShowOrLandsAsOneUndoStep) {
    {
        // No show can play: one undo step, a note without seconds and no "said" line.
        Planned f;
        const Project before = f.editor.project();
        // The fixture's play is empty here, so the seam answers false and the plan has to be
        // committed without a show.
        f.present(f.titled());
        EXPECT_TRUE(f.editor.canUndo());
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->text, q("Added a title."));
        EXPECT_TRUE(f.note()->changed);
        EXPECT_EQ(f.note()->detail, q("On this computer"));
        EXPECT_TRUE(f.linesStarting("MAGIC LOCAL said: ").empty());
        f.editor.undo();
        EXPECT_EQ(f.editor.project(), before);
        // One undo brought the earlier project back and left nothing to undo, so the title was a
        // single step.
        EXPECT_FALSE(f.editor.canUndo());
    }
    {
        // "Show Magic at work" off: the show applies it at once; the note has its seconds, the log the title.
        Planned f({"lumivane", "--magic-local", "--magic"});
        f.playAtOnce();
        f.present(f.titled());
        ASSERT_TRUE(f.note());
        // The manual clock is never moved, so the elapsed time is exactly 0s.
        EXPECT_EQ(f.note()->detail, q("On this computer \u00B7 0s"));
        // The whole list is compared, so the order of the lines matters too. The MAGIC NOTE line
        // is there because this case adds --magic, which the default arguments lack.
        EXPECT_EQ(f.lines, (std::vector<std::string>{"MAGIC LOCAL said: Added a title.\n",
                                                     "MAGIC LOCAL title \"Day one\" 2.00-5.00 (edit 0.00-30.00)\n",
                                                     "MAGIC NOTE changed: Added a title.\n"}));
        EXPECT_TRUE(f.pauses.empty()) << "no overlay, no pause";
    }
    {
        // The pointed planner's show writes no title lines.
        Planned f;
        f.playAtOnce();
        f.present(f.titled(), true);
        EXPECT_EQ(f.lines, std::vector<std::string>{"MAGIC LOCAL said: Added a title.\n"});
    }
    {
        // A plan without tasks is a note like no plan at all.
        Planned f;
        // With the overlay up, a run that has nothing to play must still take it down, so one fade
        // is expected.
        f.thinking = true;
        f.present({MagicPlan{f.editor.project(), {}}, "Nothing to cut."});
        ASSERT_TRUE(f.note());
        EXPECT_FALSE(f.note()->changed);
        EXPECT_EQ(f.note()->detail, q("On this computer"));
        EXPECT_EQ(f.fades, 1);
        EXPECT_FALSE(f.editor.canUndo());
    }
}

TEST(LocalResultsTest, TheOverlayShowsTheGhostsAndPausesBeforeHandingOver) {
    // The expected pauses fit the ghosts' wait plus 350 ms, held between 800 and 2000: 0.7 s gives
    // 1050, 0.3 s would give 650 and is raised to 800, and 5 s would give 5350 and is cut to 2000.
    const struct {
        double ghostWait;
        long long pause;
    } cases[] = {{0.7, 1050}, {0, 800}, {0.3, 800}, {1.2, 1550}, {5, 2000}};
    for (const auto& c : cases) {
        Planned f;
        f.thinking = true;
        f.ghostWait = c.ghostWait;
        f.playAtOnce();
        const LocalRequests::Outcome outcome = f.titled();
        f.present(outcome);
        EXPECT_EQ(f.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(c.pause)}) << c.ghostWait;
        ASSERT_EQ(f.ghosts.size(), 1u);
        // The picture and the planned title make two, whereas the project before the plan has one
        // clip.
        EXPECT_EQ(f.ghosts[0].clips.size(), 2u) << "the ghosts fly over the plan's outcome";
        EXPECT_EQ(f.framed.size(), 1u);
        EXPECT_EQ(f.handOvers, 1);
        EXPECT_TRUE(f.note());
    }
}

TEST(LocalResultsTest, AStopDuringThePauseAppliesNothing) {
    Planned f;
    f.thinking = true;
    f.holdPauses = true;
    f.playAtOnce();
    const Project before = f.editor.project();
    auto done = f.listening.start(f.requests->present(f.titled(), &f.editor, f.generation, false));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !f.heldPauses.empty(); }));
    // The run was given 0 and the seam now reports 1, which is how it can tell that it was
    // stopped.
    ++f.generation;
    // True is also what the fixture passes for an ordinary pause, so the stop has to be noticed
    // from the generation.
    f.heldPauses[0](true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return *done; }));
    EXPECT_EQ(f.editor.project(), before);
    EXPECT_FALSE(f.note());
    EXPECT_EQ(f.handOvers, 0);
    EXPECT_TRUE(f.lines.empty());
}

TEST(LocalResultsTest, AnEditMadeDuringThePauseStaysAndThePlanMadeBeforeItLandsNothing) {
    const struct {
        const char* name;
        std::function<void(EditorModel&)> edit;
        bool lands;
    } cases[] = {
        {"marker", [](EditorModel& e) { e.addMarker(); }, false},
        {"in point", [](EditorModel& e) { e.commit([](Project& p) { p.inPoint = 1.5; }); }, false},
        {"clip", [](EditorModel& e) { e.commit([](Project& p) { p.clips.edit(0).gainDB = -6; }); }, false},
        // Media that arrive in the library change no edit: the plan still lands, and they stay.
        {"import", [](EditorModel& e) {
             Project p = e.project();
             p.assets.push_back(testsupport::assetAt("/media/new.mov"));
             e.setProject(std::move(p));
         }, true},
    };
    for (const auto& c : cases) {
        Planned f;
        f.thinking = true;
        f.holdPauses = true;
        // The show plays the plan from its base, as the real one does.
        f.play = [](EditorModel& e, const MagicPlan& plan, std::function<void()> done) {
            e.commitMagicPlan(plan);
            done();
            return true;
        };
        auto done = f.listening.start(f.requests->present(f.titled(), &f.editor, f.generation, false));
        ASSERT_TRUE(testsupport::spinUntil([&] { return !f.heldPauses.empty(); })) << c.name;
        c.edit(f.editor);
        // Taken after the edit and before the pause ends, so comparing with it shows both that the
        // edit survived and whether the plan added anything.
        const Project edited = f.editor.project();
        f.heldPauses[0](true);
        ASSERT_TRUE(testsupport::spinUntil([&] { return *done; })) << c.name;
        ASSERT_TRUE(f.note()) << c.name;
        if (c.lands) {
            // The title adds one clip to what was there, and the asset list still has the imported
            // file, so landing doesn't put the library back to the plan's base.
            EXPECT_EQ(f.editor.project().clips.size(), edited.clips.size() + 1) << c.name;
            EXPECT_EQ(f.editor.project().assets, edited.assets) << c.name;
            EXPECT_EQ(f.note()->text, q("Added a title.")) << c.name;
            continue;
        }
        EXPECT_EQ(f.editor.project(), edited) << c.name;
        EXPECT_FALSE(f.note()->changed) << c.name;
        EXPECT_EQ(f.note()->text, q(editChangedMeanwhileText)) << c.name;
        EXPECT_EQ(f.fades, 1) << c.name;
        EXPECT_EQ(f.handOvers, 0) << c.name;
    }
}

TEST(LocalResultsTest, AMagicRunNoteCarriesTheCaptionSentence) {
    {
        // The run's text empty: the caption sentence alone.
        LocalRunFixture f;
        TimelineSketch s;
        const Uuid talk = f.listening.talkingMedia(s, "talk", 20);
        s.linked(talk, 0, 4);
        // One heard phrase leads to the "1 caption" expected in the note and the log.
        f.listening.hears(s, talk, testsupport::ListeningEditor::phrases(1));
        f.editor.setProject(s.project);
        f.listening.finished(f.requests->finishMagicRun(q(""), true, true, &f.editor, f.clock.now()));
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->text.toStdString(), "Captioned what's said: 1 caption.");
        EXPECT_EQ(f.lines, (std::vector<std::string>{"MAGIC LOCAL said: " + f.note()->text.toStdString() + "\n",
                                                     "MAGIC LOCAL captions 1\n"}));
    }
    {
        // Nothing changed: no caption step.
        LocalRunFixture f;
        f.listening.finished(f.requests->finishMagicRun(q("It's already tight."), false, true, &f.editor, f.clock.now()));
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->text, q("It's already tight."));
        EXPECT_FALSE(f.note()->changed);
        EXPECT_TRUE(f.statuses.empty());
    }
}

TEST(LocalResultsTest, NotesJoinTheirDetailsAndLogUnderExactlyMagic) {
    // Empty details are skipped rather than joined, so three details with an empty middle one give
    // a single separator, and no details give an empty text. The log line needs an argument equal
    // to "--magic": neither "--magic-local" nor "--magic=1" counts.
    const struct {
        std::vector<std::string> arguments;
        std::vector<QString> details;
        QString detail;
        std::vector<std::string> lines;
    } cases[] = {
        {{"lumivane", "--magic"}, {q("On this computer"), q(""), q("12s")}, q("On this computer \u00B7 12s"),
         {"MAGIC NOTE unchanged: Left it.\n"}},
        {{"lumivane", "--magic-local"}, {}, q(""), {}},
        {{"lumivane", "--magic=1"}, {q(""), q("On this computer")}, q("On this computer"), {}},
    };
    for (const auto& c : cases) {
        LocalRunFixture f(c.arguments);
        showLocalNote(*f.session.session, f.requests->log(), q("Left it."), false, c.details);
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->detail, c.detail);
        EXPECT_FALSE(f.note()->agent);
        EXPECT_EQ(f.lines, c.lines);
    }
}

TEST(LocalResultsTest, TitleLinesGiveTheEditsExtent) {
    LocalRunFixture f;
    TimelineSketch s;
    s.title(s.v(2), 2, 3, "Day one");
    f.editor.setProject(s.project);
    logLocalTitles(f.requests->log(), f.editor);
    // A title by itself gives no extent, so the edit reads 0.00-0.00.
    EXPECT_EQ(f.lines, std::vector<std::string>{"MAGIC LOCAL title \"Day one\" 2.00-5.00 (edit 0.00-0.00)\n"});
    s.clip(s.video("Beach", 40), s.v(1), 1.5, 28.5);
    s.clip(s.image("Card"), s.v(1), 30, 4.25);
    // The pictures run from 1.5 to 30 + 4.25 = 34.25. The song from 0 to 90 is there to show that
    // sound doesn't widen the extent.
    s.clip(s.sound("Song", 90), s.a(1), 0, 90);
    f.editor.setProject(s.project);
    f.lines.clear();
    logLocalTitles(f.requests->log(), f.editor);
    EXPECT_EQ(f.lines, std::vector<std::string>{"MAGIC LOCAL title \"Day one\" 2.00-5.00 (edit 1.50-34.25)\n"});
}

}  // namespace
}  // namespace lumivane
