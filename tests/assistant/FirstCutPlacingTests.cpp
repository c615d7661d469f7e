// The first cut's shots: order of the sources, lengths for pace, count and music, the placement passes,
// exposure, lengthening and trimming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FirstCutTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Pace = LocalRecipe::Pace;

TEST(FirstCutPlacing, NominalLengthsFollowTheRhythms) {
    struct Case {
        const char* what;
        std::optional<double> beat;
        int longBeats, shortBeats;
        std::optional<double> perShot;
        double pace;
        std::vector<double> expected;  // shots 0 to 6
    };
    const std::vector<Case> cases = {
        {"free, fast, no music", std::nullopt, 4, 2, std::nullopt, 0.55, {1.32, 0.99, 1.155, 1.54, 0.935, 1.21, 1.32}},
        {"free, calm, no music", std::nullopt, 4, 2, std::nullopt, 1.7, {4.08, 3.06, 3.57, 4.76, 2.89, 3.74, 4.08}},
        {"5 shots in 10 s", std::nullopt, 4, 2, 2.0, 1.0, {2.16, 1.88, 2.0, 2.12, 1.84, 2.0, 2.16}},
        {"120 bpm, long 4, short 2", 0.5, 4, 2, std::nullopt, 1.0, {2, 1, 1, 2, 2, 1, 2}},
        {"a beat wins over a per-shot length", 0.5, 3, 3, 2.0, 1.0, {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5}},
    };
    for (const auto& c : cases)
        for (std::size_t n = 0; n < c.expected.size(); ++n)
            EXPECT_NEAR(AutoPlanner::nominalShotLength(n, c.beat, AutoPlanner::longShortPattern, c.longBeats, c.shortBeats,
                                                       c.perShot, c.pace),
                        c.expected[n], 1e-12)
                << c.what << ", shot " << n;
}

TEST(FirstCutPlacing, SourcesGoInShootingOrderThenLibraryOrder) {
    const auto sourceDated = [](const std::string& name, std::optional<double> created) {
        AutoPlanner::Source s;
        s.asset = libraryItem(MediaKind::video, 5, name);
        s.analysis.created = created;
        return s;
    };
    const auto ordered = AutoPlanner::sourceOrder({sourceDated("a", std::nullopt), sourceDated("b", 300), sourceDated("c", 100),
                                                   sourceDated("d", std::nullopt), sourceDated("e", 100), sourceDated("f", NAN)});
    std::string names;
    for (const auto& s : ordered) names += s.asset.name;
    EXPECT_EQ(names, "cebadf") << "equal dates keep library order; a date that is not a number counts as none";
}

// Twelve stills a day apart, listed newest first; the fourth shot is the dullest and refused.
Library twelveStills() {
    Library library;
    for (int k = 11; k >= 0; --k) {
        auto s = sampleAt(0, 0.45, 20.0 + 10 * k, 0.3 + 0.05 * k);
        if (k == 3) s.luma = 0.95;  // too bright to score: below the 12th percentile of all scores
        library.still(s, 86400.0 * k);
    }
    return library;
}

TEST(FirstCutPlacing, FreeFastCutOfStillsTakesEachOnceAtThePaceRhythm) {
    LocalRecipe recipe;
    recipe.pace = Pace::fast;
    const auto decision = firstCut(twelveStills(), recipe);
    ASSERT_TRUE(decision);
    // Half the usable footage is below 12 s, so the cut aims for 12 s and stops once it gets there.
    expectDurations(*decision, {1.32, 0.99, 1.155, 1.54, 0.935, 1.21, 1.32, 0.99, 1.155, 1.54}, "fast");
    const std::vector<std::string> expectedOrder = {"photo11", "photo10", "photo9", "photo7", "photo6",
                                                    "photo5",  "photo4",  "photo3", "photo2", "photo1"};
    for (std::size_t i = 0; i < decision->shots.size(); ++i) {
        const auto& shot = decision->shots[i];
        EXPECT_EQ(shot.asset.name, expectedOrder[i]) << "shooting order, the dull one left out";
        EXPECT_EQ(shot.source, 0);
        EXPECT_EQ(shot.dissolve, i == 4 || i == 8) << i;
        EXPECT_EQ(shot.gainDB, 0);
    }
    EXPECT_FALSE(decision->music);
    EXPECT_FALSE(decision->bpm);
}

TEST(FirstCutPlacing, FreeCutToMusicAlternatesLongAndShortBeats) {
    const MusicAnalysis tune = song(120, 120);
    struct Case {
        Pace pace;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {Pace::unchanged, {2, 1, 1, 2, 2, 1, 2, 1}},  // 4 beats and 2: L S S L L S …, 24 beats in all
        {Pace::calm, {4, 2, 2, 4}},                   // 8 beats and 4 (4 beats, 2 s, are too short)
    };
    for (const auto& c : cases) {
        LocalRecipe recipe;
        recipe.pace = c.pace;
        const auto decision = firstCut(twelveStills(), recipe, withSong(tune));
        ASSERT_TRUE(decision);
        expectDurations(*decision, c.expected, "pace " + std::string(paceName(c.pace)));
        expectOnTheBeats(*decision, tune, "pace " + std::string(paceName(c.pace)));
    }
}

TEST(FirstCutPlacing, AShotThatFindsNoRoomIsTriedShorter) {
    Library library;
    library.video(1.9);
    const auto plain = firstCut(library, LocalRecipe{});
    ASSERT_TRUE(plain);
    expectDurations(*plain, {1.6}, "2.4 s don't fit in 1.9 s; 1.6 s do");

    // To music the long first shot (4 beats) is tried again as a short one (2 beats), which then grows by
    // the one beat the clip has room for.
    const MusicAnalysis tune = song(120, 60);
    const auto music = firstCut(library, LocalRecipe{}, withSong(tune));
    ASSERT_TRUE(music);
    expectDurations(*music, {1.5}, "2 beats and 1");
    expectOnTheBeats(*music, tune, "short retry");
}

TEST(FirstCutPlacing, ShotCountWithALengthReachesItExactly) {
    Library library;
    for (int k = 0; k < 7; ++k) library.video(8, 1000.0 * k);
    LocalRecipe recipe;
    recipe.shots = 5;
    recipe.seconds = 10;
    const auto decision = firstCut(library, recipe);
    ASSERT_TRUE(decision);
    expectDurations(*decision, {2.16, 1.88, 2.0, 2.12, 1.84}, "5 shots in 10 s");
    EXPECT_EQ(lengthOf(*decision), 10) << "placing stops at the length, and nothing is lengthened";
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(decision->shots[i].asset.id, library.media[i].first.id);
}

TEST(FirstCutPlacing, EveryClipGetsItsShotPastTheLength) {
    Library library;
    for (int k = 0; k < 30; ++k) library.video(3, 10.0 * k);
    LocalRecipe recipe;
    recipe.every = true;
    recipe.seconds = 3;

    const auto plain = firstCut(library, recipe);
    ASSERT_TRUE(plain);
    // 3 s ÷ 30 is raised to 0.2 s a shot, in the length rhythm; the last (0.2 s) is too short to trim.
    std::vector<double> rhythm;
    for (std::size_t i = 0; i < 30; ++i) rhythm.push_back(0.2 * AutoPlanner::lengthRhythm[i % 6]);
    expectDurations(*plain, rhythm, "every clip, 3 s asked");
    EXPECT_EQ(plain->shots.back().duration, 0.2);
    EXPECT_NEAR(lengthOf(*plain), 6, 1e-9);

    // With a song the beat (0.5 s) is longer than a shot: it is halved, every shot lasts one half beat,
    // and no dissolve falls on the half-beat grid.
    const MusicAnalysis tune = song(120, 120);
    const auto music = firstCut(library, recipe, withSong(tune));
    ASSERT_TRUE(music);
    expectDurations(*music, std::vector<double>(30, 0.25), "every clip to music");
    expectOnTheBeats(*music, tune, "every clip to music");
    EXPECT_TRUE(std::none_of(music->shots.begin(), music->shots.end(), [](const auto& s) { return s.dissolve; }));
}

TEST(FirstCutPlacing, OneLongClipGivesShotsFourSecondsApart) {
    Library library;
    library.video(60);
    LocalRecipe recipe;
    recipe.seconds = 10;
    const auto decision = firstCut(library, recipe);
    ASSERT_TRUE(decision);
    expectDurations(*decision, {2.4, 1.8, 2.1, 2.8, 1.7}, "one pass each, 10.8 s");
    const auto& shots = decision->shots;
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(shots[i].source >= shots[j].source + shots[j].duration + 4 ||
                        shots[i].source + shots[i].duration + 4 <= shots[j].source)
                << "shots " << j << " and " << i;
}

TEST(FirstCutPlacing, LengtheningKeepsShotsOfOneClipApart) {
    Library library;
    library.video(20);
    LocalRecipe recipe;
    recipe.seconds = 18;  // more than the shots 4 s apart can reach without running into each other
    const auto decision = firstCut(library, recipe);
    ASSERT_TRUE(decision);
    auto shots = decision->shots;
    ASSERT_GE(shots.size(), 2u);
    EXPECT_LE(lengthOf(*decision), 18.05);
    EXPECT_GT(lengthOf(*decision), 2.4 + 1.8 + 0.25) << "was lengthened";
    std::sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_GE(shots[i].source, shots[i - 1].source + shots[i - 1].duration + 0.1 - 1e-9) << i;
    EXPECT_LE(shots.back().source + shots.back().duration, 19.95 + 1e-9);
}

TEST(FirstCutPlacing, FirstPassKeepsTheLowerBarPastEighteenSeconds) {
    // Thirty stills, one a day: twenty-one sharp ones, eight dull ones at the end, and on day 5 one in
    // between (sharper than the 12th percentile, duller than the 30th). The calm cut has 18.4 s after five
    // shots, still in its first pass: the middling still is taken.
    Library library;
    const std::vector<double> dull = {20, 25, 30, 35, 40, 50, 55, 60};
    for (int day = 0; day < 30; ++day) {
        double sharpness = 200 + day;
        if (day == 5) sharpness = 45;
        if (day >= 22) sharpness = dull[static_cast<std::size_t>(day - 22)];
        library.still(sampleAt(0, 0.45, sharpness), 86400.0 * day);
    }
    LocalRecipe recipe;
    recipe.pace = Pace::calm;
    const auto decision = firstCut(library, recipe);
    ASSERT_TRUE(decision);
    ASSERT_GT(decision->shots.size(), 6u);
    EXPECT_EQ(decision->shots[5].asset.id, library.media[5].first.id);
    EXPECT_NEAR(lengthOf(*decision) - decision->shots.back().duration, 26.18, 1e-9) << "aims at 27.5 s";
}

TEST(FirstCutPlacing, ShortFirstAndLongSecondSourceStopAfterOnePassAndGrow) {
    Library library;
    library.video(5, 100);
    // The long clip's best footage comes first, leaving it room to grow.
    library.video(20, footage(20, 200, [](ClipAnalysis::Sample& s, std::size_t) {
                      if (s.time < 2.5) s.sharpness = 500;
                  }));
    const auto decision = firstCut(library, LocalRecipe{});
    ASSERT_TRUE(decision);
    ASSERT_EQ(decision->shots.size(), 2u) << "pass 1 passes over the long clip, its last shot being from it";
    EXPECT_EQ(decision->shots[0].asset.id, library.media[0].first.id);
    EXPECT_EQ(decision->shots[1].asset.id, library.media[1].first.id);
    const double grownA = (decision->shots[0].duration - 2.4) / 0.25, grownB = (decision->shots[1].duration - 1.8) / 0.25;
    EXPECT_NEAR(grownA, std::round(grownA), 1e-9) << "lengthened in 0.25 s steps";
    EXPECT_NEAR(grownB, std::round(grownB), 1e-9);
    EXPECT_GT(grownB, 0);
    EXPECT_LE(decision->shots[0].source + decision->shots[0].duration, 4.95 + 1e-9) << "inside its footage";
    // The target is 12 s (half the usable footage is less); the long clip has room, so only the limit stops it.
    EXPECT_LE(lengthOf(*decision), 12.05);
    EXPECT_GT(lengthOf(*decision), 12.05 - 0.25);
}

TEST(FirstCutPlacing, ShortMusicCapsTheLength) {
    Library library;
    library.video(60);
    LocalRecipe recipe;
    recipe.seconds = 30;
    // Analysed for 10 s (its beats run on in the list): the cut aims at 8 s, not 30, nor 10.
    MusicAnalysis tune = song(120, 40);
    tune.duration = 10;
    const auto decision = firstCut(library, recipe, withSong(tune));
    ASSERT_TRUE(decision);
    expectDurations(*decision, {2, 1, 1, 2, 2}, "aims at 10 − 2 = 8 s, not 30");
    expectOnTheBeats(*decision, tune, "10 s song");
}

TEST(FirstCutPlacing, NothingUsableGivesNoCut) {
    Library empty;
    EXPECT_FALSE(firstCut(empty, LocalRecipe{}));
    Library unanalysed;
    unanalysed.video(10, ClipAnalysis{10, std::nullopt, {}});
    unanalysed.media.emplace_back(libraryItem(MediaKind::image, 0, "photo"), ClipAnalysis{});
    EXPECT_FALSE(firstCut(unanalysed, LocalRecipe{}));

    Library library;
    library.video(10);
    LocalRecipe zero;
    zero.seconds = 0;
    EXPECT_FALSE(firstCut(library, zero)) << "a length of 0";
    MusicAnalysis shortSong = song(120, 4, 0.5);
    EXPECT_FALSE(firstCut(library, LocalRecipe{}, withSong(shortSong))) << "music of 2 s or less";
}

TEST(FirstCutPlacing, ExposureBringsFootageTowardMidGrey) {
    struct Case {
        double luma;
        double exposure;
    };
    const std::vector<Case> cases = {{0.05, 0.5}, {0.01, 0.5}, {1.0, -0.5}, {0.45, 0}, {0.3, 0.3}, {0.6, -0.2}};
    Library library;
    for (const auto& c : cases) library.still(sampleAt(0, c.luma));
    LocalRecipe recipe;
    recipe.every = true;  // every still gets its shot, however it scores
    const auto decision = firstCut(library, recipe);
    ASSERT_TRUE(decision);
    ASSERT_EQ(decision->shots.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_DOUBLE_EQ(decision->shots[i].exposure, cases[i].exposure) << "luma " << cases[i].luma;

    // Dark footage whose only sample lies past the shot's end (inside its window's 0.08 s of slack):
    // nothing was measured under the shot.
    Library sparse;
    ClipAnalysis analysis{4, std::nullopt, {sampleAt(2.5, 0.05), sampleAt(3.9, 0.05)}};
    analysis.samples[1].utility = true;
    sparse.video(4, analysis);
    LocalRecipe two;
    two.seconds = 2;
    const auto unmeasured = firstCut(sparse, two);
    ASSERT_TRUE(unmeasured);
    ASSERT_EQ(unmeasured->shots.size(), 1u);
    EXPECT_NEAR(unmeasured->shots[0].source, 0.05, 1e-12);
    EXPECT_EQ(unmeasured->shots[0].exposure, 0);
}

TEST(FirstCutPlacing, BadRequestValuesPlanACutAnyway) {
    Library library;
    for (int k = 0; k < 6; ++k) library.video(6 + k, 50.0 * k);
    const auto plain = firstCut(library, LocalRecipe{});
    ASSERT_TRUE(plain);
    for (double bpm : {0.0, -120.0, double(NAN), double(INFINITY)}) {
        MusicAnalysis tune = song(120, 100);
        tune.bpm = bpm;
        EXPECT_EQ(firstCut(library, LocalRecipe{}, withSong(tune)), plain) << "bpm " << bpm << " is no music";
    }
    for (int shots : {0, -3}) {
        LocalRecipe recipe;
        recipe.shots = shots;
        EXPECT_EQ(firstCut(library, recipe), plain) << shots << " shots count as none";
    }
    LocalRecipe notANumber;
    notANumber.seconds = NAN;
    EXPECT_EQ(firstCut(library, notANumber), plain);
}

TEST(FirstCutPlacing, SameInputsGiveTheSameCut) {
    Library library;
    for (int k = 0; k < 8; ++k) library.video(5 + 3 * k, 1000.0 * (7 - k));
    library.still(sampleAt(0, 0.5, 80, 0.6, 0, 1), 500);
    library.still(sampleAt(0, 0.3, 40, 0.2), 2500);
    LocalRecipe recipe;
    recipe.pace = Pace::fast;
    recipe.title = "Summer";
    const auto tune = withSong(song(100, 200, 3, 1));

    const auto first = AutoPlanner::plan(Project{}, library.media, tune, 0, recipe);
    ASSERT_TRUE(first);
    EXPECT_EQ(AutoPlanner::plan(Project{}, library.media, tune, 0, recipe), first);

    Sketch busy;
    busy.asset(MediaKind::video, 3, "other");
    busy.add(ClipKind::video, busy.v(1), 0, 3, busy.project.assets[0].id);
    EXPECT_EQ(AutoPlanner::plan(busy.project, library.media, tune, 8e8, recipe), first) << "another project and time";

    Library reversed = library;
    std::reverse(reversed.media.begin(), reversed.media.end());
    EXPECT_EQ(AutoPlanner::plan(Project{}, reversed.media, tune, 0, recipe), first) << "distinct dates decide the order";
}

}  // namespace
}  // namespace lumivane
