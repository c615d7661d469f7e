// The improver's song-fit, recipe and longer checks: the three calls on the program's own improver, and the
// judges on hand-made applied projects, so each key can fail without the improver.
#include <gtest/gtest.h>

#include <regex>

#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/SongFitChecks.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {
namespace {

// The fit with V1 holding clips of 8 s each (alternately A and B, from source 0) ending at `end`.
Project mainTrackEndingAt(const SongFitProject& fit, double end, int count = 3) {
    // Clip i starts at end - 8 * (count - i), so the last one always stops at `end`: with end 24
    // and three clips the starts are 0, 8 and 16. An end below 8 * count puts the first start
    // before zero, as 22.9 does with -1.1.
    Project p = fit.project;
    // This drops the title and other clips too, but the tracks and assets stay, so callers can
    // still put a song on audioTracks[0].
    p.clips = {};
    for (int i = 0; i < count; ++i)
        p.clips.push_back(testVideoClip(i % 2 ? fit.b.id : fit.a.id, fit.v1, end - 8.0 * (count - i), 8, 0));
    return p;
}

// The two ASSERTs stop the test before it indexes videoTracks[2] and clips[6]. 120 beats with the
// last at 59.5 s fit one beat every half second from 0.
TEST(SongFitChecks, ProjectHoldsTheEditTheSongAndTheDoubledTitle) {
    const SongFitProject fit = songFitProject();
    ASSERT_EQ(fit.project.videoTracks.size(), 3u);
    ASSERT_EQ(fit.project.clips.size(), 7u);
    EXPECT_EQ(fit.project.assets.size(), 3u);
    EXPECT_EQ(fit.project.assets[2].path, "/tmp/song.m4a");
    EXPECT_EQ(fit.music.beats.size(), 120u);
    EXPECT_DOUBLE_EQ(fit.music.beats.back(), 59.5);
    EXPECT_EQ(fit.project.clips[5].text.string, "Hi");
    EXPECT_EQ(fit.project.clips[6].trackID, fit.project.videoTracks[2].id);
    EXPECT_EQ(songFitAnalyses(fit).size(), 2u) << "the song has no clip analysis";
}

// regex_match has to cover the whole detail, so each key is pinned to true while the cut times,
// the lengths and the text around them stay free.
TEST(SongFitChecks, ProgramImproverPassesAllThree) {
    const SongFitProject fit = songFitProject();
    const Project before = fit.project;
    const SongFitResults results = runSongFitChecks(fit);
    EXPECT_TRUE(results.passed) << results.detail;
    EXPECT_TRUE(std::regex_match(
        results.detail,
        std::regex(".* \\| gapless=true beats=true bar=true repeats=true trimmed=true song=true title=true "
                   "cuts=\\[[0-9., ]*\\] \\| recipe=true length=[0-9.]+ .* \\| longer=true end=[0-9.]+ .*")))
        << results.detail;
    EXPECT_EQ(fit.project.clips.size(), before.clips.size()) << "the checks work on copies";
}

// The untouched edit ends at 17 s and meets only the gapless and beats keys. With no clips, beats,
// bar and trimmed hold because nothing breaks them, while gapless, repeats, song and title need
// something to be there. No single true key therefore proves that a plan did any work.
TEST(SongFitChecks, UnchangedAndEmptyMainTracks) {
    const SongFitProject fit = songFitProject();
    // A plan without tasks leaves the song-fit project itself.
    const SongFitKeys same = judgeSongFit(fit.project, fit);
    EXPECT_EQ(songFitSegment(same, "s"), "s | gapless=true beats=true bar=false repeats=false trimmed=false "
                                         "song=false title=false cuts=[5.0, 10.0, 15.0, 17.0]");
    EXPECT_FALSE(songFitPasses(same));
    EXPECT_FALSE(judgeRecipe(fit.project, fit).recipe);
    EXPECT_DOUBLE_EQ(judgeRecipe(fit.project, fit).length, 17.0);
    // The empty list stands for the improver's notes, so this failure comes from the timeline
    // alone.
    EXPECT_FALSE(judgeLonger(fit.project, {}, fit).longer);
    EXPECT_DOUBLE_EQ(judgeLonger(fit.project, {}, fit).end, 17.0);

    Project empty = fit.project;
    empty.clips = {};
    const SongFitKeys none = judgeSongFit(empty, fit);
    EXPECT_EQ(songFitSegment(none, "s"), "s | gapless=false beats=true bar=true repeats=false trimmed=true "
                                         "song=false title=false cuts=[]");
    EXPECT_EQ(judgeRecipe(empty, fit).length, 0.0);
    EXPECT_FALSE(judgeRecipe(empty, fit).recipe);
    EXPECT_FALSE(judgeLonger(empty, {}, fit).longer);
}

// The song clip covers 0 to 24 s, exactly the main track's span, and only its fade-out changes
// between the two judgements. The bar key holds at 24 s, where the unchanged edit's 17 s failed
// it.
TEST(SongFitChecks, SongNeedsAFadeOutAtTheEnd) {
    const SongFitProject fit = songFitProject();
    Project p = mainTrackEndingAt(fit, 24);
    p.clips.push_back(selfTestClip(ClipKind::audio, p.audioTracks[0].id, fit.song.id, 0, 24));
    EXPECT_FALSE(judgeSongFit(p, fit).song);
    p.clips.edit(p.clips.size() - 1).fadeOut = 2;
    EXPECT_TRUE(judgeSongFit(p, fit).song);
    EXPECT_TRUE(judgeSongFit(p, fit).bar);
}

// An end at 24 s passes in the table, so the last two calls fail for another reason: a note from
// the improver, or only two clips, which then start at 8 s.
TEST(SongFitChecks, LongerEndsWithinTwoSecondsOfTwentyFive) {
    const SongFitProject fit = songFitProject();
    const struct {
        double end;
        bool passes;
    } cases[] = {{24, true}, {26.9, true}, {27.1, false}, {22.9, false}};
    for (const auto& c : cases) EXPECT_EQ(judgeLonger(mainTrackEndingAt(fit, c.end), {}, fit).longer, c.passes) << c.end;
    EXPECT_FALSE(judgeLonger(mainTrackEndingAt(fit, 24), {"could not"}, fit).longer) << "notes";
    EXPECT_FALSE(judgeLonger(mainTrackEndingAt(fit, 24, 2), {}, fit).longer) << "two clips";
}

TEST(SongFitChecks, RecipeSpansFromTwoToFourPointZeroFive) {
    const SongFitProject fit = songFitProject();
    // The clip starts at 1 s, so a length of 4.05 ends at 5.05 s and still passes: the limit is on
    // the length, not on the end time.
    const auto monoVertical = [&](double length, bool song) {
        Project p = fit.project;
        p.width = 1080;
        p.height = 1920;
        Clip clip = testVideoClip(fit.a.id, fit.v1, 1, length, 0);
        // The grade is optional and has to be given a value before its look can be set.
        clip.grade = ColorGrade{};
        clip.grade->look = "Mono";
        p.clips = {clip};
        if (song) p.clips.push_back(selfTestClip(ClipKind::audio, p.audioTracks[0].id, fit.song.id, 0, 4));
        return p;
    };
    // Both limits are included, and 0.01 beyond either one fails. The last row has a good length
    // and fails only because of the song.
    const struct {
        double length;
        bool song, passes;
    } cases[] = {{4.05, false, true}, {2.0, false, true}, {4.06, false, false}, {1.99, false, false}, {4, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(judgeRecipe(monoVertical(c.length, c.song), fit).recipe, c.passes) << c.length << " " << c.song;
    // A length of 4 without a song lies inside the limits, so only the swapped frame size can make
    // this fail.
    Project horizontal = monoVertical(4, false);
    horizontal.width = 1920;
    horizontal.height = 1080;
    EXPECT_FALSE(judgeRecipe(horizontal, fit).recipe);
}

TEST(SongFitChecks, MissingOutcomesSayNoPlanAndFail) {
    const SongFitProject fit = songFitProject();
    int call = 0;
    // The counter is shared by reference across the calls, so only the first one, the song fit,
    // comes back empty. The recipe check still has to run and report after it.
    const ImproveCall firstGivesNone = [&](const Project& p, const LocalImprover::Analyses& a,
                                           const std::optional<MusicAnalysis>& m, const LocalRecipe& r) {
        return ++call == 1 ? std::nullopt : improveWithoutSong(p, a, m, r);
    };
    const SongFitResults first = runSongFitChecks(fit, firstGivesNone);
    EXPECT_FALSE(first.passed);
    // rfind with position 0 tests only the start of the text, which leaves the recipe's own result
    // open.
    EXPECT_EQ(first.detail.rfind("no plan | recipe=", 0), 0u) << first.detail;

    const ImproveCall never = [](const Project&, const LocalImprover::Analyses&, const std::optional<MusicAnalysis>&,
                                 const LocalRecipe&) { return std::optional<LocalImprover::Outcome>(); };
    const SongFitResults none = runSongFitChecks(fit, never);
    EXPECT_FALSE(none.passed);
    // The song-fit part says a bare "no plan", while the other two put their name before it.
    EXPECT_EQ(none.detail, "no plan | recipe: no plan | longer: no plan");
}

}  // namespace
}  // namespace lumivane
