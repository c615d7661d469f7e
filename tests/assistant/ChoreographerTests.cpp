/*
 * Checks how Choreographer::plan turns the shots of an EditDecision into a MagicPlan: a base
 * project and a list of tasks that lay the shots down roughly and then tidy them into the final
 * cut. The tests look at single tasks through placeOf, editsOf and tasksNaming, and at the end
 * state by running the tasks over the base with replayed. Clip ids differ from plan to plan, so
 * tasks are found by the media or by clip ids read from the plan itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assistant/Choreographer.h"
#include "model/ProjectQueries.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

using testsupport::libraryItem;

// The duration comes before the source here: shotOf(media, 2, 5) is 2 s of the media from its
// second 5.
EditDecision::Shot shotOf(const MediaAsset& asset, double duration, double source = 0) {
    EditDecision::Shot s;
    s.asset = asset;
    s.source = source;
    s.duration = duration;
    return s;
}

Project replayed(const MagicPlan& plan) {
    Project p = plan.base;
    // Runs the edits in list order on a copy of the base. Delays and after lists play no part, so
    // the result is right only if the list order already respects the dependencies.
    for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1.0);
    return p;
}

// Index of the task placing the shot's media (the first place that names the asset).
int placeOf(const MagicPlan& plan, const Uuid& asset) {
    for (std::size_t i = 0; i < plan.tasks.size(); ++i)
        if (const auto* place = plan.tasks[i].edit.as<MagicEdit::Place>(); place && place->asset == asset)
            return static_cast<int>(i);
    return -1;
}

// The pointers lead into the plan's own tasks, so the plan must outlive the vector and stay
// unchanged.
template <class T>
std::vector<const T*> editsOf(const MagicPlan& plan) {
    std::vector<const T*> out;
    for (const MagicTask& task : plan.tasks)
        if (const auto* e = task.edit.as<T>()) out.push_back(e);
    return out;
}

// Tasks of kind T whose first clip id is the given one.
template <class T>
std::vector<int> tasksNaming(const MagicPlan& plan, const Uuid& id) {
    std::vector<int> out;
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        const auto ids = plan.tasks[i].edit.clipIDs();
        if (plan.tasks[i].edit.as<T>() && !ids.empty() && ids.front() == id) out.push_back(static_cast<int>(i));
    }
    return out;
}

TEST(Choreographer, NoShotsGiveNoPlan) { EXPECT_FALSE(Choreographer::plan(Project(), EditDecision{}).has_value()); }

// Three stills of 2, 3 and 1.5 s over a library of two items: the draws worked out by hand.
TEST(Choreographer, ThreeStillsDrawHandlesOrderAndDelaysAsWorkedOut) {
    Project project;
    project.assets = {libraryItem(MediaKind::image, 0, "a"), libraryItem(MediaKind::image, 0, "b")};
    const MediaAsset stills[3] = {libraryItem(MediaKind::image, 0, "s0"), libraryItem(MediaKind::image, 0, "s1"),
                                  libraryItem(MediaKind::image, 0, "s2")};
    EditDecision decision;
    decision.shots = {shotOf(stills[0], 2), shotOf(stills[1], 3), shotOf(stills[2], 1.5)};
    const auto plan = Choreographer::plan(project, decision);
    ASSERT_TRUE(plan);

    // Each still is laid down with spare time, a head before it and a tail after it. Still 2 comes
    // first and takes 0.6333 + 1.5 + 0.6333, about 2.7667 s, which is where still 1 starts. That
    // one takes 0.4333 + 3 + 0.6667 = 4.1 s, so still 0 starts at 6.8667.
    const double heads[3] = {0.3667, 0.4333, 0.6333}, tails[3] = {0.5333, 0.6667, 0.6333};
    const double roughAt[3] = {6.8667, 2.7667, 0};  // order [2, 1, 0]
    const double delays[3] = {0.4197, 0.3169, 0.2111};
    const double lens[3] = {2, 3, 1.5};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int place = placeOf(*plan, stills[i].id);
        ASSERT_GE(place, 0);
        const Clip& clip = plan->tasks[place].edit.as<MagicEdit::Place>()->clips.at(0);
        EXPECT_EQ(plan->tasks[place].edit.as<MagicEdit::Place>()->clips.size(), 1u);
        EXPECT_EQ(clip.kind, ClipKind::image);
        EXPECT_EQ(clip.sourceStart, 0);
        EXPECT_NEAR(clip.start, roughAt[i], 5e-5);
        // The head and the tail are rounded to four places, each off by up to 0.00005, so their
        // sum needs twice the tolerance.
        EXPECT_NEAR(clip.duration, heads[i] + lens[i] + tails[i], 1e-4);
        EXPECT_NEAR(plan->tasks[place].delay, delays[i], 5e-5);
        const auto blades = tasksNaming<MagicEdit::Blade>(*plan, clip.id);
        const auto trims = tasksNaming<MagicEdit::TrimHead>(*plan, clip.id);
        // A head goes in one of two ways: still 1 is cut with the blade 0.4333 s into the clip,
        // the others have their start trimmed. Exactly one of the two may name a clip.
        if (i == 1) {
            ASSERT_EQ(blades.size(), 1u);
            EXPECT_TRUE(trims.empty());
            EXPECT_NEAR(plan->tasks[blades[0]].edit.as<MagicEdit::Blade>()->at - clip.start, heads[i], 5e-5);
        } else {
            ASSERT_EQ(trims.size(), 1u);
            EXPECT_TRUE(blades.empty());
            const auto* trim = plan->tasks[trims[0]].edit.as<MagicEdit::TrimHead>();
            EXPECT_NEAR(trim->to - trim->from, heads[i], 5e-5);
        }
    }
    // The places come in rough order, each after nothing.
    EXPECT_LT(placeOf(*plan, stills[2].id), placeOf(*plan, stills[1].id));
    EXPECT_LT(placeOf(*plan, stills[1].id), placeOf(*plan, stills[0].id));

    const Project done = replayed(*plan);
    std::vector<std::pair<double, double>> finalClips;
    for (const Clip& c : done.clips) {
        EXPECT_EQ(c.trackID, plan->base.videoTracks[0].id);
        finalClips.push_back({c.start, c.duration});
    }
    std::sort(finalClips.begin(), finalClips.end());
    ASSERT_EQ(finalClips.size(), 3u);
    // The starts are the running sum of the lengths, 0, 2 and 2 + 3 = 5: heads, tails and rough
    // order are gone. Three clips in all also means that the piece cut off by the blade was
    // removed.
    const double finalStarts[3] = {0, 2, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(finalClips[i].first, finalStarts[i], 1e-9);
        EXPECT_NEAR(finalClips[i].second, lens[i], 1e-9);
    }
    // Each task waits for tasks earlier in the list, so there can be no cycle and replayed may
    // apply them from front to back.
    for (std::size_t i = 0; i < plan->tasks.size(); ++i)
        for (int a : plan->tasks[i].after) EXPECT_LT(a, static_cast<int>(i));
    // The last cut fades out.
    const Clip* last = nullptr;
    for (const Clip& c : done.clips) if (!last || c.start > last->start) last = &c;
    EXPECT_DOUBLE_EQ(last->fadeOut, 0.6);
}

TEST(Choreographer, TheBaseHasFreshUnlockedTracksAndNoClipsOrInOut) {
    for (bool music : {false, true}) {
        SCOPED_TRACE(music);
        Project project;
        // The project offers one locked video track and no audio tracks, so the plan has to unlock
        // its copy and fill up to two of each, plus a third audio track when there is music.
        project.videoTracks = {project.videoTracks[0]};
        project.videoTracks.edit(0).locked = true;
        project.audioTracks = {};
        const MediaAsset still = libraryItem(MediaKind::image, 0, "s");
        project.clips.push_back(makeClip(ClipKind::solid, project.videoTracks[0].id, 0, 3));
        project.inPoint = 1;
        project.outPoint = 2;
        EditDecision decision;
        decision.shots = {shotOf(still, 2)};
        if (music) decision.music = EditDecision::Music{libraryItem(MediaKind::audio, 60, "song"), 1.5, 3.2, 1.4};
        const auto plan = Choreographer::plan(project, decision);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->base.videoTracks.size(), 2u);
        EXPECT_EQ(plan->base.audioTracks.size(), music ? 3u : 2u);
        for (const Track& t : plan->base.videoTracks) EXPECT_FALSE(t.locked);
        EXPECT_EQ(plan->base.videoTracks[0].id, project.videoTracks[0].id);
        EXPECT_TRUE(plan->base.clips.empty());
        EXPECT_FALSE(plan->base.inPoint || plan->base.outPoint);
        if (music) {
            // The music comes first in the task list, and the checks below count on its fade at
            // index 2 and its gain at index 3.
            const auto* place = plan->tasks[0].edit.as<MagicEdit::Place>();
            ASSERT_TRUE(place);
            EXPECT_EQ(place->clips[0].trackID, plan->base.audioTracks[2].id);
            EXPECT_DOUBLE_EQ(place->clips[0].sourceStart, 1.5);
            // Durations are rounded to whole frames: 3.2 s is 96 frames. The 1.4 s fade asked for
            // comes out as a third of the music's length, about 1.067 s.
            EXPECT_DOUBLE_EQ(place->clips[0].duration, std::round(3.2 * 30) / 30);
            EXPECT_DOUBLE_EQ(plan->tasks[2].edit.as<MagicEdit::FadeOut>()->to, 3.2 / 3);
            EXPECT_DOUBLE_EQ(plan->tasks[3].edit.as<MagicEdit::Gain>()->to, -2);
        }
    }
}

TEST(Choreographer, TitleLastsATenthOfTheCutWithinTwoToThreeSeconds) {
    struct Case { double total; bool atEnd; double length, start; };
    // The 10 s cut gets the shortest title, 2 s, and the 40 s cut the longest, 3 s; between them
    // 20 s gives 2.4 s, which is 0.12 of the cut. At the end the title starts at 10 - 2 = 8 s.
    for (const Case c : {Case{10, false, 2, 0}, Case{20, false, 2.4, 0}, Case{40, false, 3, 0}, Case{10, true, 2, 8}}) {
        SCOPED_TRACE(c.total);
        EditDecision decision;
        decision.shots = {shotOf(libraryItem(MediaKind::image, 0, "a"), c.total / 2),
                          shotOf(libraryItem(MediaKind::image, 0, "b"), c.total / 2)};
        decision.title = "Summer";
        decision.titleAtEnd = c.atEnd;
        const auto plan = Choreographer::plan(Project(), decision);
        ASSERT_TRUE(plan);
        const auto places = editsOf<MagicEdit::Place>(*plan);
        const auto title = std::find_if(places.begin(), places.end(), [](auto* p) { return p->clips[0].kind == ClipKind::text; });
        ASSERT_NE(title, places.end());
        EXPECT_NEAR((*title)->clips[0].duration, std::round(c.length * 30) / 30, 1e-9);
        EXPECT_NEAR((*title)->clips[0].start, c.start, 1e-9);
        EXPECT_EQ((*title)->clips[0].text.size, 130);
        ASSERT_EQ(editsOf<MagicEdit::Type>(*plan).size(), 1u);
        EXPECT_EQ(editsOf<MagicEdit::Type>(*plan)[0]->text, "Summer");
    }
}

TEST(Choreographer, HandlesSoundAndGradesFollowTheShots) {
    // Four videos with sound: shot 1 starts 0.2 s into its media (a head of exactly 0.2 s), shot 2 has a
    // handle of a hundredth of a second at both ends (under half a frame), shot 0 is lowered by 16 dB.
    std::vector<MediaAsset> media;
    for (int i = 0; i < 4; ++i) media.push_back(libraryItem(MediaKind::video, 30, "v" + std::to_string(i)));
    media[2].endSecond = 0.01 + 2 + 0.01;
    EditDecision decision;
    decision.shots = {shotOf(media[0], 2, 5), shotOf(media[1], 2, 0.2), shotOf(media[2], 2, 0.01), shotOf(media[3], 2, 5)};
    decision.shots[0].gainDB = -16;
    // These two exposures sit at the limit for a grade: -0.2 still gets one, -0.19 doesn't.
    decision.shots[1].exposure = -0.2;
    decision.shots[2].exposure = -0.19;
    const auto plan = Choreographer::plan(Project(), decision);
    ASSERT_TRUE(plan);
    const Project done = replayed(*plan);

    std::vector<Uuid> picture(4), sound(4);
    for (int i = 0; i < 4; ++i) {
        const auto* place = plan->tasks[placeOf(*plan, media[i].id)].edit.as<MagicEdit::Place>();
        ASSERT_EQ(place->clips.size(), 2u);
        // Picture and sound are placed as two clips with one shared link, picture first; that
        // order is what makes the indexes 0 and 1 below right.
        EXPECT_EQ(place->clips[0].linkID, place->clips[1].linkID);
        EXPECT_TRUE(place->clips[0].linkID.has_value());
        picture[i] = place->clips[0].id;
        sound[i] = place->clips[1].id;
    }
    // Shot 1: a trim of 0.2 s rather than the blade.
    EXPECT_TRUE(tasksNaming<MagicEdit::Blade>(*plan, picture[1]).empty());
    ASSERT_EQ(tasksNaming<MagicEdit::TrimHead>(*plan, picture[1]).size(), 1u);
    // Shot 2: no trims at all.
    EXPECT_TRUE(tasksNaming<MagicEdit::TrimHead>(*plan, picture[2]).empty());
    EXPECT_TRUE(tasksNaming<MagicEdit::TrimTail>(*plan, picture[2]).empty());

    // Final clips: picture on V1, sound on A1, in shot order.
    std::vector<const Clip*> onV1, onA1;
    for (const Clip& c : done.clips) {
        if (c.trackID == done.videoTracks[0].id) onV1.push_back(&c);
        if (c.trackID == done.audioTracks[0].id) onA1.push_back(&c);
    }
    ASSERT_EQ(onV1.size(), 4u);
    ASSERT_EQ(onA1.size(), 4u);
    auto byStart = [](const Clip* a, const Clip* b) { return a->start < b->start; };
    std::sort(onV1.begin(), onV1.end(), byStart);
    std::sort(onA1.begin(), onA1.end(), byStart);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(onV1[i]->start, 2.0 * i, 1e-9);
        EXPECT_NEAR(onV1[i]->duration, 2, 1e-9);
        // The head laid down before the shot must be gone from the source as well: shot 1 ends up
        // reading from 0.2 s, not from 0.
        EXPECT_NEAR(onV1[i]->sourceStart, decision.shots[i].source, 1e-9);
        EXPECT_EQ(onV1[i]->linkID, onA1[i]->linkID);
    }
    EXPECT_DOUBLE_EQ(onA1[0]->gainDB, -16);
    EXPECT_DOUBLE_EQ(onA1[3]->gainDB, 0);
    EXPECT_DOUBLE_EQ(onA1[2]->fadeIn, 0.2);
    EXPECT_DOUBLE_EQ(onA1[3]->fadeOut, 0.25);
    EXPECT_EQ(editsOf<MagicEdit::Gain>(*plan).size(), 1u);
    ASSERT_TRUE(onV1[1]->grade.has_value());
    EXPECT_FALSE(onV1[2]->grade.has_value());
    EXPECT_EQ(editsOf<MagicEdit::Grade>(*plan).size(), 1u);
}

TEST(Choreographer, SameSizesDrawTheSameNumbers) {
    // Each call makes new media with the same lengths, 1 to 2.2 s in steps of 0.3, so equal plans
    // show that the draws don't depend on the ids.
    auto decisionOf = [] {
        EditDecision d;
        for (int i = 0; i < 5; ++i) d.shots.push_back(shotOf(libraryItem(MediaKind::image, 0, "s"), 1 + 0.3 * i));
        return d;
    };
    const auto a = Choreographer::plan(Project(), decisionOf());
    const auto b = Choreographer::plan(Project(), decisionOf());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->tasks.size(), b->tasks.size());
    for (std::size_t i = 0; i < a->tasks.size(); ++i) {
        EXPECT_EQ(a->tasks[i].delay, b->tasks[i].delay);
        EXPECT_EQ(a->tasks[i].after, b->tasks[i].after);
        // The kinds of edit are compared by their variant index, since the edits themselves hold
        // ids that differ between the plans.
        EXPECT_EQ(a->tasks[i].edit.value().index(), b->tasks[i].edit.value().index());
    }
    EXPECT_NE(a->tasks[0].edit.clipIDs(), b->tasks[0].edit.clipIDs());
}

}  // namespace
}  // namespace lumivane
