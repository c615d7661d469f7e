// How footage is judged: sample scores, windows of a source for the first cut, and best moments.
#include <gtest/gtest.h>

#include <cmath>

#include "assistant/AutoPlanner.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Sample = ClipAnalysis::Sample;
using Source = AutoPlanner::Source;
using Window = AutoPlanner::Window;

// A source whose samples (time, score) carry the given scores directly.
Source source(MediaKind kind, double mediaDuration, double analysedDuration,
              const std::vector<std::pair<double, double>>& timedScores) {
    // Fills in scores by hand instead of running the scorer, so the window tests depend on nothing
    // but the numbers they list. Nothing is picked yet in the source it returns.
    Source s;
    s.asset = libraryItem(kind, mediaDuration, "clip");
    s.analysis.endSecond = analysedDuration;
    for (const auto& [time, score] : timedScores) {
        // Samples and scores are parallel lists: the score at an index belongs to the sample at
        // that index, so both must grow together.
        s.analysis.samples.push_back(sampleAt(time));
        s.scores.push_back(score);
    }
    return s;
}

// Samples every 0.25 s from 0.1 to below `duration` scoring `base`, and `high` from `from` to `to`.
std::vector<std::pair<double, double>> evenScores(double duration, double base, double from = -1, double to = -1,
                                                  double high = 0.9) {
    std::vector<std::pair<double, double>> out;
    for (int k = 0;; ++k) {
        // Computed from the counter rather than by repeated adding, so rounding errors don't build
        // up along a long source. With the default bounds of -1 no time falls in the high stretch.
        const double t = 0.1 + k * 0.25;
        if (t >= duration) break;
        out.emplace_back(t, from <= t && t <= to ? high : base);
    }
    return out;
}

TEST(MomentScoring, QuantileTakesTheTruncatedIndexWithoutInterpolating) {
    struct Case {
        std::vector<double> values;
        double q;
        double expected;
    };
    // The index is q times (count - 1), rounded down, into the sorted values. For {3, 1, 2} at 0.9
    // that is index 1 and the value 2, where interpolation would give 2.8.
    const std::vector<Case> cases = {
        {{3, 1, 2}, 0.5, 2},        // index 1
        {{3, 1, 2}, 0.9, 2},        // ⌊1.8⌋ = 1
        {{}, 0.5, 0},               // none
        {{5, 1, 4, 2, 3}, 0.9, 4},  // index 3.6 truncated
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9},
        {{7, 7, 1}, 1.0, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(AutoPlanner::quantile(c.values, c.q), c.expected) << c.q;
}

TEST(MomentScoring, SampleScoresAddTheirTerms) {
    // Round reference values keep the sums below easy to check: sharpness runs from 0 to 1, full
    // colour is 1 and the motion reference is 0.1.
    const AutoPlanner::ScoreScale unit{0, 1, 1, 0.1};
    // A sample that earns nothing but its picture rating: blurred, black, grey, no faces.
    const Sample bare = sampleAt(0, 0, 0, 0, 0);
    const auto rated = [&](std::optional<double> aesthetic) {
        Sample s = bare;
        s.aesthetic = aesthetic;
        return s;
    };
    // Sharpness is measured as log(1 + x), so e - 1 lands exactly on the top of the range. A luma
    // of 0.83 earns nothing for brightness.
    Sample full = sampleAt(0, 0.83, std::exp(1.0) - 1, 0.5, 0.2);  // focus at the top 0.36; colour 0.07
    full.aesthetic = 0.5;                                           // 0.195; motion twice the reference −0.27
    // Built up step by step from the sample before: 0.355, plus 0.16 for the faces and minus 0.35
    // for the utility flag, gives 0.165.
    Sample faces = full;
    faces.faces = 2;
    faces.utility = true;
    Sample shaky = faces;
    shaky.motion = 10;
    Sample screenshot = sampleAt(0, 0, 0, 0, 0.3);  // 3 × the motion reference: −0.3 at most
    screenshot.utility = true;

    struct Case {
        const char* what;
        Sample sample;
        double expected;
    };
    // A rating from -1 to 1 maps onto 0 to 0.26, so 0.5 gives 0.195. A missing rating counts 0.12,
    // close to a middling one, and a total may fall below zero, as in the last row.
    const std::vector<Case> cases = {
        {"rated 1", rated(1.0), 0.26},
        {"rated −1", rated(-1.0), 0},
        {"no rating", rated(std::nullopt), 0.12},
        {"every term", full, 0.36 + 0 + 0.07 + 0.195 - 0.27},
        {"faces and a screenshot", faces, 0.355 + 0.16 - 0.35},
        {"shake costs at most 0.3", shaky, 0.165 + 0.27 - 0.3},
        {"screenshot and shake", screenshot, 0.12 - 0.65},
    };
    for (const auto& c : cases) EXPECT_NEAR(AutoPlanner::scoreSample(c.sample, unit), c.expected, 1e-9) << c.what;
}

TEST(MomentScoring, ScaleComesFromTheSetAndSurvivesEqualMeasures) {
    // An empty set still gives a usable scale: these are the least values that each reference is
    // held to.
    EXPECT_EQ(AutoPlanner::makeScorer(std::vector<Sample>{}).scale, (AutoPlanner::ScoreScale{0, 0.000001, 0.05, 0.02}));

    // Every sample equally sharp: the range is the minimum width and the term is 0, not a division by 0.
    std::vector<Sample> same;
    // Colour 0.5 lies above its least reference and is kept, while motion 0.01 lies below and is
    // raised to 0.02. At half that reference, motion costs nothing.
    for (int i = 0; i < 10; ++i) same.push_back(sampleAt(i, 0.45, 100, 0.5, 0.01));
    const auto scorer = AutoPlanner::makeScorer(same);
    EXPECT_EQ(scorer.scale.sharpHigh, scorer.scale.sharpLow + 0.000001);
    EXPECT_EQ(scorer.scale.colorHigh, 0.5);
    EXPECT_EQ(scorer.scale.motionHigh, 0.02) << "raised to its least";
    EXPECT_DOUBLE_EQ(scorer(same.front()), 0.12 + 0.2 + 0.14) << "rating, brightness and colour only";
    EXPECT_EQ(AutoPlanner::scoreSamples(same, scorer), std::vector<double>(10, scorer(same.front())));
}

TEST(MomentScoring, WindowListsKeepTheirEndsAndOrder) {
    const std::vector<Sample> samples = {sampleAt(0.5, 0.1), sampleAt(1.0, 0.2), sampleAt(1.5, 0.3), sampleAt(2.0, 0.4)};
    // The arguments are a start and a length, and both ends are included: 1.0 and 2.0 are in the
    // window.
    EXPECT_EQ(AutoPlanner::samplesInWindow(samples, 1.0, 1.0), (std::vector<Sample>{samples[1], samples[2], samples[3]}));
    EXPECT_EQ(AutoPlanner::sampleLumas(AutoPlanner::samplesInWindow(samples, 0.6, 0.3)), std::vector<double>{});
    EXPECT_EQ(AutoPlanner::sampleLumas(samples), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    // The limit itself passes, and duplicates and order are kept.
    EXPECT_EQ(AutoPlanner::scoresAtLeast({0.3, 0.1, 0.5, 0.3}, 0.3), (std::vector<double>{0.3, 0.5, 0.3}));
}

TEST(MomentScoring, BestWindowStaysInsideTheUsableFootage) {
    // Windows of 1.5 s in 2 s of footage start at 0.05 and 0.30 only; a third at 0.55 would hold the best
    // samples.
    const std::vector<std::pair<double, double>> scores = {{0.2, 0.1}, {1.7, 0.5}, {1.9, 1.0}};
    const LocalRecipe recipe;
    // The usable end is the smaller of the two durations, so all three pairs must behave as 2 s of
    // footage.
    for (const auto& [media, analysed] : {std::pair{2.0, 2.0}, {2.0, 10.0}, {10.0, 2.0}}) {
        const Source s = source(MediaKind::video, media, analysed, scores);
        // Even the first start, 0.05, would end at 2.05, so a 2 s shot doesn't fit into 2 s of
        // footage.
        EXPECT_EQ(AutoPlanner::bestWindow(s, recipe, 2, 0), std::nullopt) << media << " / " << analysed;
        // From 0.30 to 1.80 the window holds just the sample at 1.7, whose 0.5 beats the 0.1 found
        // from 0.05 to 1.55.
        EXPECT_EQ(AutoPlanner::bestWindow(s, recipe, 1.5, 0), (Window{0.30, 0.5})) << media << " / " << analysed;
    }
    // One window holding two samples scores 0.25 × the least + 0.75 × the mean.
    const Source pair = source(MediaKind::video, 1.6, 1.6, {{0.5, 0.2}, {1.0, 0.8}});
    const auto w = AutoPlanner::bestWindow(pair, recipe, 1.4, 0);
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(w->score, 0.25 * 0.2 + 0.75 * 0.5);
    // A window without samples doesn't count.
    EXPECT_NEAR(AutoPlanner::bestWindow(source(MediaKind::video, 10, 10, {{9.0, 1}}), recipe, 1, 0)->start, 8.05, 1e-12);
}

TEST(MomentScoring, TaggedMomentsAwayFromTheEdgesWin) {
    // Plain footage scores 0.5, with a better stretch from 6 to 7 s.
    Source s = source(MediaKind::video, 10, 10, evenScores(10, 0.5, 6, 7));
    struct Case {
        const char* what;
        std::vector<double> tagged;
        double length;
        double start;
    };
    // A tag counts for a window only if it lies at least the margin inside both ends. The earliest
    // 1 s window thus takes tags from 0.30, which leaves out 0.1. For the 2 s shot the margin of
    // 0.3 lets the window from 0.05 hold 0.36; a margin of 0.5 would not.
    const std::vector<Case> cases = {
        {"no tag: the better stretch", {}, 1, 6.05},
        {"a tag inside beats a better window", {2.0}, 1, 1.30},  // margin 0.25: 1.30 and 1.55 hold it; ties keep the earlier
        {"a tag within the margin of every window is ignored", {0.1}, 1, 6.05},
        {"the margin stops at 0.3", {0.36}, 2, 0.05},
        {"the best of the tagged windows", {1.0, 6.5}, 1, 6.05},
    };
    for (const auto& c : cases) {
        LocalRecipe recipe;
        // Tags are looked up by the asset's id, so the entry must use the id of this very source.
        recipe.moments[s.asset.id] = c.tagged;
        recipe.moments[Uuid::random()] = {6.5};  // another media's tags don't count
        const auto w = AutoPlanner::bestWindow(s, recipe, c.length, 0);
        ASSERT_TRUE(w) << c.what;
        EXPECT_NEAR(w->start, c.start, 1e-12) << c.what;
    }
}

TEST(MomentScoring, BestWindowKeepsItsGapToPickedStretches) {
    // The best footage sits just after the stretch already used.
    Source s = source(MediaKind::video, 10, 10, evenScores(10, 0.5, 4.0, 4.6));
    s.picked = {{2, 4}};
    const LocalRecipe recipe;
    // With a gap of 4 nothing fits before the picked stretch, and after it the first start is
    // 8.05, still inside the 10 s.
    for (double gap : {0.0, 0.3, 4.0}) {
        const auto w = AutoPlanner::bestWindow(s, recipe, 1, gap);
        ASSERT_TRUE(w) << gap;
        EXPECT_TRUE(w->start >= 4 + gap || w->start + 1 + gap <= 2) << gap << ": " << w->start;
    }
    EXPECT_NEAR(AutoPlanner::bestWindow(s, recipe, 1, 0.3)->start, 4.30, 1e-12);
    // With these two the longest free stretch runs from 4.3 to 5.2, which is 0.9 s and too short
    // for a 1 s shot.
    s.picked.emplace_back(5.5, 9.9);
    s.picked.emplace_back(0, 1.5);
    EXPECT_EQ(AutoPlanner::bestWindow(s, recipe, 1, 0.3), std::nullopt) << "no room left";
}

TEST(MomentScoring, StillGivesOneWindowAPlanning) {
    Source still = source(MediaKind::image, 0, 5, {{0, 0.7}});
    const LocalRecipe recipe;
    // The media duration is 0 here, so a still must skip the length check that a video window has
    // to pass.
    EXPECT_EQ(AutoPlanner::bestWindow(still, recipe, 3, 0.3), (Window{0, 0.7})) << "however long the shot";
    still.picked.emplace_back(0, 3);
    EXPECT_EQ(AutoPlanner::bestWindow(still, recipe, 3, 0.3), std::nullopt);
    // A still without samples gives a window with score 0, whereas a video window without samples
    // is passed over.
    EXPECT_EQ(AutoPlanner::bestWindow(source(MediaKind::image, 0, 5, {}), recipe, 1, 0), (Window{0, 0}));
}

std::vector<std::pair<double, double>> spans(const std::vector<AutoPlanner::BestMoment>& moments) {
    std::vector<std::pair<double, double>> out;
    for (const auto& m : moments) out.emplace_back(m.start, m.end);
    return out;
}

TEST(MomentScoring, BestMomentsTakeTheBestWindowsThatDoNotOverlap) {
    ClipAnalysis even;
    even.endSecond = 6;
    for (double t = 0.1; t < 6; t += 0.5) even.samples.push_back(sampleAt(t));
    const auto scorer = AutoPlanner::makeScorer(even.samples);
    // Windows are taken by score and one that overlaps an earlier choice is dropped. On a tie the
    // earliest goes first, so 0 to 2 rules out the starts before 2. Three fit, though five were
    // asked for.
    EXPECT_EQ(spans(AutoPlanner::bestMoments(even, 5, scorer, {0, 6}, 2)), (std::vector<std::pair<double, double>>{{0, 2}, {2, 4}, {4, 6}}))
        << "equal scores keep their order; touching windows don't overlap";
    // A length beyond the footage is cut down to it, giving one window over the whole clip.
    EXPECT_EQ(spans(AutoPlanner::bestMoments(even, 5, scorer, {0, 6}, 10)), (std::vector<std::pair<double, double>>{{0, 6}}));
    EXPECT_EQ(spans(AutoPlanner::bestMoments(even, 5, scorer, {0, 4}, 10)), (std::vector<std::pair<double, double>>{{0, 4}}))
        << "the shorter of the media and the analysis";
    EXPECT_TRUE(AutoPlanner::bestMoments(even, 5, scorer, {0, 6}, -1e12).empty()) << "a negative length finds nothing, at once";
    ClipAnalysis endless = even;
    endless.endSecond = INFINITY;
    EXPECT_TRUE(AutoPlanner::bestMoments(endless, 5, scorer, {0, INFINITY}, 2).empty()) << "nor does endless footage";
    EXPECT_TRUE(AutoPlanner::bestMoments(ClipAnalysis{}, 5, scorer, {0, 6}, 2).empty());

    ClipAnalysis faces = even;
    faces.samples[8].faces = 3;  // at 4.1 s
    // The scorer is made again from the changed samples, because its scale comes from the set it
    // is to judge.
    const auto best = AutoPlanner::bestMoments(faces, 2, AutoPlanner::makeScorer(faces.samples), {0, 6}, 1);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].faces, 3);
    EXPECT_LE(best[0].start, 4.1);
    EXPECT_GE(best[0].end, 4.1);
}

TEST(MomentScoring, BestMomentsOnShortAndLongClips) {
    const ClipAnalysis shortClip = footage(3);
    // Two separate windows would need 4 s, so the count of 5 is an upper limit and not a promise.
    EXPECT_EQ(AutoPlanner::bestMoments(shortClip, 5, AutoPlanner::makeScorer(shortClip.samples), {0, 3}, 2).size(), 1u)
        << "every 2 s window of 3 s overlaps every other";

    const ClipAnalysis longClip = footage(60);
    const auto moments = AutoPlanner::bestMoments(longClip, 5, AutoPlanner::makeScorer(longClip.samples), {0, 60}, 2);
    ASSERT_EQ(moments.size(), 5u);
    for (std::size_t i = 0; i < moments.size(); ++i) {
        EXPECT_NEAR(moments[i].end - moments[i].start, 2, 1e-12);
        if (i > 0) {
            EXPECT_GE(moments[i - 1].score, moments[i].score) << "best first";
        }
        // The list is ordered by score and not by time, so neighbours in it say nothing about
        // overlap and each moment is compared with all those before it.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(moments[i].end <= moments[j].start || moments[i].start >= moments[j].end) << i << " and " << j;
    }
}

}  // namespace
}  // namespace lumivane
