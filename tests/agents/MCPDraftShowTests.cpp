/*
 * Checks how a list of agent edits becomes a plan holding only the net difference between the
 * project before and after them. The first test runs edit lists through planShow on one small
 * scene, compares the kinds of the planned tasks in order, then replays the plan and expects the
 * same project as the raw edits give. The second looks inside planned moves and placements for
 * ids, times and values. The last skips projects and turns one clip into another with clipTweaks
 * and applyToClip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/MCPDraft.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// The case of an edit as a word, with a change's title.
std::string kindOf(const MagicEdit& edit) {
    // A change answers with its own label, so expected words such as "Edit", "Grade" and
    // "Sequence" are titles the planner gives, not those the test's edits carry ("Gain", "Grade
    // it", "Size").
    if (const auto* change = edit.as<MagicEdit::Change>()) return change->label;
    if (edit.as<MagicEdit::Place>()) return "place";
    if (edit.as<MagicEdit::Move>()) return "move";
    if (edit.as<MagicEdit::TrimHead>()) return "trimHead";
    if (edit.as<MagicEdit::TrimTail>()) return "trimTail";
    if (const auto* remove = edit.as<MagicEdit::Remove>()) return remove->ripple ? "ripple" : "remove";
    if (edit.as<MagicEdit::Gain>()) return "gain";
    if (edit.as<MagicEdit::FadeIn>()) return "fadeIn";
    if (edit.as<MagicEdit::FadeOut>()) return "fadeOut";
    if (edit.as<MagicEdit::Look>()) return "look";
    if (edit.as<MagicEdit::TransitionIn>()) return "transition";
    if (edit.as<MagicEdit::Type>()) return "type";
    return "other";
}

// Keeps the order of the tasks, so comparing against it checks the sequence of the plan as well as
// its content.
std::vector<std::string> kinds(const MagicPlan& plan) {
    std::vector<std::string> out;
    for (const MagicTask& task : plan.tasks) out.push_back(kindOf(task.edit));
    return out;
}

// Takes the project by value, so the caller's copy stays as it was. Both overloads apply edits
// with the same 1.0, which keeps their results comparable.
Project replayed(Project p, const std::vector<MagicEdit>& edits) {
    for (const MagicEdit& edit : edits) edit.apply(p, 1.0);
    return p;
}

// Starts from the plan's own base, so a plan built on a wrong base fails the comparison too.
Project replayed(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1.0);
    return p;
}

// A project with a video clip V at 2-4 s on V1 linked to its sound S on A1, a lone clip L at 10-12 s on
// V2 and a title T at 20-22 s on V2.
struct Scene {
    Project project;
    Uuid v, s, l, t;
    Scene() {
        const Uuid link = Uuid::random();
        Clip& video = addClip(project, project.videoTracks[0].id, ClipKind::video, 2, 2);
        video.linkID = link;
        // The id is copied out before the next clip is added, so no reference into the project is
        // needed after it has grown.
        v = video.id;
        Clip& sound = addClip(project, project.audioTracks[0].id, ClipKind::audio, 2, 2);
        sound.linkID = link;
        s = sound.id;
        l = addClip(project, project.videoTracks[1].id, ClipKind::video, 10, 2).id;
        Clip& title = addClip(project, project.videoTracks[1].id, ClipKind::text, 20, 2);
        title.text.string = "Hello";
        t = title.id;
    }
};

TEST(MCPDraftPlanShow, TheNetDifferenceReplacesTheAgentsSteps) {
    const Scene scene;
    Clip added = testsupport::clipOn(scene.project.videoTracks[0].id, ClipKind::video, 30, 2);
    added.gainDB = -6;
    added.fadeIn = 1;
    ColorGrade warm;
    warm.look = "Warm";
    ColorGrade warmer = warm;
    warmer.lookIntensity = 0.5;
    // Writes the gain directly, bypassing a gain edit. The 0.04 is too small for the plan to show
    // as "gain", yet the replay must still reproduce it exactly, so the clip is expected to be
    // replaced by an "Edit".
    MagicEdit::Body nudgeGain = [id = scene.l](Project& p) { p.clips.editFirst([&](const Clip& c) { return c.id == id; })->gainDB = 0.04; };

    struct Case {
        const char* name;
        std::vector<MagicEdit> edits;
        std::vector<std::string> kinds;
    };
    // Expected kinds describe the net result: 10 to 13 and then 13 to 16 is one move, while 10 to
    // 13 and back leaves an empty plan. The last case lists its edits in scrambled order to show
    // that the plan sorts them by kind; its two gains belong to L (0 to -3) and to the new clip
    // (-6).
    const std::vector<Case> cases{
        {"a move there and on again is one move", {MagicEdit::move({scene.l}, 10, 13), MagicEdit::move({scene.l}, 13, 16)}, {"move"}},
        {"a move there and back is nothing", {MagicEdit::move({scene.l}, 10, 13), MagicEdit::move({scene.l}, 13, 10)}, {}},
        {"the linked pair moved in two steps is one move", {MagicEdit::move({scene.v}, 2, 5), MagicEdit::move({scene.s}, 2, 5)}, {"move"}},
        {"a gain change under the threshold is replaced whole", {MagicEdit::change(scene.l, "Gain", nudgeGain)}, {"Edit"}},
        {"a new clip is placed bare, then tuned", {MagicEdit::place({added}, std::nullopt)}, {"place", "gain", "fadeIn"}},
        {"a look alone on a clip without a grade", {MagicEdit::look(scene.l, "Warm")}, {"look"}},
        {"a look with another intensity is a grade",
         {MagicEdit::change(scene.l, "Grade it", [id = scene.l, warmer](Project& p) {
             p.clips.editFirst([&](const Clip& c) { return c.id == id; })->grade = warmer;
         })},
         {"Grade"}},
        {"a head trim", {MagicEdit::trimHead({scene.l}, 10, 11)}, {"trimHead"}},
        {"a tail trim of the pair", {MagicEdit::trimTail({scene.v, scene.s}, 4, 3)}, {"trimTail"}},
        {"a new title is typed", {MagicEdit::type(scene.t, "Bye")}, {"type"}},
        {"removals, the sequence, motions, placements, then tweaks",
         {MagicEdit::gain(scene.l, 0, -3), MagicEdit::place({added}, std::nullopt), MagicEdit::move({scene.l}, 10, 14),
          MagicEdit::change("Size", [](Project& p) { p.width = 1280; }), MagicEdit::remove({scene.t}, false)},
         {"remove", "Sequence", "move", "place", "gain", "gain", "fadeIn"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Project untouched = scene.project;
        const MagicPlan plan = MCPDraft::planShow(scene.project, test.edits);
        EXPECT_EQ(kinds(plan), test.kinds);
        // Kinds alone would miss a wrong time or value; equal projects after replay prove the plan
        // complete. For an empty plan this means the edits cancelled out.
        EXPECT_EQ(replayed(plan), replayed(scene.project, test.edits));
        EXPECT_EQ(scene.project, untouched);
    }
}

TEST(MCPDraftPlanShow, MotionsAndPlacementsCarryTheirGroupsAndEndPoints) {
    const Scene scene;
    // The sound is named first here, and each clip gets from 2 to 5 by its own step before both go
    // from 5 to 8. The plan must merge the three into one move from 2 to 8 with the picture listed
    // first.
    const MagicPlan moved = MCPDraft::planShow(scene.project, {MagicEdit::move({scene.s}, 2, 5), MagicEdit::move({scene.v}, 2, 5),
                                                               MagicEdit::move({scene.v, scene.s}, 5, 8)});
    ASSERT_EQ(moved.tasks.size(), 1u);
    const auto* move = moved.tasks[0].edit.as<MagicEdit::Move>();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->ids, (std::vector<Uuid>{scene.v, scene.s})) << "video row above the sound";
    EXPECT_EQ(move->from, 2);
    EXPECT_EQ(move->to, 8);
    EXPECT_TRUE(move->tracks.empty());

    Clip added = testsupport::clipOn(scene.project.videoTracks[0].id, ClipKind::video, 30, 2, Uuid::random());
    added.gainDB = -6;
    added.fadeIn = 1;
    const MagicPlan placed = MCPDraft::planShow(scene.project, {MagicEdit::place({added}, std::nullopt)});
    ASSERT_EQ(placed.tasks.size(), 3u);
    const auto* place = placed.tasks[0].edit.as<MagicEdit::Place>();
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(place->clips.size(), 1u);
    // The placed clip carries neutral gain and fade; the -6 and the 1 arrive through the two tasks
    // after it, each starting from the bare clip.
    EXPECT_EQ(place->clips[0].gainDB, 0);
    EXPECT_EQ(place->clips[0].fadeIn, 0);
    // The step gave no asset, so the plan has to take it from the clip.
    EXPECT_EQ(place->asset, added.assetID);
    const auto* gain = placed.tasks[1].edit.as<MagicEdit::Gain>();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->from, 0);
    EXPECT_EQ(gain->to, -6);
    EXPECT_EQ(placed.tasks[2].edit.as<MagicEdit::FadeIn>()->to, 1);
}

TEST(MCPDraftPlanShow, TweaksCoverTransitionsBothWays) {
    Clip plain = testsupport::clipOn(Uuid::random(), ClipKind::video, 0, 2);
    // The variants are copies of one clip, sharing its id, so the transition is the only
    // difference to find.
    Clip dissolving = plain;
    dissolving.transitionIn = Transition{TransitionKind::dissolve, 0.5};
    Clip longer = plain;
    longer.transitionIn = Transition{TransitionKind::dissolve, 1};
    struct Case {
        // References, so the clips have to outlive the table of cases.
        const Clip& from;
        const Clip& to;
        std::vector<std::string> kinds;
    };
    // Adding a transition and changing its length from 0.5 to 1 are both transition edits;
    // removing one needs a titled change instead, and equal clips give no edits.
    const std::vector<Case> cases{{plain, dissolving, {"transition"}},
                                  {dissolving, plain, {"No transition"}},
                                  {dissolving, longer, {"transition"}},
                                  {dissolving, dissolving, {}}};
    for (const auto& test : cases) {
        const auto edits = MCPDraft::clipTweaks(test.from, test.to);
        std::vector<std::string> got;
        for (const MagicEdit& edit : edits) got.push_back(kindOf(edit));
        EXPECT_EQ(got, test.kinds);
        EXPECT_EQ(MCPDraft::applyToClip(test.from, edits), test.to);
    }
}

}  // namespace
}  // namespace lumivane
