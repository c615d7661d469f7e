// The made-up values, planner drivers, mappings, predicates and the shortcut steps of the self-test kit.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assistant/LocalPointed.h"
#include "model/Date.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/kit/Fixtures.h"
#include "settings/ShortcutStore.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

// Checks the self-test kit's building blocks against small values worked out by hand. The early
// tests build assets, analyses, clips and plans in memory and pass them to the formatters, finders
// and predicates. The later ones hand the same kind of values to the planners: an auto cut to a
// song, and typed requests that edit a small three-clip timeline. Those edits are compared as
// short row texts or as asset ids, and the project passed in has to stay unchanged. The last test
// keeps its shortcuts in a preferences file of its own.
TEST(KitFixtures, MadeUpAssetsAndAnalyses) {
    const MediaAsset silent = fakeSilentMovieAsset("a");
    EXPECT_EQ(silent.path, "/tmp/a.mov");
    EXPECT_EQ(silent.name, "a");
    EXPECT_FALSE(silent.hasAudio);
    EXPECT_EQ(silent.endSecond, 10);
    const MediaAsset movie = fakeMovieAsset("B");
    EXPECT_EQ(movie.path, "/tmp/B.mov");
    EXPECT_EQ(movie.name, "B");
    EXPECT_TRUE(movie.hasAudio);
    EXPECT_EQ(movie.endSecond, 8);
    EXPECT_EQ(movie.width, 1920);
    EXPECT_EQ(movie.height, 1080);
    EXPECT_EQ(movie.fps, 30);

    const auto [m4, analysis4] = fakeAnalysedAsset(4);
    EXPECT_EQ(m4.name, "m4");
    EXPECT_EQ(m4.path, "/tmp/m4.mov");
    EXPECT_EQ(m4.endSecond, 6);
    ASSERT_TRUE(analysis4.created);
    EXPECT_DOUBLE_EQ(Date{*analysis4.created}.unixTime(), 400);
    // Twelve samples half a second apart fill the 6 s asset: the last has index 11 and lies at 11
    // × 0.5 = 5.5 s.
    ASSERT_EQ(analysis4.samples.size(), 12u);
    for (const auto& s : analysis4.samples) EXPECT_DOUBLE_EQ(s.luma, 0.5);
    EXPECT_DOUBLE_EQ(analysis4.samples[11].time, 5.5);
    EXPECT_DOUBLE_EQ(analysis4.samples[11].sharpness, 61);
    EXPECT_DOUBLE_EQ(analysis4.samples[7].motion, 0.03);
    EXPECT_DOUBLE_EQ(fakeAnalysedAsset(3).second.samples[0].luma, 0.4);
    // Because ids are new on each call, a test has to keep the asset it made; building it again
    // with the same number gives one that no longer matches by id.
    EXPECT_NE(fakeAnalysedAsset(3).first.id, fakeAnalysedAsset(3).first.id) << "a new id each time";

    const ClipAnalysis test = testClipAnalysis();
    // Both ends are included: 10 s in steps of 0.25 s is 40 steps and so 41 samples.
    ASSERT_EQ(test.samples.size(), 41u);
    const auto sharpest = std::max_element(test.samples.begin(), test.samples.end(),
                                           [](const auto& a, const auto& b) { return a.sharpness < b.sharpness; });
    EXPECT_DOUBLE_EQ(sharpest->time, 5.0);
    EXPECT_DOUBLE_EQ(sharpest->sharpness, 400);
    EXPECT_DOUBLE_EQ(test.samples.back().time, 10);
    // Sharpness falls from 400 at the middle to below zero at the end, so these made-up values are
    // not clamped.
    EXPECT_DOUBLE_EQ(test.samples.back().sharpness, -350);

    const SceneTags::Tag tag = makeSceneTag("dog");
    EXPECT_EQ(tag, (SceneTags::Tag{"dog", 0.9, {1.0}}));
}

TEST(KitFixtures, TestClipsOnTheFirstTrack) {
    Project project;
    const Uuid asset = Uuid::random();
    // The project has no clips yet, so the new one begins at 0; the last argument is its duration.
    appendFirstTrackClip(project, asset, 2.5);
    ASSERT_EQ(project.clips.size(), 1u);
    const Clip& c = project.clips[0];
    EXPECT_EQ(c.trackID, project.videoTracks[0].id);
    EXPECT_EQ(c.assetID, asset);
    EXPECT_EQ(c.kind, ClipKind::video);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.duration, 2.5);
    EXPECT_EQ(c.color, (RGBA{0.16, 0.16, 0.2, 1}));
    EXPECT_EQ(c.text, TextStyle{});
    // The three numbers are start, duration and source start, in that order: the clip sits at 3 s
    // and plays its media from 0.5 s.
    const Clip placed = testVideoClip(asset, project.videoTracks[1].id, 3, 1, 0.5);
    EXPECT_EQ(placed.start, 3);
    EXPECT_EQ(placed.sourceStart, 0.5);
}

TEST(KitFixtures, ShotsTextEarliestClipAndClipsOnATrack) {
    EditDecision decision;
    decision.shots = {{fakeSilentMovieAsset("x"), 1, 2.5}, {fakeSilentMovieAsset("y"), 12.25, 3}};
    // Each shot reads as start+length with two decimals, joined by commas without a space. The
    // length is not an end time: 1.00+2.50 runs to 3.5 s.
    EXPECT_EQ(decisionShotsText(decision), "1.00+2.50,12.25+3.00");
    EXPECT_EQ(decisionShotsText(std::nullopt), "");

    Project project;
    const Uuid v1 = project.videoTracks[0].id, v2 = project.videoTracks[1].id;
    // Two clips start at 1 on different tracks and one starts at 3, so the same three clips test
    // both the tie and the track filter.
    const Clip at3 = testVideoClip(Uuid(), v1, 3, 1, 0), first1 = testVideoClip(Uuid(), v2, 1, 1, 0),
               second1 = testVideoClip(Uuid(), v1, 1, 1, 0);
    // On equal starts the one listed first wins, whatever its track; the clip at 3 is passed over
    // although it heads the list.
    EXPECT_EQ(earliestClip({at3, first1, second1})->id, first1.id);
    EXPECT_FALSE(earliestClip({}));
    project.clips = SharedList<Clip>{at3, first1, second1};
    // The project stores the clip at 3 before the one at 1, so the result shows sorting by start
    // as well as dropping the clip on V2.
    const auto onV1 = clipsOnTrackByStart(project, v1);
    ASSERT_EQ(onV1.size(), 2u);
    EXPECT_EQ(onV1[0].id, second1.id);
    EXPECT_EQ(onV1[1].id, at3.id);
}

TEST(KitFixtures, AppliedPlansAndTheFirstTitle) {
    Project base;
    const Uuid v1 = base.videoTracks[0].id, v2 = base.videoTracks[1].id;
    Clip video = testVideoClip(Uuid(), v1, 0, 4, 0);
    // Copies keep the id of the original, so both titles need new ids below; otherwise removing
    // the video by id could not be told from removing a title.
    Clip later = video, first = video;
    later.id = Uuid::random();
    later.kind = first.kind = ClipKind::text;
    first.id = Uuid::random();
    later.trackID = first.trackID = v2;
    later.text.string = "later";
    first.text.string = "first";
    base.clips.push_back(video);
    EXPECT_EQ(appliedPlan(std::nullopt), std::nullopt);
    MagicPlan plan{base, {}};
    // A plan without tasks gives back its base project, which differs from no plan at all, where
    // nothing comes back.
    EXPECT_EQ(appliedPlan(plan), base);
    plan.tasks.push_back({MagicEdit::place({first}, std::nullopt), {}, 0});
    // The tasks build on each other: the base has one clip, the first task adds the title and the
    // second removes the video, which leaves 1 + 1 - 1 = 1 clip.
    plan.tasks.push_back({MagicEdit::remove({video.id}, false), {0}, 0});
    const std::optional<Project> applied = appliedPlan(plan);
    ASSERT_TRUE(applied);
    ASSERT_EQ(applied->clips.size(), 1u);
    EXPECT_EQ(firstTitleClip(applied->clips)->id, first.id);
    // The video heads the list but is skipped because it is not a text clip. Both titles start at
    // 0, as copies of the video, and the one listed earlier is found.
    EXPECT_EQ(firstTitleClip(std::vector<Clip>{video, first, later})->text.string, "first");
    EXPECT_EQ(firstTitleClip(std::vector<Clip>{video}), std::nullopt);
}

TEST(KitFixtures, EndAndMiddleSpeeds) {
    Clip constant = testVideoClip(Uuid(), Uuid(), 0, 4, 0);
    constant.speed = 2;
    EXPECT_EQ(clipEndSpeed(constant), 2);
    EXPECT_EQ(clipMiddleSpeed(constant), 2);

    // Eases in from 0.5 over the first second of source and out to 3 over the last.
    Clip ramped = constant;
    ramped.speed = 1;
    ramped.duration = 10;
    ramped.ramp = SpeedRamp{0, 1, 5, 20, 0.5, 3};
    // The ramp is read at a position in the source, not on the timeline, so the source covered by
    // the 10 s clip has to be worked out first.
    const double covered = ramped.ramp->sourceAdvance(0, 10, 1);
    // The end speed is taken 0.001 s of source before the end, still inside the clip.
    EXPECT_DOUBLE_EQ(clipEndSpeed(ramped), ramped.ramp->speed(covered - 0.001, 1));
    // The middle is half of the source covered. Under a ramp this is not in general the moment 5 s
    // into the clip.
    EXPECT_DOUBLE_EQ(clipMiddleSpeed(ramped), ramped.ramp->speed(covered / 2, 1));
    // The constant speed is 1, so a larger value shows that the closing ramp towards 3 has taken
    // effect.
    EXPECT_GT(clipEndSpeed(ramped), 1);
    Clip frozen = ramped;
    frozen.freeze = true;
    EXPECT_EQ(clipMiddleSpeed(frozen), 1) << "a freeze frame keeps its constant speed";
}

TEST(KitFixtures, PredicatesOnWhatAPlannerMade) {
    EditDecision decision;
    decision.look = "Mono";
    decision.title = "Day one";
    Clip graded = testVideoClip(Uuid(), Uuid(), 0, 1, 0);
    // The grade is optional and has to exist before its look can be set.
    graded.grade = ColorGrade{};
    graded.grade->look = "Mono";
    Clip plain = testVideoClip(Uuid(), Uuid(), 0, 1, 0);
    // The helper always sets an asset, even a nil id, so the asset is removed here to get a clip
    // that has none.
    plain.assetID.reset();
    EXPECT_TRUE(clipHasDecisionLook(graded, decision));
    EXPECT_FALSE(clipHasDecisionLook(plain, decision));
    EXPECT_TRUE(clipHasDecisionLook(plain, EditDecision{})) << "no look reads as the empty text";

    Clip title = plain;
    title.kind = ClipKind::text;
    title.text.string = "Day one";
    EXPECT_TRUE(isTitleClipOfDecision(title, decision));
    // This clip is not a text clip, so it cannot be the decision's title.
    EXPECT_FALSE(isTitleClipOfDecision(plain, decision));

    const Uuid asset = Uuid::random();
    Clip ofAsset = plain;
    ofAsset.assetID = asset;
    EXPECT_TRUE(clipUsesAsset(ofAsset, asset));
    EXPECT_FALSE(clipUsesAsset(plain, asset)) << "nothing never equals a value";
    EXPECT_FALSE(clipUsesAsset(ofAsset, std::nullopt));
    EXPECT_TRUE(clipUsesAsset(plain, std::nullopt)) << "two nothings are equal";

    const Uuid track = Uuid::random();
    Clip onTrack = plain;
    onTrack.trackID = track;
    // The clip has to be on the track of the list's first clip and must not use the given asset.
    // Having no asset at all counts as using another one.
    EXPECT_TRUE(isOnFirstClipTrackWithOtherAsset(onTrack, {onTrack}, asset));
    // An empty list has no first clip and therefore no track to match.
    EXPECT_FALSE(isOnFirstClipTrackWithOtherAsset(onTrack, {}, asset));
    Clip onTrackOfAsset = onTrack;
    onTrackOfAsset.assetID = asset;
    EXPECT_FALSE(isOnFirstClipTrackWithOtherAsset(onTrackOfAsset, {onTrack}, asset));
    // This clip passes the asset condition but is on a different track, so the track alone
    // decides.
    EXPECT_FALSE(isOnFirstClipTrackWithOtherAsset(plain, {onTrack}, asset));

    // Both conditions matter: the look must be Mono and the id must differ from the given one. The
    // next two lines break one condition each.
    EXPECT_TRUE(isOtherMonoClip(graded, plain.id));
    EXPECT_FALSE(isOtherMonoClip(graded, graded.id));
    EXPECT_FALSE(isOtherMonoClip(plain, graded.id));

    CaptionBlock first, second, third;
    // The third start lies 5e-10 s before 2, so an exact comparison would miss it; starts are
    // matched with a small tolerance.
    first.start = 0, second.start = 2, third.start = 2 - 5e-10;
    EXPECT_TRUE(startsWithSecondBlock(third, {first, second}));
    EXPECT_FALSE(startsWithSecondBlock(first, {first, second}));
    EXPECT_FALSE(startsWithSecondBlock(second, {second})) << "fewer than two blocks";
}

TEST(KitFixtures, LookupsHandedToPlanners) {
    const MediaAsset spoken = fakeSilentMovieAsset("s"), other = fakeSilentMovieAsset("o");
    Transcript transcript;
    transcript.words = {{0, 0.5, "hello"}};
    transcript.language = "en-US";
    const TranscriptLookup transcripts = fixedTranscriptLookup(spoken.id, transcript);
    // The lookup goes by the asset's id. Both results can be dereferenced, because an unknown
    // asset gets an empty transcript rather than nothing.
    EXPECT_EQ(*transcripts(spoken), transcript);
    EXPECT_EQ(*transcripts(other), Transcript{}) << "an empty transcript, language \"\"";

    const auto tags = sceneTagLookup({{spoken.id, {makeSceneTag("dog")}}});
    ASSERT_TRUE(tags(spoken, 0));
    EXPECT_EQ(tags(spoken, 0)->tags, std::vector<SceneTags::Tag>{makeSceneTag("dog")});
    // Unlike the transcript lookup, this one returns nothing for an asset it has no entry for, so
    // callers have to test the result first.
    EXPECT_FALSE(tags(other, 1));
}

TEST(KitFixtures, AutoCutWithASong) {
    MusicAnalysis song;
    song.duration = 60;
    song.bpm = 120;
    // At 120 beats a minute the beats are 0.5 s apart, so 120 of them run from 0 to 59.5 s and
    // fill the 60 s song.
    for (int i = 0; i < 120; ++i) song.beats.push_back(i * 0.5);
    // Energy holds one value per beat, so it is sized from the beats and has to be filled after
    // them.
    song.energy.assign(song.beats.size(), 0.5f);
    MediaAsset music = fakeSilentMovieAsset("song");
    music.kind = MediaKind::audio;
    music.hasAudio = true;
    music.endSecond = 60;
    const auto decision = planAutoCutWithSong(song, Project(), {fakeAnalysedAsset(1), fakeAnalysedAsset(2)}, music);
    ASSERT_TRUE(decision);
    EXPECT_FALSE(decision->shots.empty());
    ASSERT_TRUE(decision->music);
    EXPECT_EQ(decision->music->asset.id, music.id);
    EXPECT_FALSE(planAutoCutWithSong(song, Project(), {}, music)) << "nothing to cut";
}

using testsupport::TimelineSketch;
using testsupport::trackRow;

// A, B and C back to back on V1, 2 s each, C's sound linked to it on A1; a solid, with no media, after them.
struct PointedEdit {
    // The sketch has to stay the first member: members are initialised in the order they are
    // declared, and all the others are made by calling it.
    TimelineSketch s;
    Uuid assetA = s.video("A", 30), assetB = s.video("B", 30), assetC = s.video("C", 30, true);
    Uuid a = s.clip(assetA, s.v(1), 0, 2).id;
    Uuid b = s.clip(assetB, s.v(1), 2, 2).id;
    Uuid c = s.linked(assetC, 4, 2);
};

// The pointers with only these clips selected.
MagicPointers selecting(std::vector<Uuid> ids) { return MagicPointers{0, std::move(ids), std::nullopt}; }

TEST(KitFixtures, PointedRequestApplied) {
    PointedEdit e;
    // The copy is compared after each request, which also shows that every case starts from the
    // same timeline and none depends on the order of the table.
    const Project before = e.s.project;
    LocalRecipe twice;
    twice.speed = 2;
    struct Case {
        const char* request;
        LocalRecipe recipe;
        MagicPointers pointers;
        std::optional<std::string> mainTrack, soundTrack;  // none: no project comes back
    };
    // Rows read as name, start+duration. Swapping A and C also moves C's linked sound from 4 to 0.
    // At double speed A takes 1 s instead of 2, while B stays at 2, so a gap is left from 1 to 2.
    // In the delete case C's picture moves from 4 to 2 and its sound stays at 4.
    const Case cases[] = {
        {"swap @clip:A and @clip:B", {}, {}, "B 0+2 A 2+2 C 4+2", "C 4+2"},
        {"swap @clip:A and @clip:C", {}, {}, "C 0+2 B 2+2 A 4+2", "C 0+2"},
        {"@clip:C to the start", {}, {}, "C 0+2 A 2+2 B 4+2", "C 0+2"},
        // A ripple delete closes the gap on the removed clip's own track only.
        {"@selected is no good", {}, selecting({e.b}), "A 0+2 C 2+2", "C 4+2"},
        {"speed up the selected clips", twice, selecting({e.a}), "A 0+1 B 2+2 C 4+2", "C 4+2"},
        {"hello there", {}, {}, std::nullopt, std::nullopt},
        {"@selected is no good", {}, {}, std::nullopt, std::nullopt},
        {"put @clip:A in front of @clip:B", {}, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString request = QString::fromUtf8(c.request);
        const std::optional<Project> edited = applyLocalPointedRequest(request, c.recipe, c.pointers, e.s.project);
        EXPECT_EQ(e.s.project, before) << c.request << ": the caller's project is a value";
        // This has to stop the test on a mismatch, since the rows below dereference both
        // optionals.
        ASSERT_EQ(edited.has_value(), c.mainTrack.has_value()) << c.request;
        if (!edited) continue;
        EXPECT_EQ(trackRow(*edited, e.s.v(1)), *c.mainTrack) << c.request;
        EXPECT_EQ(trackRow(*edited, e.s.a(1)), *c.soundTrack) << c.request;
    }
    // The last case is a refusal: an outcome with a sentence but no plan.
    const auto refused = LocalPointed::run(QString::fromUtf8(cases[7].request), {}, {}, e.s.project);
    // The index 7 refers to the table's last row, so adding or moving rows means changing it. The
    // helper above returns no project for this request, whereas the run itself does return an
    // outcome.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->plan);
    EXPECT_FALSE(refused->said.empty());
}

TEST(KitFixtures, PointedRequestAssetIDs) {
    PointedEdit e;
    e.s.solid(e.s.v(1), 6, 2);
    const Uuid v1 = e.s.v(1), a1 = e.s.a(1);
    // The pickers capture track ids by value and search whichever project they are given, so they
    // work on the edited project and not on the sketch's own.
    const ClipPicker mainTrack = [v1](const Project& p) { return clipsOnTrackByStart(p, v1); };
    const ClipPicker soundTrack = [a1](const Project& p) { return clipsOnTrackByStart(p, a1); };
    struct Case {
        const char* request;
        MagicPointers pointers;
        ClipPicker pick;
        std::vector<Uuid> ids;
    };
    // Ids come in the order of the picked clips. After swapping A and C the main track holds C, B,
    // A and the solid, which gives three ids for four clips. Deleting C's picture empties the
    // sound track, while deleting A leaves C's sound there.
    const Case cases[] = {
        {"swap @clip:A and @clip:C", {}, mainTrack, {e.assetC, e.assetB, e.assetA}},  // the solid has no media
        {"@clip:C to the start", {}, mainTrack, {e.assetC, e.assetA, e.assetB}},
        {"@selected is no good", selecting({e.c}), soundTrack, {}},  // the sound goes with its picture
        {"@selected is no good", selecting({e.a}), soundTrack, {e.assetC}},
        {"hello there", {}, mainTrack, {}},
        {"put @clip:A in front of @clip:B", {}, mainTrack, {}},  // a refusal: no plan
    };
    for (const Case& c : cases)
        EXPECT_EQ(localPointedAssetIDs(QString::fromUtf8(c.request), c.pointers, e.s.project, c.pick), c.ids)
            << c.request;
}

TEST(KitFixtures, ShortcutStepsOnTheirOwnPreferences) {
    testsupport::TempFolder folder;
    // The preferences live in a temporary folder, so this test neither reads nor changes a user's
    // real shortcuts.
    Preferences preferences(folder.path() / "settings.json");
    // An empty list for a command is a saved value in its own right and has to be stored as it is,
    // not treated as missing.
    const nlohmann::json saved = {{"undo", nlohmann::json::array()}};
    restoreSavedShortcuts(saved, preferences);
    EXPECT_EQ(preferences.jsonValue(ShortcutStore::preferenceKey), saved);
    // With nothing saved, the key itself is removed rather than set to null or to an empty object.
    restoreSavedShortcuts(std::nullopt, preferences);
    EXPECT_FALSE(preferences.contains(ShortcutStore::preferenceKey)) << "the defaults apply again";

    EXPECT_FALSE(keyComboForKey(QString(QChar(0x1b)), Qt::Key_Escape, Qt::NoModifier));
    // Escape gives no combination even with a modifier held, so it cannot become part of a
    // shortcut.
    EXPECT_FALSE(keyComboForKey(QString(QChar(0x1b)), Qt::Key_Escape, Qt::ControlModifier));
    // Qt's Control modifier comes out as the command flag. Alt is not held, so the option flag
    // stays false.
    const auto combo = keyComboForKey("k", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->key, "k");
    EXPECT_TRUE(combo->command);
    EXPECT_TRUE(combo->shift);
    EXPECT_FALSE(combo->option);
}

}  // namespace
}  // namespace lumivane
