// The probes, finders, made-up samples and JSON conversions of the self-test kit.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/EditorModel.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

// Checks the small functions that self-tests use to read results out of clips, assets, plans and
// JSON. Two helpers make clips and assets with only the properties a test cares about; the tests
// then vary one property at a time to find where each finder or yes-or-no probe changes its
// answer. Most tests work on plain values, and only the model lookups load a project into an
// editor. Missing input generally shows up as an empty optional or an empty list, which the checks
// test explicitly.
Clip clipOf(ClipKind kind, double start, double duration = 1) {
    return selfTestClip(kind, Uuid(), std::nullopt, start, duration);
}

MediaAsset assetOf(MediaKind kind, double duration, bool sound) {
    return testsupport::libraryItem(kind, duration, "item", sound);
}

TEST(KitProbes, FormattedTextsAndSteps) {
    EXPECT_EQ(spanTexts({{1, 2.5}}), std::vector<std::string>{"1.00-2.50"});
    EXPECT_TRUE(spanTexts({}).empty());
    EXPECT_EQ(checkResultTexts({{"title", true}, {"freeze", false}}),
              (std::vector<std::string>{"title=true", "freeze=false"}));

    const auto halves = strideValues(0, 60, 0.5);
    // The end is left out: 60 / 0.5 gives 120 values, the last of them 59.5. Going down works the
    // same way, so 3 to 0 stops at 1.
    ASSERT_EQ(halves.size(), 120u);
    EXPECT_EQ(halves.back(), 59.5);
    EXPECT_EQ(strideValues(3, 0, -1), (std::vector<double>{3, 2, 1}));
    EXPECT_TRUE(strideValues(0, 1, 0).empty()) << "a step of 0 would never end";
    // The end need not fall on a step: 0, 0.1, 0.2 and 0.3 lie below 0.35, which makes four.
    EXPECT_EQ(strideValues(0, 0.35, 0.1).size(), 4u);

    const std::vector<double> beats{0, 0.5, 1.25, 2};
    // Each beat is paired with the one before it by shifting the first list by one: 0.5 - 0, 1.25
    // - 0.5 and 2 - 1.25. The shorter list sets the length, so the last beat has no pair of its
    // own.
    EXPECT_EQ(successiveDifferences(std::span(beats).subspan(1), beats), (std::vector<double>{0.5, 0.75, 0.75}));
}

TEST(KitProbes, MadeUpSamples) {
    const auto test = testAnalysisSamples(0, 10, 0.25);
    // Here the end is included, unlike in the stride above: 40 steps of 0.25 s make 41 samples.
    ASSERT_EQ(test.size(), 41u);
    EXPECT_EQ(test.back().time, 10);
    EXPECT_EQ(test.back().sharpness, -350);
    EXPECT_EQ(test[20].time, 5);
    EXPECT_EQ(test[20].sharpness, 400);
    EXPECT_EQ(testAnalysisSamples(0, 0.9, 0.25).size(), 4u) << "0.9 is not reached exactly";

    // The arguments are sample numbers with the end left out, so 2 to 5 gives samples 2, 3 and 4.
    // Number 2 lies at 1 s, half a second for each number.
    const auto fake = fakeAnalysisSamples(2, 5);
    ASSERT_EQ(fake.size(), 3u);
    EXPECT_EQ(fake[0].time, 1);
    EXPECT_EQ(fake[2].sharpness, 72);
    EXPECT_EQ(fake[1].luma, 0.5);
    EXPECT_FALSE(fake[1].aesthetic);

    const auto assets = fakeAnalysedAssets(3, 5);
    // The range works the same way here: 3 to 5 makes m3 and m4 only.
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].first.name, "m3");
    EXPECT_EQ(assets[1].first.name, "m4");
}

TEST(KitProbes, FindersPickTheFirstFit) {
    // The first clip starts 0.0001 s late and the second is an image, so the match needs both the
    // exact start and the video kind.
    const std::vector<Clip> clips{clipOf(ClipKind::video, 5.0001), clipOf(ClipKind::image, 5),
                                  clipOf(ClipKind::video, 5)};
    EXPECT_EQ(videoClipAtFive(clips)->id, clips[2].id);
    EXPECT_FALSE(videoClipAtFive({clips[0], clips[1]}));

    const auto shortVideo = assetOf(MediaKind::video, 3.9, true), song = assetOf(MediaKind::audio, 4, true);
    // The video comes first in the list and has sound, yet it is not the one chosen.
    EXPECT_EQ(firstSoundAsset({shortVideo, song})->id, song.id);
    const auto silentLong = assetOf(MediaKind::video, 6, false), loudLong = assetOf(MediaKind::video, 6, true);
    // The song is passed over because it is not a video. The silent clip is accepted here, and the
    // next line skips it because it asks for sound too.
    EXPECT_EQ(firstLongVideoAsset({song, silentLong, loudLong})->id, silentLong.id);
    EXPECT_EQ(firstLongVideoWithSound({song, silentLong, loudLong})->id, loudLong.id);
    // This video has sound but lasts only 3.9 s, so it is too short to count as long.
    EXPECT_FALSE(firstLongVideoWithSound({shortVideo}));
    auto inFolder = assetOf(MediaKind::video, 1, false);
    inFolder.path = "/media/folder/clip.mp4";
    EXPECT_EQ(firstAssetWithPathSuffix({song, inFolder}, "folder/clip.mp4")->id, inFolder.id);
    EXPECT_FALSE(firstAssetWithPathSuffix({song}, "clip.mov"));
}

TEST(KitProbes, YesOrNoOverClips) {
    // The captioned flag has three states: absent, false and true. Absent and false both count as
    // not captioned.
    Clip captionedAbsent = clipOf(ClipKind::audio, 0), captionedOff = captionedAbsent, captionedOn = captionedAbsent;
    captionedOff.captioned = false;
    captionedOn.captioned = true;
    EXPECT_FALSE(hasCaptionedClip({captionedAbsent, captionedOff}));
    EXPECT_TRUE(hasCaptionedClip({captionedAbsent, captionedOn}));
    Clip frozen = clipOf(ClipKind::video, 0);
    frozen.freeze = true;
    EXPECT_TRUE(hasFrozenClip({captionedAbsent, frozen}));
    EXPECT_FALSE(hasFrozenClip({}));
    // The start may be slightly off: 11.985 is 0.015 s away and counts, while 12.03 is 0.03 s away
    // and does not. An image exactly at 12 is refused for its kind.
    EXPECT_TRUE(hasVideoClipAtTwelve({clipOf(ClipKind::video, 11.985)}));
    EXPECT_FALSE(hasVideoClipAtTwelve({clipOf(ClipKind::video, 12.03), clipOf(ClipKind::image, 12)}));
    Clip hello = clipOf(ClipKind::text, 0);
    hello.text.string = "Hello";
    // A video can carry text too, so the title probes have to look at the kind and not only at the
    // words.
    Clip helloVideo = clipOf(ClipKind::video, 0);
    helloVideo.text.string = "Hello";
    EXPECT_TRUE(hasHelloTitle({hello}));
    EXPECT_FALSE(hasHelloTitle({helloVideo}));
    EXPECT_TRUE(hasTitleClip({helloVideo, hello}));
    EXPECT_FALSE(hasTitleClip({}));

    // A shot is given as start and length, and touching the range from 8 to 10 is enough. One
    // starting at 10 counts, as does one ending at 6 + 2 = 8; an end at 7.9 or a start at 10.01
    // misses it.
    EXPECT_TRUE(hasShotOverEightToTen({{MediaAsset{}, 10, 1}}));
    EXPECT_TRUE(hasShotOverEightToTen({{MediaAsset{}, 6, 2}}));
    EXPECT_FALSE(hasShotOverEightToTen({{MediaAsset{}, 6, 1.9}, {MediaAsset{}, 10.01, 3}}));
}

TEST(KitProbes, Projections) {
    Clip linked = clipOf(ClipKind::audio, 1, 2), frozen = clipOf(ClipKind::video, 4, 1);
    linked.linkID = Uuid::random();
    frozen.freeze = true;
    // An unlinked clip keeps its place as an empty entry, so positions still match the list of
    // clips.
    EXPECT_EQ(clipLinkIDs({linked, frozen}), (std::vector<std::optional<Uuid>>{linked.linkID, std::nullopt}));
    EXPECT_EQ(clipKinds({linked, frozen}), (std::vector<ClipKind>{ClipKind::audio, ClipKind::video}));
    // The second number is an end and not a duration: a start of 1 and a length of 2 give 3.
    EXPECT_EQ(clipSpansAndFreeze({linked, frozen}), (std::vector<ClipSpanAndFreeze>{{1, 3, false}, {4, 5, true}}));

    const std::vector<MediaAsset> assets{assetOf(MediaKind::video, 1, false), assetOf(MediaKind::audio, 1, true),
                                         assetOf(MediaKind::image, 0, false)};
    EXPECT_EQ(assetIDsOfSlice(std::span(assets).subspan(1, 2)), (std::vector<Uuid>{assets[1].id, assets[2].id}));
    EXPECT_EQ(leadingIDs(assets).front(), assets[0].id);
    EXPECT_EQ(leadingIDs(std::vector<EditDecision::Shot>{{assets[2], 0, 1}}), std::vector<Uuid>{assets[2].id});

    // The order changes here: the tuple begins with the text, while a word ends with it.
    EXPECT_EQ(transcriptWordsFromTuples({{"hi", 0.5, 0.75}}), (std::vector<Transcript::Word>{{0.5, 0.75, "hi"}}));
    EXPECT_EQ(phraseTexts({{0, 1, "Welcome back."}}), std::vector<std::string>{"Welcome back."});
    Marker named;
    named.name = "Jump";
    // A marker without a name gives an empty text instead of being left out.
    EXPECT_EQ(markerNames({named, Marker{}}), (std::vector<std::string>{"Jump", ""}));
    MagicTimes::Typed typed;
    typed.seconds = 12.4;
    EXPECT_EQ(typedTimeSeconds({typed}), std::vector<double>{12.4});

    const auto identity = [](const RGB& c) { return c; };
    // The error is the largest difference in any channel: red 0, green 0.1, blue 0.05. It is
    // written as a subtraction because 0.6 - 0.5 in floating point need not equal 0.1 exactly.
    EXPECT_EQ(lookSampleErrors({{{0.5, 0.5, 0.5}, {0.5, 0.6, 0.45}}}, identity)[0], std::fabs(0.6 - 0.5));
    // Without a function argument the film print look is used, so a sample made with that function
    // has no error.
    EXPECT_EQ(lookSampleErrors({{{0.2, 0.4, 0.6}, filmPrintPixelFunction({0.2, 0.4, 0.6})}})[0], 0)
        << "the film print's";
}

TEST(KitProbes, LookupsInTheEditorsProjectAsItIsNow) {
    auto editor = makeSelfTestEditor();
    Project project;
    project.assets.push_back(assetOf(MediaKind::video, 2, true));
    project.clips.push_back(selfTestClip(ClipKind::video, project.videoTracks[0].id, project.assets[0].id, 0, 2));
    editor->load(project, std::nullopt, false);
    EXPECT_EQ(modelClipByID(project.clips[0].id, *editor)->id, project.clips[0].id);
    EXPECT_FALSE(modelClipByID(Uuid::random(), *editor));
    EXPECT_FALSE(modelClipByID(std::nullopt, *editor));
    MediaAsset stale = project.assets[0];
    // Only this local copy is renamed. The lookup still finds the asset, so it goes by id, and it
    // returns the editor's version with the old name.
    stale.name = "renamed since";
    EXPECT_EQ(modelAssetFor(stale, *editor), project.assets[0]) << "the project's own copy";
    EXPECT_FALSE(modelAssetFor(assetOf(MediaKind::video, 1, false), *editor));
    EXPECT_FALSE(modelAssetFor(std::nullopt, *editor));
}

TEST(KitProbes, JsonConversionsNeverFail) {
    EXPECT_EQ(jsonDictionaryOrNil(R"({"name": "Lumivane", "tools": [1]})"),
              (nlohmann::json{{"name", "Lumivane"}, {"tools", {1}}}));
    EXPECT_FALSE(jsonDictionaryOrNil("[1, 2]")) << "an array at the top";
    // The text breaks off in the middle of a value, and the parse error has to come back as
    // nothing rather than as an exception.
    EXPECT_FALSE(jsonDictionaryOrNil("{\"open\": "));
    EXPECT_FALSE(jsonDictionaryOrNil(std::nullopt));

    const nlohmann::json object = {{"a", 1}};
    // Writing and reading back gives an equal object, so the two conversions can be chained
    // without a check in between.
    EXPECT_EQ(jsonDictionaryOrNil(jsonDataOrNil(object)), object);
    EXPECT_FALSE(jsonDataOrNil(nlohmann::json::array()));
    EXPECT_FALSE(jsonDataOrNil(std::nullopt));
    // The JSON library throws by default when it writes text that is not UTF-8, so the conversion
    // has to turn that into an empty result.
    EXPECT_FALSE(jsonDataOrNil(nlohmann::json{{"bad", std::string("\xff\xfe")}})) << "a text that is not UTF-8";
}

}  // namespace
}  // namespace lumivane
