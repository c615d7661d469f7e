// The improver's building blocks: the reply line, strong moments, shot scores and windows, shot
// lengths, the row of shots, music beats, levelling and the look, frame and speed bodies.
#include <gtest/gtest.h>

#include "assistant/LocalImprover.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

using namespace testsupport;
using LI = LocalImprover;
using Sample = ClipAnalysis::Sample;

// Calls the improver's helpers one at a time on small hand-made clips and analyses, so that a
// wrong number points at one rule and not at a whole plan. Most tests build a Sketch, copy clips
// out of it and change the copies, which means a helper sees the changed clip as its argument
// while the project keeps the first one. Analyses are maps from asset id to samples; shotScorer
// turns them into a scorer that shotScore, weakestShot and bestWindow share, and an empty scorer
// is a valid input to them. Many cases sit just on either side of a limit, or on a tie, to fix
// which way it falls.
ClipAnalysis analysisOf(std::vector<Sample> samples) {
    ClipAnalysis a;
    // Read before the move below empties samples. The end lies one second past the last sample, so
    // samples at 0.5 and 1.5 give 2.5; an empty list gives 0 because back() needs an element.
    a.endSecond = samples.empty() ? 0 : samples.back().time + 1;
    a.samples = std::move(samples);
    return a;
}

TEST(LocalImproverReply, MessageThenFocusedThenImproved) {
    LI::Outcome outcome;
    outcome.summary = "added 2 sound effects on the cuts";
    outcome.focused = true;
    EXPECT_EQ(LI::replyLine(outcome), "Added 2 sound effects on the cuts.");
    outcome.focused = false;
    EXPECT_EQ(LI::replyLine(outcome), "Improved your edit: added 2 sound effects on the cuts.");
    // The summary is still set here, so this also shows that a message replaces it and is passed
    // on as written, without the "Improved your edit" opening.
    outcome.message = "There's no audio on the timeline to level.";
    EXPECT_EQ(LI::replyLine(outcome), "There's no audio on the timeline to level.");
    EXPECT_EQ(LI::replyLine(std::nullopt), "Your edit already looks good; nothing to change.");
    EXPECT_EQ(LI::capitalised(""), "");
}

TEST(LocalImproverMoments, EffectNamesAreMatchedLowerCased) {
    std::vector<MediaAsset> assets{libraryItem(MediaKind::audio, 1, "Big BOOM"),
                                   libraryItem(MediaKind::audio, 1, "whooshes 2"),
                                   libraryItem(MediaKind::audio, 1, "birds")};
    // The comparison ignores case, but the asset comes back with its name as the user wrote it.
    // "birds" belongs to neither list.
    auto impacts = LI::effectsNamed(assets, LI::impactSoundWords);
    auto sweeps = LI::effectsNamed(assets, LI::transitionSoundWords);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].name, "Big BOOM");
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0].name, "whooshes 2");
}

TEST(LocalImproverMoments, CutsCountWhenThePictureChangesAndOtherMediaAddATenth) {
    // change 0.45 = 3 × |0.45 − 0.6|: no moment within one medium, 0.55 across two.
    for (bool sameMedia : {true, false}) {
        Sketch s;
        const Uuid m1 = s.asset(MediaKind::video, 10, "one");
        const Uuid m2 = sameMedia ? m1 : s.asset(MediaKind::video, 10, "two");
        Clip a = s.add(ClipKind::video, s.v(1), 0, 2, m1);
        Clip b = s.add(ClipKind::video, s.v(1), 2, 2, m2);
        // a and b are copies, so the new source start reaches strongMoments through its second
        // argument only. It moves b to source seconds 5–7, where the samples at 5.5 and 6.5 lie,
        // while a keeps those at 0.5 and 1.5.
        b.sourceStart = 5;
        LI::Analyses analyses;
        analyses[m1] = analysisOf({sampleAt(0.5, 0.45), sampleAt(1.5, 0.45), sampleAt(5.5, 0.6), sampleAt(6.5, 0.6)});
        if (!sameMedia) analyses[m2] = analysisOf({sampleAt(5.5, 0.6), sampleAt(6.5, 0.6)});
        // The third argument gives each shot's start in the new layout, in the order of the shots.
        // The cut's time of 2 is taken from there.
        auto moments = LI::strongMoments(s.project, {a, b}, {0, 2}, analyses);
        if (sameMedia) {
            EXPECT_TRUE(moments.empty());
        } else {
            ASSERT_EQ(moments.size(), 1u);
            EXPECT_EQ(moments[0].kind, LI::MomentKind::cut);
            EXPECT_DOUBLE_EQ(moments[0].time, 2);
            EXPECT_NEAR(moments[0].strength, 0.55, 1e-9);
        }
    }
}

TEST(LocalImproverMoments, MotionNeedsEightSamplesAndKeepsItsDistance) {
    struct Case {
        std::vector<double> motions;  // one sample per second from 0
        std::size_t expected;
    };
    // The first row would have a clear burst but is one sample short of eight. In the second a
    // steady 0.01 stays below its threshold: motion has to stand out from the rest of the footage,
    // not just be present.
    const std::vector<Case> cases{
        {{0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.9}, 0},        // 7 samples
        {{0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01}, 0},  // threshold 0.03
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},                          // threshold 0.02
        {{0, 0, 0, 0, 0, 0, 0, 0.5}, 1},
        {{0, 0, 0.5, 0.5, 0, 0, 0, 0, 0, 0}, 1},                // 1 s apart: the second is skipped
    };
    for (const Case& c : cases) {
        Sketch s;
        const Uuid m = s.asset(MediaKind::video, 20, "one");
        // At 12 s the shot takes in even the ten samples of the last row, so no sample is lost to
        // the range. A single shot has no cut, so what is found can only be motion.
        Clip shot = s.add(ClipKind::video, s.v(1), 0, 12, m);
        std::vector<Sample> samples;
        for (std::size_t i = 0; i < c.motions.size(); ++i)
            samples.push_back(sampleAt(static_cast<double>(i), 0.45, 100, 0.5, c.motions[i]));
        LI::Analyses analyses{{m, analysisOf(samples)}};
        auto moments = LI::strongMoments(s.project, {shot}, {0}, analyses);
        EXPECT_EQ(moments.size(), c.expected) << c.motions.size();
        for (const auto& moment : moments) EXPECT_EQ(moment.kind, LI::MomentKind::motion);
    }
}

TEST(LocalImproverMoments, MotionOnePointFiveAfterACutCountsButOnePointFourDoesNot) {
    Sketch s;
    const Uuid m1 = s.asset(MediaKind::video, 20, "one");
    const Uuid m2 = s.asset(MediaKind::video, 20, "two");
    Clip a = s.add(ClipKind::video, s.v(1), 0, 4, m1);
    Clip b = s.add(ClipKind::video, s.v(1), 4, 10, m2);
    std::vector<Sample> first, second;
    for (double t : {0.0, 1.0, 2.0, 3.0, 4.0}) first.push_back(sampleAt(t, 0.1, 100, 0.5, 0));
    // Shot b has only five samples, yet its motion counts below: the eight needed are added up
    // over the shots, not per shot.
    second.push_back(sampleAt(0, 0.9, 100, 0.5, 0));
    second.push_back(sampleAt(1.4, 0.9, 100, 0.5, 0.8));
    second.push_back(sampleAt(3.0, 0.9, 100, 0.5, 0));
    second.push_back(sampleAt(5.5, 0.9, 100, 0.5, 0.8));
    second.push_back(sampleAt(7.5, 0.9, 100, 0.5, 0));
    LI::Analyses analyses{{m1, analysisOf(first)}, {m2, analysisOf(second)}};
    // Shot b sits at 4 in the new layout, its motions at 5.4 (1.4 after the cut) and 9.5.
    auto moments = LI::strongMoments(s.project, {a, b}, {0, 4}, analyses);
    // The motion at 5.4 is dropped for being too near the cut at 4. The cut rates 3 × |0.1 − 0.9|
    // + 0.1 = 2.5, and the list runs from strongest to weakest, so it comes before the motion.
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(moments[0].kind, LI::MomentKind::cut);  // strength 2.5 first
    EXPECT_DOUBLE_EQ(moments[1].time, 9.5);
    EXPECT_NEAR(moments[1].strength, 0.6, 1e-9);
}

TEST(LocalImproverMoments, AStillCountsAllItsSamplesAndAMissingAnalysisNone) {
    Sketch s;
    const Uuid still = s.asset(MediaKind::image, 0, "still");
    Clip c = s.add(ClipKind::image, s.v(1), 0, 3, still);
    // For a video this start would put both samples, at 0 and 1, out of range. A still shows the
    // same picture throughout, so its source start does not matter.
    c.sourceStart = 40;
    LI::Analyses analyses{{still, analysisOf({sampleAt(0), sampleAt(1)})}};
    EXPECT_EQ(LI::samplesInRange(s.project, c, analyses).size(), 2u);
    // An asset id without an analysis yields no samples and no edge picture, so callers have to
    // handle both being empty.
    c.assetID = Uuid::random();
    EXPECT_TRUE(LI::samplesInRange(s.project, c, analyses).empty());
    EXPECT_FALSE(LI::edgePicture(s.project, c, LI::End::head, analyses));
}

// A reversed shot shows its file's seconds counted back from the end: a shot of source seconds 2–6 of a
// 20 s file shows the file's 18 down to 14. Its samples, its motion and its best window are those seconds,
// not the file's 2–6 read forward.
TEST(LocalImproverMoments, AReversedShotIsJudgedOnTheSecondsItShows) {
    Sketch s;
    const Uuid m = s.asset(MediaKind::video, 20, "one");
    Clip& added = s.add(ClipKind::video, s.v(1), 0, 4, m);
    added.sourceStart = 2;
    added.reversed = true;
    // Copied only after sourceStart and reversed are set, so the shot handed to the helpers and
    // the clip in the project agree.
    const Clip shot = added;
    std::vector<Sample> samples;
    // Quarter and half seconds are exact in binary, so the == comparisons below do hit 16.75 and
    // 4.75. No sample falls on the edges at 14 and 18, which leaves exactly eight inside: 14.25 to
    // 17.75.
    for (double t = 0.25; t < 20; t += 0.5) {
        // Sudden motion at the file's 16.75 s and 4.75 s; sharp over 15–16 s and 2.5–3.5 s.
        const bool sharp = (t >= 15 && t <= 16) || (t >= 2.5 && t <= 3.5);
        // Each feature has a decoy in the file's seconds 2–6. Code that read the shot forward
        // would report the motion at 4.75 and pick the sharp stretch near 2.5–3.5.
        samples.push_back(sampleAt(t, 0.45, sharp ? 400 : 5, 0.5, t == 16.75 || t == 4.75 ? 0.8 : 0));
    }
    const LI::Analyses analyses{{m, analysisOf(samples)}};

    const std::vector<Sample> shown = LI::samplesInRange(s.project, shot, analyses);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.front().time, 17.75) << "the first picture it shows";
    EXPECT_EQ(shown.back().time, 14.25);

    const auto moments = LI::strongMoments(s.project, {shot}, {0}, analyses);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0].kind, LI::MomentKind::motion);
    // The shot begins at the file's 18 s and runs backwards, so 18 − 16.75 = 1.25.
    EXPECT_DOUBLE_EQ(moments[0].time, 1.25) << "the file's 16.75 s is 1.25 s into the shot";

    // The sharp 15.25 and 15.75 s are source seconds 4.75 and 4.25: the first 1 s window holding only them
    // starts at 3.8.
    const auto scorer = LI::shotScorer({shot}, analyses);
    // bestWindow answers in source seconds, not file seconds: 20 − 15.25 = 4.75 and 20 − 15.75 =
    // 4.25. A start at 3.75 or earlier would still take in the soft sample at source second 3.75.
    EXPECT_NEAR(LI::bestWindow(s.project, shot, analyses, scorer, 1).first, 3.8, 1e-6);
}

TEST(LocalImproverMoments, FreeTrackTable) {
    Sketch s;
    Clip music = s.add(ClipKind::audio, s.a(2), 0, 30);
    s.add(ClipKind::audio, s.a(1), 0, 4);
    // The clip on A1 ends at 4. A last argument of 4 still lets the track through, 3.9 does not,
    // so the comparison includes equality.
    EXPECT_TRUE(LI::trackIsFree(s.a(1), s.project, std::nullopt, std::nullopt, 8, 4));   // ends at the span
    EXPECT_FALSE(LI::trackIsFree(s.a(1), s.project, std::nullopt, std::nullopt, 8, 3.9));
    // The clip here ends at 30, well within 40, so its length is no obstacle. The track is refused
    // because the music passed as fourth argument lies on it.
    EXPECT_FALSE(LI::trackIsFree(s.a(2), s.project, std::nullopt, music, 60, 40));     // a music track
    EXPECT_TRUE(LI::trackIsFree(Uuid::random(), s.project, music, std::nullopt, 8, 0));
    // The check after this uses 10, past the end of A1's clip at 4, so the lock alone makes the
    // answer false.
    s.lock(s.a(1));
    EXPECT_FALSE(LI::trackIsFree(s.a(1), s.project, std::nullopt, std::nullopt, 20, 10));
}

TEST(LocalImproverScores, ShotScoreWeakestAndConstantScorer) {
    Sketch s;
    const Uuid m = s.asset(MediaKind::video, 20, "one");
    const Uuid bare = s.asset(MediaKind::video, 20, "bare");
    Clip sharp = s.add(ClipKind::video, s.v(1), 0, 2, m);
    Clip soft = s.add(ClipKind::video, s.v(1), 2, 2, m);
    // Both shots use the same file, so they differ only in the samples their source ranges pick
    // out: 0–2 holds the sharp ones, 10–12 the soft ones.
    soft.sourceStart = 10;
    Clip unanalysed = s.add(ClipKind::video, s.v(1), 4, 2, bare);
    LI::Analyses analyses{{m, analysisOf({sampleAt(0.5, 0.45, 400), sampleAt(1.5, 0.45, 300),
                                          sampleAt(10.5, 0.45, 2), sampleAt(11.5, 0.45, 1)})}};
    const auto scorer = LI::shotScorer({sharp, soft, unanalysed}, analyses);
    ASSERT_TRUE(scorer);
    // A shot without samples gets the middle score, so missing analysis neither favours it nor
    // makes it the weakest by itself.
    EXPECT_DOUBLE_EQ(LI::shotScore(s.project, unanalysed, analyses, scorer), 0.5);
    EXPECT_GT(LI::shotScore(s.project, sharp, analyses, scorer), LI::shotScore(s.project, soft, analyses, scorer));
    EXPECT_EQ(LI::weakestShot(s.project, {sharp, soft}, analyses, scorer), 1u);
    // An empty row has no weakest shot. The result is optional, and 0 would be mistaken for the
    // first shot.
    EXPECT_FALSE(LI::weakestShot(s.project, {}, analyses, scorer));
    // No analysed sample: every sample rates 0.5 and the first shot is the weakest.
    EXPECT_FALSE(LI::shotScorer({unanalysed}, analyses));
    EXPECT_EQ(LI::weakestShot(s.project, {unanalysed, unanalysed}, analyses, std::nullopt), 0u);
    EXPECT_DOUBLE_EQ(LI::shotScore(s.project, sharp, analyses, std::nullopt), 0.5);
}

TEST(LocalImproverScores, BestWindowFindsTheSharpStretchAndFallsBack) {
    Sketch s;
    const Uuid m = s.asset(MediaKind::video, 20, "one");
    Clip shot = s.add(ClipKind::video, s.v(1), 0, 10, m);
    std::vector<Sample> samples;
    for (int i = 0; i < 40; ++i) {
        // Samples run from 0 to 9.75 in steps of 0.25. The sharp ones are 6 to 8, a little more
        // than a 2 s window needs.
        const double t = 0.25 * i;
        samples.push_back(sampleAt(t, 0.45, t >= 6 && t <= 8 ? 400 : 5));
    }
    LI::Analyses analyses{{m, analysisOf(samples)}};
    const auto scorer = LI::shotScorer({shot}, analyses);
    const auto [start, score] = LI::bestWindow(s.project, shot, analyses, scorer, 2);
    // A window from 5.75 or earlier still includes the soft sample there. The one from 5.8 ends at
    // 7.8 and holds 6 to 7.75, all sharp; later windows can only equal it, and a tie keeps the
    // earliest.
    EXPECT_NEAR(start, 5.8, 1e-6);  // the first window that holds only the sharp stretch (6...7.75)
    EXPECT_GT(score, LI::shotScore(s.project, shot, analyses, scorer));
    // Longer than the source: the clip's own start and score.
    auto tooLong = LI::bestWindow(s.project, shot, analyses, scorer, 11);
    EXPECT_DOUBLE_EQ(tooLong.first, 0);
    EXPECT_DOUBLE_EQ(tooLong.second, LI::shotScore(s.project, shot, analyses, scorer));
    // Equal windows: the earliest.
    EXPECT_DOUBLE_EQ(LI::bestWindow(s.project, shot, analyses, std::nullopt, 2).first, 0);
    // A still is never searched.
    Clip still = shot;
    still.kind = ClipKind::image;
    still.sourceStart = 3;
    EXPECT_DOUBLE_EQ(LI::bestWindow(s.project, still, analyses, scorer, 2).first, 3);
}

TEST(LocalImproverLengths, PaceTable) {
    using Pace = LocalRecipe::Pace;
    struct Case {
        Pace pace;
        bool narrowing;
        double duration, expected;
    };
    // The figures follow a factor with limits. Calm takes 0.8 of anything over 6 s: 6.5 becomes
    // 5.2. Fast halves, between 1.2 and 2.5: 2.2 would give 1.1 and is raised to 1.2, 10 would
    // give 5 and is cut to 2.5. Unchanged takes 0.6, between 2.5 and 4.5: 3.6 would give 2.16 and
    // is raised to 2.5, 10 would give 6 and is cut to 4.5. A narrow request at that pace leaves
    // the length alone.
    const std::vector<Case> cases{
        {Pace::calm, false, 6, 6},        {Pace::calm, false, 6.5, 5.2},     {Pace::calm, false, 10, 8},
        {Pace::fast, false, 2, 2},        {Pace::fast, false, 2.2, 1.2},     {Pace::fast, false, 4, 2},
        {Pace::fast, false, 10, 2.5},     {Pace::unchanged, false, 3.5, 3.5}, {Pace::unchanged, false, 3.6, 2.5},
        {Pace::unchanged, false, 6, 3.6}, {Pace::unchanged, false, 10, 4.5}, {Pace::unchanged, true, 10, 10},
    };
    for (const Case& c : cases) {
        LocalRecipe recipe;
        recipe.pace = c.pace;
        Clip clip = makeClip(ClipKind::video, Uuid::random(), 0, c.duration);
        EXPECT_NEAR(LI::paceLength(clip, recipe, c.narrowing), c.expected, 1e-9) << c.duration;
        // A length already planned for the clip's id wins over the pace and is not limited by it;
        // 99 comes back as it is.
        EXPECT_DOUBLE_EQ(LI::plannedLength(clip, {{clip.id, 99}}, recipe, c.narrowing), 99);
    }
}

TEST(LocalImproverLengths, LongestLengthAndGrowth) {
    Sketch s;
    const Uuid m = s.asset(MediaKind::video, 20, "one");
    Clip still = s.add(ClipKind::image, s.v(1), 0, 3, s.asset(MediaKind::image, 0, "still"));
    Clip fast = s.add(ClipKind::video, s.v(1), 3, 2, m);
    fast.speed = 2;
    Clip stopped = fast;
    stopped.speed = 0;
    Clip orphan = fast;
    orphan.assetID = Uuid::random();
    // A still has no footage to run out of, so a fixed 30 s limits it and not the file's length of
    // 0.
    EXPECT_DOUBLE_EQ(LI::longestLength(still, s.project), 30);
    // 20 s of file at double speed last 10 s on the timeline.
    EXPECT_DOUBLE_EQ(LI::longestLength(fast, s.project), 10);
    // A speed of 0 is counted as 0.01, which avoids a division by zero: 20 / 0.01 = 2000.
    EXPECT_DOUBLE_EQ(LI::longestLength(stopped, s.project), 2000);
    // Without its asset the file's length is unknown, so the clip may be no longer than it already
    // is.
    EXPECT_DOUBLE_EQ(LI::longestLength(orphan, s.project), 2);
    // Growth is measured from the planned length, not the clip's own 2 s. From 9.96 only 0.04 s is
    // left of the 10, too little to count as room; from 4 there are 6.
    EXPECT_FALSE(LI::canGrow(fast, s.project, {{fast.id, 9.96}}).first);
    auto [grows, room] = LI::canGrow(fast, s.project, {{fast.id, 4}});
    EXPECT_TRUE(grows);
    EXPECT_DOUBLE_EQ(room, 6);
}

TEST(LocalImproverLengths, RelayPutsTheClipOnTheGridAndKeepsFadesInside) {
    Clip clip = makeClip(ClipKind::video, Uuid::random(), 0, 4);
    clip.fadeIn = 1;
    clip.fadeOut = 1;
    // The arguments after the clip are start, length, source start and frame rate. 1.01 s is frame
    // 30.3 and rounds to 30, which is 1.0 s. The fade in is served first: it takes the whole 0.5
    // s, and nothing is left for the fade out.
    Clip moved = LI::relayShot(clip, 1.01, 0.5, 7, 30);
    EXPECT_DOUBLE_EQ(moved.start, 1.0);
    EXPECT_DOUBLE_EQ(moved.sourceStart, 7);
    EXPECT_DOUBLE_EQ(moved.fadeIn, 0.5);
    EXPECT_DOUBLE_EQ(moved.fadeOut, 0);
    // 1.02 s is frame 30.6, so this one rounds up to 31.
    EXPECT_DOUBLE_EQ(LI::relayShot(clip, 1.02, 1, 0, 30).start, 31.0 / 30);
    EXPECT_DOUBLE_EQ(LI::relayShot(clip, 1.02, 1, 0, 0).start, 31.0 / 30);  // a rate of 0 counts as 30
    clip.kind = ClipKind::image;
    clip.sourceStart = 2;
    // A still ignores the source start it is given and keeps its own.
    EXPECT_DOUBLE_EQ(LI::relayShot(clip, 0, 1, 7, 30).sourceStart, 2);
}

TEST(LocalImproverRow, SelectionAndLinks) {
    Sketch s;
    const Uuid m = s.asset(MediaKind::video, 20, "one");
    s.add(ClipKind::text, s.v(1), 0, 2);
    s.add(ClipKind::solid, s.v(1), 2, 2);
    // Titles and solid colours fill a track without being footage, so a track that holds only
    // these has no picture media.
    EXPECT_FALSE(LI::hasPictureMedia(s.v(1), s.project));
    const auto [video, audio] = s.pair(m, s.v(2), s.a(1), 0, 3);
    EXPECT_TRUE(LI::hasPictureMedia(s.v(2), s.project));
    const Clip& v = *clip(s.project, video);
    const Clip& a = *clip(s.project, audio);
    EXPECT_TRUE(LI::isMainTrackPicture(v, s.v(2)));
    EXPECT_FALSE(LI::isMainTrackPicture(v, s.v(1)));
    EXPECT_TRUE(LI::isLinkedPartner(a, v));
    EXPECT_TRUE(LI::isLinkedSound(a, {v}));
    // The link holds in both directions, but only the audio side of it counts as sound.
    EXPECT_FALSE(LI::isLinkedSound(v, {a}));
    // Neither clip has a link, and they are made apart from the sketch, so the clips that v and a
    // refer to stay untouched.
    Clip loose1 = makeClip(ClipKind::audio, s.a(2), 0, 1), loose2 = makeClip(ClipKind::video, s.v(1), 0, 1);
    // Two missing links do not match each other; otherwise all unlinked clips would be partners.
    EXPECT_FALSE(LI::isLinkedPartner(loose1, loose2));
    // A clip is its own partner even without a link, while isLinkedSound below asks for a real
    // link and refuses a loose sound compared with itself.
    EXPECT_TRUE(LI::isLinkedPartner(loose2, loose2));
    EXPECT_FALSE(LI::isLinkedSound(loose1, {loose1}));
    Clip later = loose2, alsoLater = loose2;
    later.start = alsoLater.start = 5;
    alsoLater.duration = 9;
    // Both later clips start at 5. The first in the list wins, not the longer one, and the
    // duration tells them apart because the copies share an id.
    EXPECT_EQ(LI::latestClip({loose2, later, alsoLater})->duration, 1);
    EXPECT_FALSE(LI::latestClip({}));
    // Both clips start at 0, so the track order decides. With an empty order there is nothing to
    // put one before the other.
    EXPECT_TRUE(LI::byTrackOrder(loose2, *clip(s.project, video), {{s.v(1), 0}, {s.v(2), 1}}));
    EXPECT_FALSE(LI::byTrackOrder(loose2, *clip(s.project, video), {}));
}

TEST(LocalImproverRow, KeepOnlyTakeOutAndRemove) {
    const Uuid m1 = Uuid::random(), m2 = Uuid::random(), track = Uuid::random();
    Clip a = makeClip(ClipKind::video, track, 0, 1), b = a, c = a, title = makeClip(ClipKind::text, track, 3, 1);
    a.assetID = m1;
    // Made anew and not copied from a, so that b gets an id of its own; the checks below compare
    // ids.
    b = makeClip(ClipKind::video, track, 1, 1);
    b.assetID = m2;
    c = makeClip(ClipKind::video, track, 2, 1);
    c.assetID = m1;
    LocalRecipe recipe;
    recipe.keepOnly = {m1};
    std::vector<Clip> row{a, b, c, title};
    // The row is edited in place and the clips taken out are returned in their order. A title has
    // no media, so it can't match keepOnly and goes out too.
    auto out = LI::keepOnlyMedia(row, recipe);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].id, a.id);
    EXPECT_EQ(row[1].id, c.id);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, b.id);
    EXPECT_EQ(out[1].id, title.id);

    recipe.takeOut = {Uuid::random()};
    row = {a, b, title};
    EXPECT_TRUE(LI::takeOutMedia(row, recipe).empty());
    // keepOnly still names m1, but takeOutMedia reads only takeOut, so a goes and b stays.
    recipe.takeOut = {m1};
    out = LI::takeOutMedia(row, recipe);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(row.size(), 2u);  // the title stays
    EXPECT_TRUE(LI::removeClips(row, {Uuid::random()}).empty());
    EXPECT_EQ(LI::removeClips(row, {title.id}).size(), 1u);
    EXPECT_EQ(row.size(), 1u);
}

TEST(LocalImproverMusic, MusicClipsAndBeats) {
    Sketch s;
    const Uuid song = s.asset(MediaKind::audio, 60, "song");
    const Uuid blip = s.asset(MediaKind::audio, 7.9, "blip");
    const Uuid film = s.asset(MediaKind::video, 60, "film");
    Clip music = s.add(ClipKind::audio, s.a(1), 0, 30, song);
    EXPECT_TRUE(LI::isMusicClip(music, s.project));
    Clip linked = music;
    linked.linkID = Uuid::random();
    // Each copy breaks one condition of being music: the link, the length, the kind of file or
    // having a file at all. The blip fails on its file's 7.9 s, although the clip itself claims
    // 30.
    Clip shortOne = music, filmSound = music, bare = music;
    shortOne.assetID = blip;
    filmSound.assetID = film;
    bare.assetID.reset();
    for (const Clip& c : {linked, shortOne, filmSound, bare}) EXPECT_FALSE(LI::isMusicClip(c, s.project));
    Clip same = music;
    same.id = Uuid::random();
    // Equal lengths keep the first clip of the list.
    EXPECT_EQ(LI::longestClip({music, same})->id, music.id);

    Clip placed = music;
    placed.sourceStart = 10;
    placed.speed = 2;
    placed.start = 5;
    // Start plus source distance over speed: 5 + (12 − 10) / 2 = 6. With speed 0 counted as 0.01,
    // the next check gets 5 + 2 / 0.01 = 205.
    EXPECT_DOUBLE_EQ(LI::beatOnTimeline(12, placed), 6);
    placed.speed = 0;
    EXPECT_DOUBLE_EQ(LI::beatOnTimeline(12, placed), 205);

    // A beat must be clear of the given time and not merely later: 1.1 is too close to 1, while
    // 1.21 is far enough.
    EXPECT_EQ(LI::beatsAfter({1.1, 1.21, 2}, 1), (std::vector<double>{1.21, 2}));
    // The window misses 2 and 3 by half a microsecond at either end and still includes both, so
    // rounding errors can't lose a beat.
    EXPECT_EQ(LI::beatsInWindow({1, 2, 3}, 0, 2.0000005, 2.9999995).size(), 2u);
    auto entries = LI::beatsInWindow({1.0, 2.0}, 0, 0, 5);
    // 1.5 is equally far from both beats, and the earlier one is taken.
    EXPECT_EQ(LI::nearestBeat(entries, 1.5)->second, 1.0);
    EXPECT_FALSE(LI::nearestBeat({}, 1));
}

TEST(LocalImproverMusic, DownbeatsFollowTheBarPhase) {
    Clip music = makeClip(ClipKind::audio, Uuid::random(), 0, 60);
    struct Case {
        int barPhase;
        std::vector<std::size_t> downbeats;
    };
    // A bar has four beats, counted from the phase. Phase 5 gives the same downbeats as phase 1,
    // including beat 1, which comes before the phase itself.
    for (const Case& c : std::vector<Case>{{1, {1, 5, 9}}, {3, {3, 7, 11}}, {5, {1, 5, 9}}}) {
        MusicAnalysis analysis = song(120, 12, 5, c.barPhase);
        for (std::size_t i = 0; i < 12; ++i) {
            const bool expected = std::find(c.downbeats.begin(), c.downbeats.end(), i) != c.downbeats.end();
            EXPECT_EQ(LI::isDownbeat({i, analysis.beats[i]}, music, analysis), expected) << c.barPhase << " " << i;
        }
    }
    // An analysis without beats has no downbeats, even for index 0.
    EXPECT_FALSE(LI::isDownbeat({0, 0}, music, MusicAnalysis{}));
}

TEST(LocalImproverLevels, GainEditsAndTheirPhrase) {
    Sketch s;
    Clip& quiet = s.add(ClipKind::audio, s.a(1), 0, 2);
    quiet.gainDB = -6;
    const Uuid id = quiet.id;
    LocalRecipe recipe;
    EXPECT_TRUE(LI::levelEdits(s.project, recipe).empty());
    // −6.04 is only 0.04 dB from the present −6, too small a change to make an edit. The random id
    // belongs to no clip and is passed over.
    recipe.levelGains = {{id, -6.04}, {Uuid::random(), 3}};
    EXPECT_TRUE(LI::levelEdits(s.project, recipe).empty());
    recipe.levelGains[id] = -6.06;
    auto edits = LI::levelEdits(s.project, recipe);
    ASSERT_EQ(edits.size(), 1u);
    const auto& gain = std::get<MagicEdit::Gain>(edits[0].value());
    EXPECT_EQ(gain.from, -6);
    // The tolerance decides only whether there is an edit; the gain itself is not rounded.
    EXPECT_EQ(gain.to, -6.06);
    EXPECT_EQ(LI::levelSummary(edits, recipe), "set 1 audio clip to the same level");
    // The summary counts gain edits and not distinct clips: three edits for the same id read as 3,
    // and the removal is left out.
    edits.push_back(MagicEdit::gain(id, 0, 1));
    edits.push_back(MagicEdit::gain(id, 0, 1));
    edits.push_back(MagicEdit::remove({id}, false));
    recipe.levelSilent = {"Room"};
    EXPECT_EQ(LI::levelSummary(edits, recipe),
              "set 3 audio clips to the same level (Room has no sound, so it was left as it is)");
    recipe.levelSilent = {"Room", "Wind"};
    EXPECT_EQ(LI::levelSummary({}, recipe),
              "set 0 audio clips to the same level (Room, Wind have no sound, so they were left as they are)");
}

TEST(LocalImproverBodies, LooksFrameAndSpeed) {
    Sketch s;
    Clip& onlyLook = s.add(ClipKind::video, s.v(1), 0, 2);
    onlyLook.grade = ColorGrade{};
    onlyLook.grade->look = "Warm film";
    Clip& brighter = s.add(ClipKind::video, s.v(1), 2, 2);
    brighter.grade = ColorGrade{};
    brighter.grade->look = "Mono";
    brighter.grade->exposure = 0.5;
    Clip& plain = s.add(ClipKind::video, s.v(1), 4, 2);
    plain.speed = 1;
    // A copy, so the loop further down can walk the clips while removeLook changes the project.
    std::vector<Clip> clips(s.project.clips.begin(), s.project.clips.end());
    // Looks are listed in clip order, and the clip without a grade adds nothing.
    EXPECT_EQ(LI::looksInUse(clips), (std::vector<std::string>{"Warm film", "Mono"}));
    EXPECT_EQ(LI::mostCommonLook({"Warm film", "Mono", "Warm film"}), (std::pair<std::string, int>{"Warm film", 2}));
    // With one use each, the look that comes first in the list is returned.
    EXPECT_EQ(LI::mostCommonLook({"Mono", "Warm film"})->first, "Mono");
    EXPECT_FALSE(LI::mostCommonLook({}));

    for (const Clip& c : clips) LI::removeLook(s.project, c.id);
    // The look was all this grade held, so the whole grade goes. The next clip keeps its grade for
    // the exposure and loses only the look.
    EXPECT_FALSE(s.project.clips[0].grade);
    ASSERT_TRUE(s.project.clips[1].grade);
    EXPECT_FALSE(s.project.clips[1].grade->look);
    EXPECT_EQ(s.project.clips[1].grade->exposure, 0.5);
    EXPECT_FALSE(s.project.clips[2].grade);

    LI::setFrameSize(s.project, 1080, 1920);
    EXPECT_EQ(s.project.width, 1080);
    EXPECT_EQ(s.project.height, 1920);
    // Choosing a frame size also locks the project's settings.
    EXPECT_TRUE(s.project.settingsLocked);

    const Uuid id = s.project.clips[2].id;
    // Speeds are held between 0.05 and 100, so 500 and 0.01 end up at the limits and are not
    // refused.
    LI::setSpeedTo(s.project, {id}, 500);
    EXPECT_DOUBLE_EQ(clip(s.project, id)->speed, 100);
    LI::setSpeedTo(s.project, {id}, 0.01);
    EXPECT_DOUBLE_EQ(clip(s.project, id)->speed, 0.05);
}

}  // namespace
}  // namespace lumivane
