/*
 * Checks LocalRecipe as a plain value: what counts as asking for something, how its settings are
 * summed up in words, how names turn into enum cases, and what makes two recipes differ. The tests
 * start from a default recipe and set just the fields they are about, so an answer can be traced
 * to those fields.
 */
#include <gtest/gtest.h>

#include "assistant/LocalRecipe.h"

namespace lumivane {
namespace {

TEST(LocalRecipeTest, AFreshRecipeIsTheSharedUnchangedOneAndAsksNothing) {
    const LocalRecipe fresh;
    EXPECT_EQ(fresh, LocalRecipe::unchanged());
    // Comparing addresses shows that both calls return the same object, not equal copies.
    EXPECT_EQ(&LocalRecipe::unchanged(), &LocalRecipe::unchanged());
    EXPECT_EQ(fresh.summary(), "");
    EXPECT_TRUE(fresh.asksNothing());
    EXPECT_FALSE(fresh.levelsOnly());
    EXPECT_FALSE(fresh.picksMedia());
}

TEST(LocalRecipeTest, OnlyTheSettingsTheEditRunUsesCountAsAsking) {
    LocalRecipe everyClip;
    everyClip.every = true;
    EXPECT_TRUE(everyClip.asksNothing());

    // None of these fields makes the recipe count as asking, yet together they do make picksMedia
    // true. The two questions are independent, so a caller can't infer one from the other.
    LocalRecipe others;
    others.cannotDo = "fireworks";
    others.asked = "dog";
    others.onlyAsked = true;
    others.askedJudgement = true;
    others.titleAtEnd = true;
    others.clearRest = true;
    EXPECT_TRUE(others.asksNothing());
    EXPECT_TRUE(others.picksMedia());

    LocalRecipe whole;
    whole.wholeLibrary = true;
    EXPECT_FALSE(whole.asksNothing());
    LocalRecipe titled;
    titled.title = "";
    EXPECT_FALSE(titled.asksNothing());
    LocalRecipe counted;
    counted.shots = 5;
    EXPECT_FALSE(counted.asksNothing());
}

TEST(LocalRecipeTest, LevellingWithALookIsLevelsOnlyButNotWithALength) {
    LocalRecipe recipe;
    recipe.levelAudio = true;
    recipe.look = "Mono";
    EXPECT_TRUE(recipe.levelsOnly());
    // Setting a length takes the recipe beyond levelling, though levelAudio and look are
    // unchanged.
    recipe.seconds = 30;
    EXPECT_FALSE(recipe.levelsOnly());
}

TEST(LocalRecipeTest, SummaryNamesEachSettingInItsOrder) {
    // Random ids will do because the summary takes its words from mediaNames; the ids just say
    // whether media are kept or taken out.
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    struct Case {
        const char* what;
        LocalRecipe recipe;
        std::string summary;
    };
    std::vector<Case> cases;
    {
        LocalRecipe r;
        r.keepOnly = {a, b};
        r.mediaNames = {"a.mov", "b.mov"};
        cases.push_back({"keep only", r, "only a.mov, b.mov"});
    }
    {
        LocalRecipe r;
        r.takeOut = {a, b};
        r.mediaNames = {"a.mov", "b.mov"};
        cases.push_back({"take out", r, "a.mov, b.mov out"});
    }
    {
        LocalRecipe r;
        // The look "none" is a setting of its own, worded "no look", and differs from leaving look
        // unset, which adds nothing to the summary.
        r.look = "none";
        cases.push_back({"looks off", r, "no look"});
    }
    {
        LocalRecipe r;
        // Rounding would give 30s; the fraction is dropped.
        r.seconds = 29.9;
        cases.push_back({"length truncated", r, "29s"});
    }
    {
        LocalRecipe r;
        r.speed = 0.5;
        cases.push_back({"speed", r, "speed \u00D70.5"});
    }
    {
        LocalRecipe r;
        // The plus sign marks the count as a minimum.
        r.shots = 12;
        cases.push_back({"shots", r, "12+ shots"});
    }
    {
        LocalRecipe r;
        r.seconds = 42.7;
        r.pace = LocalRecipe::Pace::fast;
        r.look = "Warm film";
        r.music = LocalRecipe::Music::off;
        r.frame = LocalRecipe::Frame::square;
        r.speed = 2;
        r.shots = 3;
        r.soundEffects = true;
        r.levelAudio = true;
        r.keepOnly = {a};
        r.mediaNames = {"Beach"};
        cases.push_back({"everything", r,
                         "42s, fast, Warm film, no music, square, speed \u00D72, 3+ shots, sound effects, "
                         "audio levelled, only Beach"});
    }
    {
        LocalRecipe r;
        // Music is set before pace here, but the summary puts pace first: its order is fixed and
        // doesn't follow the assignments.
        r.music = LocalRecipe::Music::add;
        r.pace = LocalRecipe::Pace::calm;
        cases.push_back({"music added", r, "calm, music added"});
    }
    for (const Case& c : cases) EXPECT_EQ(c.recipe.summary(), c.summary) << c.what;
}

TEST(LocalRecipeTest, CasesReadOnlyFromTheirOwnNames) {
    // Names must match exactly: neither a synonym such as "portrait" nor a capital letter is
    // accepted.
    EXPECT_EQ(frameNamed("portrait"), std::nullopt);
    EXPECT_EQ(frameNamed("vertical"), LocalRecipe::Frame::vertical);
    EXPECT_EQ(frameNamed("Vertical"), std::nullopt);
    EXPECT_EQ(paceNamed("calm"), LocalRecipe::Pace::calm);
    EXPECT_EQ(paceNamed(""), std::nullopt);
    EXPECT_EQ(musicNamed("add"), LocalRecipe::Music::add);
    EXPECT_EQ(musicNamed("on"), std::nullopt);
    EXPECT_EQ(frameName(LocalRecipe::Frame::horizontal), "horizontal");
    EXPECT_EQ(musicName(LocalRecipe::Music::off), "off");
}

TEST(LocalRecipeTest, EqualityLooksAtEveryField) {
    LocalRecipe a;
    LocalRecipe b;
    b.levelSilent = {"x"};
    EXPECT_NE(a, b);
    // Copying a back into b undoes the previous change, so each comparison sees a difference in
    // one field.
    b = a;
    b.moments[Uuid::random()] = {1.0};
    EXPECT_NE(a, b);
    b = a;
    // A length of 0 is not the same as no length, so an unset length must stay distinct from zero.
    b.seconds = 0;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace lumivane
