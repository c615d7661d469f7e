#include <gtest/gtest.h>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(LocalPointedTest, CountsAndJoinsItsSentences) {
    EXPECT_EQ(LocalPointed::countPhrase(0, "clip"), "0 clips");
    EXPECT_EQ(LocalPointed::countPhrase(1, "clip"), "1 clip");
    EXPECT_EQ(LocalPointed::countPhrase(3, "selected clip"), "3 selected clips");
    EXPECT_EQ(LocalPointed::joinedSentences({"took out 2 clips"}), "Took out 2 clips.");
    EXPECT_EQ(LocalPointed::joinedSentences({"set 1.0s to 2.0s to 50% speed", "gave 1.0s to 2.0s the Mono look"}),
              "Set 1.0s to 2.0s to 50% speed and gave 1.0s to 2.0s the Mono look.");
}

// Three shots on V1 with their sound on A1 (A 0–4, B 4–8, C 8–12), a marker "Intro" at 2 s.
struct Edit {
    TimelineSketch s;
    Uuid a = s.linked(s.video("A", 30, true), 0, 4);
    Uuid b = s.linked(s.video("B", 30, true), 4, 4);
    Uuid c = s.linked(s.video("C", 30, true), 8, 4);
    Uuid dog = s.video("Dog", 30);
    Edit() { s.marker(2, "Intro"); }
};

// Which branch takes a request, in the planner's fixed order.
TEST(LocalPointedTest, TriesMoveAndAddFirstThenSelectionRangeAndPlayhead) {
    Edit e;
    LocalRecipe dog;
    dog.shown = {e.dog};
    dog.asked = "dog";
    struct Case {
        const char* request;
        LocalRecipe recipe;
        MagicPointers pointers;
        const char* reply;
    };
    const Case cases[] = {
        {"make it pop", {}, {6, {e.b}, TimeRange{1, 2}}, "(none)"},
        // Selection words count only with a selection; @marker is never a mention.
        {"remove this clip", {}, {6, {}, std::nullopt}, "(none)"},
        {"remove @Intro", {}, {6, {e.b}, std::nullopt}, "(none)"},
        {"remove this clip", {}, {6, {e.b}, std::nullopt}, "Took out the 1 selected clip and closed the gap."},
        {"remove @selected",
         {},
         {6, {}, std::nullopt},
         "Nothing was selected. Select clips on the timeline first, then ask again."},
        // "cut" is no removal word, and the selection comes before the playhead.
        {"cut @selected at @playhead", {}, {6, {e.b}, std::nullopt}, LocalPointed::selectionCapability},
        {"remove the range", {}, {6, {}, TimeRange{1, 2}}, "Took out 1.0s to 2.0s and closed the gap."},
        {"what about the range", {}, {6, {}, TimeRange{1, 2}}, LocalPointed::rangeCapability},
        {"the playhead", {}, {6, {}, std::nullopt}, LocalPointed::playheadCapability},
        {"split here at @playhead", {}, {6, {}, std::nullopt}, "Split 2 clips at 6.0s."},
        // A move is tried before anything else, although @clip mentions aim at the selection too.
        {"swap @clip:A and @clip:C", {}, {6, {e.b}, std::nullopt}, "Swapped A and C."},
        {"add the dog at the playhead",
         dog,
         {6, {e.b}, std::nullopt},
         "Added a 3-second clip of the dog from Dog at the playhead."},
        {"add the dog", dog, {6, {}, std::nullopt}, "Added a 3-second clip of the dog from Dog at the end."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(said(pointed(e.s.project, c.request, c.recipe, c.pointers)), c.reply) << c.request;
}

TEST(LocalPointedTest, AddsAtThePlayheadWhenTheEditHasNoPicture) {
    TimelineSketch s;
    const Uuid dog = s.video("Dog", 30);
    s.clip(s.sound("Song", 60), s.a(1), 0, 20);
    LocalRecipe recipe;
    recipe.shown = {dog};
    const auto outcome = pointed(s.project, "add the dog", recipe, {5, {}, std::nullopt});
    EXPECT_EQ(said(outcome), "Added a 3-second clip of Dog at the playhead.");
    EXPECT_EQ(trackRow(result(s.project, outcome), s.v(1)), "Dog 5+3");

    // Without a clip the reply names no place; without a video track there is nowhere to add it.
    TimelineSketch empty;
    const Uuid cat = empty.video("Cat", 30);
    recipe.shown = {cat};
    EXPECT_EQ(said(pointed(empty.project, "add a cat", recipe, {1, {}, std::nullopt})),
              "Added a 3-second clip of Cat.");
    empty.project.videoTracks.assign({});
    EXPECT_EQ(said(pointed(empty.project, "add a cat", recipe, {1, {}, std::nullopt})), "(none)");
}

// The same inputs and the same run of ids give the same reply, cards, clips and result.
TEST(LocalPointedTest, PlansTheSameWayTwice) {
    Edit e;
    e.s.lock(e.s.v(2));
    LocalRecipe dog;
    dog.shown = {e.dog};
    const std::pair<const char*, LocalRecipe> requests[] = {
        {"end it at @playhead", {}},
        {"start here at the playhead", {}},
        {"split at @playhead", {}},
        {"remove between 0:01 and 0:06", {}},
        {"just the range", {}},
        {"slow the range", withSpeed(0.5)},
        {"add the dog at the playhead", dog},
        {"swap @clip:A and @clip:C", {}},
        {"@selected", withSpeed(2)},
    };
    for (const auto& [request, recipe] : requests) {
        const MagicPointers pointers{6, {e.b}, TimeRange{1, 7}};
        const auto first = pointed(e.s.project, request, recipe, pointers);
        const auto second = pointed(e.s.project, request, recipe, pointers);
        ASSERT_TRUE(first && first->plan && second && second->plan) << request;
        EXPECT_EQ(first->said, second->said);
        EXPECT_EQ(cardsOf(first), cardsOf(second)) << request;
        ASSERT_EQ(first->plan->tasks.size(), second->plan->tasks.size()) << request;
        for (std::size_t i = 0; i < first->plan->tasks.size(); ++i)
            EXPECT_EQ(first->plan->tasks[i].edit.clipIDs(), second->plan->tasks[i].edit.clipIDs()) << request;
        EXPECT_EQ(applied(*first->plan), applied(*second->plan)) << request;
        // The show applies a step again on every frame: the same ids come out each time.
        EXPECT_EQ(applied(*first->plan), applied(*first->plan)) << request;
    }
}

}  // namespace
}  // namespace lumivane
