// The automatic-plan check and the live tool-call check: their judges, their lines, and the two groups run
// one after the other on made-up libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "SelfTestSamples.h"
#include "analysis/AnalysisCache.h"
#include "editor/EditorModel.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/groups/AutoPlanGroup.h"
#include "selfcheck/groups/McpToolsGroup.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Json = nlohmann::json;

// Sixty seconds over 128 is 15/32, which binary holds exactly, so multiples and sums of beats
// carry no rounding. The small misses added in the cases below are then what decides them.
constexpr double beat = 0.46875;
// Ordered comparisons with this value are false, so a judge handles it rightly only if it passes
// what is shown to be in range, not what is not shown to be out of it.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Beats 0 … count − 1 of an exact 128-a-minute grid.
std::vector<double> beatGrid(int count) {
    std::vector<double> beats;
    for (int i = 0; i < count; ++i) beats.push_back(i * beat);
    return beats;
}

// The analysis of the test song as it should come out: 40 s, every beat on the grid, bars from the first.
MusicAnalysis exactSongAnalysis() {
    MusicAnalysis analysis;
    analysis.duration = 40;
    analysis.bpm = 128;
    // The beats run from 0 to 84 × 0.46875 = 39.375 s, within the 40 s above. The bar phase below
    // is an index into this list, not a time.
    analysis.beats = beatGrid(85);
    analysis.barPhase = 0;
    // One energy value goes with each beat. The case without beats further down empties both
    // lists, so that their lengths still agree.
    analysis.energy.assign(analysis.beats.size(), 0.5f);
    return analysis;
}

EditDecision::Shot shot(const MediaAsset& asset, double source, double duration) {
    EditDecision::Shot s;
    s.asset = asset;
    s.source = source;
    s.duration = duration;
    return s;
}

// A tempo 1.4 off 128 passes and one 1.5 off fails, on both sides. Moving the tolerance past
// either number breaks a case here.
TEST(AutoPlanJudges, Tempo) {
    const std::pair<double, bool> cases[] = {{128, true},   {129.4, true},  {129.5, false},
                                             {126.6, true}, {126.5, false}, {nan, false}};
    for (const auto& [bpm, passes] : cases) EXPECT_EQ(nearTestTempo(bpm), passes) << bpm;
}

// Even gaps are not enough: the beats must also lie on the grid. The late beat makes one gap
// 0.49975 and the next 0.43775, while the shifted list keeps every gap at 0.46875 and is refused
// for its distance from the grid alone.
TEST(AutoPlanJudges, SteadyBeats) {
    std::vector<double> late = beatGrid(10);
    late[5] += 0.031;  // its gaps are 0.031 off
    std::vector<double> shifted = beatGrid(10);
    for (double& b : shifted) b += 0.045;  // even gaps, off the grid
    std::vector<double> withNaN = beatGrid(10);
    withNaN[3] = nan;
    // A single beat at 0.2 s is far from the grid and still counts as steady, as does an empty
    // list: with fewer than two beats there is no gap to judge. Such a result says nothing about
    // the song, so the number of beats matters beside it.
    const std::pair<std::vector<double>, bool> cases[] = {
        {{}, true}, {{0.2}, true}, {beatGrid(85), true}, {late, false}, {shifted, false}, {withNaN, false}};
    for (const auto& [beats, steady] : cases) EXPECT_EQ(beatsSteady(beats), steady) << ::testing::PrintToString(beats);
}

TEST(AutoPlanJudges, CutPointsOnTheBeat) {
    const MediaAsset a = sampleAsset(MediaKind::video, 10, false);
    struct Case {
        std::vector<double> beats;
        std::vector<EditDecision::Shot> shots;
        bool onBeat;
        double length;
    };
    // Shots are laid end to end and each end must land within 0.002 s of a beat, the limit itself
    // being a miss: 0.0019 short passes, 0.002 short or over fails. In the last case the first
    // shot ends 1.0 s in, 0.0625 s past a beat, and the second brings the total to 3.75 s, which
    // is 8 beats. The good second end must not wipe out the miss.
    const Case cases[] = {
        {beatGrid(20), {shot(a, 0, 4 * beat), shot(a, 5, 2 * beat)}, true, 6 * beat},
        {beatGrid(20), {}, true, 0},
        {{}, {shot(a, 0, 4 * beat)}, false, 4 * beat},  // no beats with one shot
        {beatGrid(20), {shot(a, 0, 2 * beat - 0.0019)}, true, 2 * beat - 0.0019},
        {beatGrid(20), {shot(a, 0, 2 * beat - 0.002)}, false, 2 * beat - 0.002},
        {beatGrid(20), {shot(a, 0, 2 * beat + 0.002)}, false, 2 * beat + 0.002},
        // A miss stays a miss, and the length is still summed.
        {beatGrid(20), {shot(a, 0, 1.0), shot(a, 2, 4 * beat - 1.0 + 4 * beat)}, false, 8 * beat},
    };
    for (const Case& c : cases) {
        const BeatWalk walk = walkCutPoints(beat, c.shots, c.beats);
        EXPECT_EQ(walk.onBeat, c.onBeat) << c.shots.size();
        EXPECT_NEAR(walk.cutLength, c.length, 1e-12);
    }
}

TEST(AutoPlanJudges, CutOnBars) {
    // Beats from the second of the grid on: beat index 3 falls on the bar line at 1.875 s.
    std::vector<double> beats;
    // Index i holds the time (i + 1) × 0.46875, so index and grid position differ by one. A judge
    // that mixed up the two would be caught by the cases below.
    for (int i = 1; i <= 40; ++i) beats.push_back(i * beat);
    const auto at = [&](int index) { return beats[static_cast<std::size_t>(index)]; };
    struct Case {
        const char* what;
        int barPhase;
        int start;  // the index of the beat the cut starts on
        double length;
        bool onBar;
    };
    // Several rows are chosen so that the index arithmetic alone would accept them. An end off
    // every beat has index −1, and −1 − 3 = −4 is a whole bar of 4 beats. A bar phase of 43 gives
    // 3 − 43 = −40 and one of −1 gives 3 + 1 = 4, both multiples of 4, so only a check against the
    // 40 beats refuses them. Phase 0 points at 0.46875 s, which is no multiple of the 1.875 s bar.
    // A phase after the start is allowed: 3 − 7 = −4 passes, 4 − 7 = −3 does not.
    const Case cases[] = {
        {"bar to bar", 3, 3, 8 * beat, true},
        {"a later bar to a bar", 3, 7, 4 * beat, true},
        {"ends off every beat, starting 3 into a bar", 3, 3, 100.0, false},
        {"ends off every beat, starting 7 into the beats", 3, 7, 50.0, false},
        {"starts a beat before a bar line", 3, 2, 8 * beat, false},
        {"ends a beat early", 3, 3, 7 * beat, false},
        {"starts a whole bar before the bar phase", 7, 3, 4 * beat, true},
        {"starts a beat after a bar before the bar phase", 7, 4, 4 * beat, false},
        {"bar phase off the bar grid", 0, 0, 4 * beat, false},
        {"bar phase past the beats", 43, 3, 4 * beat, false},
        {"negative bar phase", -1, 3, 4 * beat, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cutOnBars(beats, c.barPhase, at(c.start), c.length), c.onBar) << c.what;
    EXPECT_FALSE(cutOnBars(beats, 3, at(3) + 0.01, 8 * beat)) << "a start off every beat";
    // No beat within reach gives −1, not the closest index, so callers have to test for it before
    // doing sums with the result.
    EXPECT_EQ(beatIndexNear(beats, 100.0), -1);
    EXPECT_EQ(beatIndexNear(beats, at(3) + 0.0019), 3);
    EXPECT_EQ(beatIndexNear(beats, at(3) + 0.002), -1);
}

TEST(AutoPlanJudges, SourcesInsideAndClashes) {
    const MediaAsset a = sampleAsset(MediaKind::video, 6, false);
    const MediaAsset b = sampleAsset(MediaKind::video, 6, false);
    struct Case {
        const char* what;
        std::vector<EditDecision::Shot> shots;
        bool inside, clash;
    };
    // The two verdicts are independent: a shot outside its asset need not clash, and clashing
    // shots can both lie inside. Clashes count per asset and between shots that are not
    // neighbours: the third row has 3–5 and 1–3.001 of one asset with another asset's shot between
    // them. Touching ends are no clash. The assets last 6 s, and an end at 6.001 is still inside
    // while 6.0011 is not.
    const Case cases[] = {
        {"touching stretches", {shot(a, 0, 2), shot(a, 2, 2)}, true, false},
        {"overlapping stretches", {shot(a, 0, 2), shot(a, 1.999, 2)}, true, true},
        {"a later shot before an earlier one, overlapping", {shot(a, 3, 2), shot(b, 0, 1), shot(a, 1, 2.001)}, true, true},
        {"the same stretch of two assets", {shot(a, 0, 3), shot(b, 0, 3)}, true, false},
        {"ending 0.001 past the asset", {shot(a, 4, 2.001)}, true, false},
        {"ending 0.0011 past the asset", {shot(a, 4, 2.0011)}, false, false},
        {"a negative source", {shot(a, -0.01, 1)}, false, false},
        {"a source that is not a number", {shot(a, nan, 1)}, false, false},
        {"no shots", {}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allShotsInsideAssets(c.shots), c.inside) << c.what;
        EXPECT_EQ(shotsClash(c.shots), c.clash) << c.what;
    }
}

TEST(AutoPlanJudges, TitleReadings) { EXPECT_TRUE(titleReadingsHold()); }

// One good timeline is built first, then each case changes a copy of it, or the plan, in a single
// respect. A refusal can therefore be put down to that one change.
TEST(AutoPlanJudges, BuiltTimelineAgainstThePlan) {
    Project built;
    const Uuid song = Uuid::random();
    const Uuid v1 = built.videoTracks.front().id;
    EditDecision plan;
    plan.look = "Mono";
    const MediaAsset a = sampleAsset(MediaKind::video, 6, false);
    plan.shots = {shot(a, 0, 2), shot(a, 3, 1.5)};
    // The starts are running sums of the planned durations: the first shot fills 0–2 and the
    // second 2–3.5. That is also why the song clip below lasts 3.5 s.
    for (const auto& [start, length] : {std::pair{0.0, 2.0}, std::pair{2.0, 1.5}}) {
        Clip clip = selfTestClip(ClipKind::video, v1, a.id, start, length);
        clip.grade = ColorGrade{};
        clip.grade->look = "Mono";
        built.clips.push_back(clip);
    }
    built.clips.push_back(selfTestClip(ClipKind::audio, built.audioTracks.front().id, song, 0, 3.5));
    EXPECT_TRUE(builtMatchesPlan(built, plan, song));
    EXPECT_FALSE(builtMatchesPlan(built, plan, Uuid::random())) << "the song not placed";

    // The title is checked both ways: a title clip without a planned title is refused, and so is a
    // planned title without its clip.
    Project titled = built;
    Clip title = selfTestClip(ClipKind::text, built.videoTracks[1].id, std::nullopt, 0, 2);
    title.text.string = "Trip";
    titled.clips.push_back(title);
    EXPECT_FALSE(builtMatchesPlan(titled, plan, song)) << "a title the plan has not";
    plan.title = "Trip";
    EXPECT_TRUE(builtMatchesPlan(titled, plan, song));
    EXPECT_FALSE(builtMatchesPlan(built, plan, song)) << "the plan's title missing";
    // Without this the cases below would be refused for the missing title and would prove nothing
    // about gaps, looks or shots.
    plan.title.clear();

    // The second clip is replaced by the same one starting at 2.1, which leaves 0.1 s empty after
    // the first clip ends at 2.0.
    Project gap = built;
    gap.clips.removeIf([](const Clip& c) { return c.kind == ClipKind::video && c.start > 0; });
    Clip late = selfTestClip(ClipKind::video, v1, a.id, 2.1, 1.5);
    late.grade = ColorGrade{};
    late.grade->look = "Mono";
    gap.clips.push_back(late);
    EXPECT_FALSE(builtMatchesPlan(gap, plan, song)) << "a gap";
    // Here the replacement sits at the right time, but it gets no grade, so the look is all that
    // differs.
    Project plain = built;
    plain.clips.removeIf([](const Clip& c) { return c.kind == ClipKind::video && c.start > 0; });
    plain.clips.push_back(selfTestClip(ClipKind::video, v1, a.id, 2.0, 1.5));
    EXPECT_FALSE(builtMatchesPlan(plain, plan, song)) << "a clip without the look";
    plan.shots.push_back(shot(a, 5, 0.5));
    EXPECT_FALSE(builtMatchesPlan(built, plan, song)) << "a shot without its clip";
}

TEST(AutoPlanGroup, PlansOverMadeUpVideosAndAnExactSong) {
    const std::vector<AnalysedAsset> videos = fakeAnalysedAssets(1, 8);
    Project project;
    for (const AnalysedAsset& v : videos) project.assets.push_back(v.first);
    // Nothing exists at the song's path, so the measuring has to work from the analysis handed in.
    const std::optional<AutoPlanMeasurements> m =
        measureAutoPlan(exactSongAnalysis(), project, videos, "/nonexistent/beat128.caf");
    ASSERT_TRUE(m);
    EXPECT_TRUE(autoPlanPasses(*m)) << autoPlanLine(m);
    // The whole line has to match. The number of shots is left open because it depends on the
    // planner, while the tempo and the 85 beats come straight from the analysis above.
    EXPECT_TRUE(std::regex_match(autoPlanLine(m), std::regex("AUTO PLAN OK bpm=128\\.0 beats=85 steady=true shots=\\d+ "
                                                             "onBeat=true onBar=true inside=true clash=false built=true")))
        << autoPlanLine(m);

    // Each copy spoils one measurement of a passing result, which shows that this measurement
    // alone is enough to fail the group.
    AutoPlanMeasurements fast = *m;
    fast.bpm = 129.5;
    EXPECT_FALSE(autoPlanPasses(fast));
    AutoPlanMeasurements one = *m;
    one.shots = 1;
    EXPECT_FALSE(autoPlanPasses(one)) << "fewer than two shots";
    AutoPlanMeasurements clashing = *m;
    clashing.clash = true;
    EXPECT_EQ(autoPlanLine(clashing).substr(0, 15), "AUTO PLAN FAIL ");

    EXPECT_FALSE(measureAutoPlan(std::nullopt, project, videos, "/nonexistent/beat128.caf"));
    MusicAnalysis beatless = exactSongAnalysis();
    beatless.beats.clear();
    beatless.energy.clear();
    EXPECT_FALSE(measureAutoPlan(beatless, project, videos, "/nonexistent/beat128.caf")) << "a plan without music";
    EXPECT_EQ(autoPlanLine(std::nullopt), "AUTO PLAN FAIL no plan");
}

TEST(AutoPlanGroup, AnalysesTheLibrarysVideosInOrder) {
    TempFolder media;
    // Makes a real file in the media folder and an asset that points at it. The length of 1 s
    // given to the asset matches the length asked of the generated media.
    const auto asset = [&](MediaKind kind, const std::string& name, const Arguments& arguments) {
        MediaAsset a = sampleAsset(kind, 1, false, name);
        a.path = makeMediaFile(media, name, arguments).string();
        return a;
    };
    const MediaAsset first = asset(MediaKind::video, "first.mp4", joined(videoInput("testsrc", 160, 90, 25, 1), h264Options()));
    const MediaAsset tone = asset(MediaKind::audio, "tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}));
    MediaAsset missing = sampleAsset(MediaKind::video, 1, false, "missing");
    missing.path = (media.path() / "missing.mp4").string();
    MediaAsset second = asset(MediaKind::video, "second.mp4", joined(videoInput("testsrc2", 160, 90, 25, 1), h264Options()));
    // A converted copy is what is read.
    second.playablePath = second.path;
    // The path is overwritten only after it was copied to the playable path. From here on the
    // original does not exist, so an analysis of this asset can only have come from the copy.
    second.path = (media.path() / "gone.mov").string();
    Project project;
    // The order is neither alphabetical nor the order of creation, so the result shows that the
    // library's own order is kept. The sound and the video without a file drop out and leave no
    // empty entry behind.
    project.assets.assign({second, tone, missing, first});

    const std::vector<AnalysedAsset> analysed = analyseLibraryVideos(project, std::chrono::minutes(5));
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_EQ(analysed[0].first, second);
    EXPECT_EQ(analysed[1].first, first);
    EXPECT_FALSE(analysed[0].second.samples.empty());
    // The analyses are kept in this process's home, and the sound file was never analysed.
    const std::string home = std::getenv("LUMIVANE_HOME");
    // The cache is looked up by the path that was read, which for the second video is the playable
    // copy and not the original.
    for (const std::string& video : {first.path, *second.playablePath}) {
        const auto cache = analysisCacheURL(video, "clip");
        EXPECT_TRUE(cache.string().starts_with(home)) << cache;
        EXPECT_TRUE(std::filesystem::exists(cache)) << cache;
    }
    EXPECT_FALSE(std::filesystem::exists(analysisCacheURL(tone.path, "clip")));
}

TEST(McpToolsAnswers, ListedClipIDs) {
    // The answer has to be an object with a list under the key, and the first entry's id is taken.
    // One bad entry spoils the whole list: "f" comes first and is valid, yet the 3 after it makes
    // the result empty. A numeric id is not turned into text.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"added": [{"id": "a"}, {"id": "b"}], "right": [{"id": "r"}]})", "a"},
        {R"({"added": {"id": "c"}})", ""},
        {R"({"id": "d"})", ""},
        {R"([{"id": "e"}])", ""},
        {R"({"added": []})", ""},
        {R"({"added": [{"id": 7}]})", ""},
        {R"({"added": [{"id": "f"}, 3]})", ""},
    };
    for (const auto& [answer, id] : cases) EXPECT_EQ(listedClipID(Json::parse(answer), "added"), id) << answer;
    EXPECT_EQ(listedClipID(Json::parse(R"({"added": [{"id": "a"}], "right": [{"id": "r"}]})"), "right"), "r");
    EXPECT_EQ(listedClipID(std::nullopt, "added"), "");
}

TEST(McpToolsLine, FieldsInOrder) {
    // The values are given by position, so reordering the struct's fields changes what this test
    // means. Four flags go in, but the line shows only three of them.
    McpToolsMeasurements m{{"0.0-2.5", "3.0-4.0"}, true, true, true, true, "No clip with id nope. get_project has them."};
    EXPECT_EQ(mcpToolsLine(m), "MCP TOOLS OK v1=[\"0.0-2.5\", \"3.0-4.0\"] grade=true audio=true undo=true "
                               "error=No clip with id nope. get_project has them.");
    // The error is part of what is expected: with every flag true, a run that got no error for the
    // unknown clip still fails.
    m.error.reset();
    EXPECT_EQ(mcpToolsLine(m), "MCP TOOLS FAIL v1=[\"0.0-2.5\", \"3.0-4.0\"] grade=true audio=true undo=true error=none");
    EXPECT_EQ(mcpToolsLine(McpToolsMeasurements{}), "MCP TOOLS FAIL v1=[] grade=false audio=false undo=false error=none");
    EXPECT_EQ(mcpToolsLine(std::nullopt), "MCP TOOLS FAIL ");
}

class McpStage : public ::testing::Test {
protected:
    // The program's tools have to be in place before a group makes its calls, so this runs ahead
    // of each test of the fixture.
    void SetUp() override { useProgramTools(); }

    // AUTO PLAN then MCP TOOLS on a library of made-up assets (no files), without a song analysis.
    std::vector<std::string> runStage(const std::vector<MediaAsset>& library) {
        TempFolder out;
        CollectedRun collected(out.path(), out.path(), SelfTestServices{});
        collected.run.project.assets.assign(library);
        runAutoPlanGroup(collected.run);
        runMcpToolsGroup(collected.run);
        // The verdict covers both groups together. It is kept in the fixture because the run ends
        // with this method, and each call overwrites the one before.
        passed = collected.run.allPassed();
        return collected.lines;
    }
    bool passed = true;
};

TEST_F(McpStage, NoVideoWithSoundOfFourSecondsMakesNoCall) {
    // Each library misses the gate by one condition: the long video is silent, the video with
    // sound lasts 3.9 s, or the long item with sound is no video. The last two have no video at
    // all.
    const std::vector<MediaAsset> libraries[] = {
        {sampleAsset(MediaKind::video, 6, false), sampleAsset(MediaKind::video, 3.9, true)},
        {sampleAsset(MediaKind::audio, 10, true), sampleAsset(MediaKind::video, 8, false)},
        {sampleAsset(MediaKind::image, 0, false)},
        {},
    };
    for (const auto& library : libraries) {
        expectLines(runStage(library), {"AUTO PLAN FAIL no plan", "MCP TOOLS FAIL "});
        EXPECT_FALSE(passed);
    }
}

TEST_F(McpStage, AVideoWithSoundOfExactlyFourSecondsPassesTheGate) {
    // The only fitting asset comes last, behind a short silent video and a long sound, so taking
    // the first video or the first item with sound would fail. The overall verdict is not checked,
    // as AUTO PLAN has already failed the run.
    const std::vector<MediaAsset> library = {sampleAsset(MediaKind::video, 2, false),
                                             sampleAsset(MediaKind::audio, 10, true),
                                             sampleAsset(MediaKind::video, 4.0, true)};
    expectLines(runStage(library), {"AUTO PLAN FAIL no plan",
                                    "MCP TOOLS OK v1=\\[\"0\\.0-2\\.5\", \"3\\.0-4\\.0\"\\] grade=true audio=true "
                                    "undo=true error=No clip with id nope\\. get_project has them\\."});
}

TEST_F(McpStage, TheCallsLeaveTheirStepsOnTheEditor) {
    const MediaAsset sound = sampleAsset(MediaKind::video, 6, true);
    Project project;
    project.assets.assign({sound});
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    const McpToolsMeasurements m = measureMcpTools(*editor, sound);
    EXPECT_TRUE(mcpToolsPasses(m)) << mcpToolsLine(m);
    // The ranges are the same as for the 4 s video above, so they do not grow with the asset, here
    // 6 s long.
    EXPECT_EQ(m.ranges, (std::vector<std::string>{"0.0-2.5", "3.0-4.0"}));
    // The undos went back to the empty timeline; redo brings back the six steps, the last the ripple delete.
    int redone = 0;
    // Counting redos gives the number of steps the calls made, since the measuring itself ends
    // with everything undone. One edit split into two undo steps would show here as a seventh.
    while (editor->canRedo()) {
        editor->redo();
        ++redone;
    }
    EXPECT_EQ(redone, 6);
    EXPECT_EQ(videoClips(editor->project().clips).size(), 2u);
}

}  // namespace
}  // namespace lumivane
