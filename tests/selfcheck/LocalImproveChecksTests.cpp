// The keep-only, sound-effect, grounding and length checks and the LOCAL IMPROVE line: the program's own
// readers and improver, and the judges on hand-made projects and groundings.
#include <gtest/gtest.h>

#include <regex>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LocalImproveChecks.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(LocalImproveChecks, ProgramPlannersPassAndTheLineCarriesEverySegment) {
    const SongFitProject fit = songFitProject();
    // Both check runs write into the same results, each adding its segments to the detail, so
    // their order here is the order of the segments in the line.
    SongFitResults results = runSongFitChecks(fit);
    runNarrowingChecks(fit, results);
    EXPECT_TRUE(results.passed) << results.detail;
    const std::string line = localImproveLine(results, true);
    // regex_match has to cover the whole line, so a missing or an extra segment fails. Where a
    // part is written [^|] it can't run on into the next segment.
    EXPECT_TRUE(std::regex_match(
        line, std::regex("LOCAL IMPROVE OK [^|]+ \\| gapless=true .* \\| recipe=true .* \\| longer=true .* \\| "
                         "only=true read=true [^|]* \\| sfx=true placed=3 [^|]* \\| check=true lengths=true")))
        << line;

    TempFolder folder;
    CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    // The last argument is the verdict of the MENTIONS line. The results themselves passed above,
    // so the failure here comes from that argument alone.
    reportLocalImprove(collected.run, results, false);
    ASSERT_EQ(collected.lines.size(), 1u);
    EXPECT_EQ(collected.lines[0].rfind("LOCAL IMPROVE FAIL ", 0), 0u) << "a failing MENTIONS line fails it";
    EXPECT_FALSE(collected.run.allPassed());
}

TEST(LocalImproveChecks, OnlyKeepsATwoShotsClosedUpAndNothingElse) {
    const SongFitProject fit = songFitProject();
    EXPECT_FALSE(judgeOnly(fit.project, true, fit)) << "a plan without tasks keeps all four shots";
    // Builds what is left after keeping only shot A: two pieces of it on the first video track,
    // the first from 0 to 5 s. With (5, 5, false) the second follows at once and ends at 10 s, the
    // one arrangement that is accepted. Each other call spoils one thing, and a tenth of a second
    // is already too much.
    const auto keptA = [&](double secondStart, double secondLength, bool title) {
        Project p = fit.project;
        p.clips = {testVideoClip(fit.a.id, fit.v1, 0, 5, 0), testVideoClip(fit.a.id, fit.v1, secondStart, secondLength, 5)};
        if (title) p.clips.push_back(fit.project.clips[5]);
        return p;
    };
    EXPECT_TRUE(judgeOnly(keptA(5, 5, false), true, fit));
    EXPECT_FALSE(judgeOnly(keptA(5, 5, false), false, fit)) << "read must hold";
    EXPECT_FALSE(judgeOnly(keptA(5, 4.9, false), true, fit));
    EXPECT_FALSE(judgeOnly(keptA(5.1, 5, false), true, fit)) << "a gap";
    EXPECT_FALSE(judgeOnly(keptA(5, 5, true), true, fit)) << "a title left";
    Project withSong = keptA(5, 5, false);
    withSong.clips.push_back(fit.project.clips[4]);
    EXPECT_FALSE(judgeOnly(withSong, true, fit));
}

TEST(LocalImproveChecks, EffectsMustHoldEachCutOnATrackOfTheirOwn) {
    const SongFitProject fit = songFitProject();
    // Four shots of 5 s meet at three points. The start at 0 and the end at 20 are not cuts, so
    // three effects are wanted.
    EXPECT_EQ(cutPoints(fit.project, fit.v1), (std::vector<double>{5, 10, 15}));
    const Uuid whoosh = Uuid::random();
    const Uuid a2 = fit.project.audioTracks[1].id;
    const Uuid a1 = fit.project.audioTracks[0].id;
    struct Case {
        std::vector<std::pair<double, Uuid>> effects;  // start and track, 1 s each
        bool sfx;
        const char* what;
    };
    // Each effect lasts 1 s. From 4.5 it runs to 5.5 and holds the cut at 5. From 4.0 it ends
    // exactly on the cut, which still counts, but starting at 5.0 does not. All of them must share
    // one track, and it can't be the song's.
    const Case cases[] = {
        {{{4.5, a2}, {9.5, a2}, {14.5, a2}}, true, "centred"},
        {{{4.0, a2}, {9.0, a2}, {14.0, a2}}, true, "ending on the cuts"},
        {{{5.0, a2}, {9.5, a2}, {14.5, a2}}, false, "starting on a cut"},
        {{{4.5, a2}, {9.5, a2}}, false, "two for three cuts"},
        {{{4.5, a2}, {9.5, a1}, {14.5, a2}}, false, "two tracks"},
        {{{4.5, a1}, {9.5, a1}, {14.5, a1}}, false, "on the song's track"},
        {{}, false, "none"},
    };
    for (const Case& c : cases) {
        Project p = fit.project;
        for (const auto& [start, track] : c.effects)
            p.clips.push_back(selfTestClip(ClipKind::audio, track, whoosh, start, 1));
        const SoundEffectKeys keys = judgeSoundEffects(p, whoosh, fit.v1);
        EXPECT_EQ(keys.sfx, c.sfx) << c.what;
        // The count reports every effect that was placed, also when the verdict is false.
        EXPECT_EQ(keys.placed, static_cast<int>(c.effects.size())) << c.what;
    }
}

TEST(LocalImproveChecks, GroundingAndLengthsFailOnAWrongReader) {
    EXPECT_TRUE(groundingHolds());
    EXPECT_TRUE(lengthReadingsHold());
    // Returns the recipe untouched, as if nothing in it had to be supported by the request. Both
    // checks must notice that.
    const Grounding keepsAll = [](const LocalRecipe& r, const QString&) { return r; };
    EXPECT_FALSE(groundingHolds(keepsAll));
    EXPECT_FALSE(lengthReadingsHold(keepsAll)) << "keeps 100 for \"what's 5+5?\"";
    // Right for every request but one: it lets the program's reader work first and then sets 30
    // seconds for "make it 30s". A single wrong length is enough to fail the check.
    const Grounding readsRequest = [](const LocalRecipe& r, const QString& request) {
        LocalRecipe g = groundWithProgram(r, request);
        if (request == "make it 30s") g.seconds = 30;
        return g;
    };
    EXPECT_FALSE(lengthReadingsHold(readsRequest));
}

TEST(LocalImproveChecks, NoPlansStillWriteReadAndTheLengthSegment) {
    const SongFitProject fit = songFitProject();
    // Starts with some text and a pass, so the test can see that the checks append to the detail
    // and turn the verdict to false.
    SongFitResults results{"x", true};
    // An improver that never has a plan. The read, check and lengths values do not depend on one,
    // so they still come out true in the expected detail.
    const ImproveCall never = [](const Project&, const LocalImprover::Analyses&, const std::optional<MusicAnalysis>&,
                                 const LocalRecipe&) { return std::optional<LocalImprover::Outcome>(); };
    runNarrowingChecks(fit, results, never);
    EXPECT_FALSE(results.passed);
    EXPECT_EQ(results.detail, "x | only: no plan (read=true) | sfx: no plan | check=true lengths=true");
}

}  // namespace
}  // namespace lumivane
