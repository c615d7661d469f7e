// The groups on requests to the assistant: SEARCH WORDS, MARKER MENTIONS, LOCAL TITLE, LOCAL CAPTIONS,
// CAPTION UNDO and LOCAL ADD. Each passes on the program's own readers and planners and prints its line;
// the checks refuse what they must refuse.
#include <gtest/gtest.h>

#include "analysis/CaptionCommands.h"
#include "analysis/SceneSynonyms.h"
#include "editor/EditorModel.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/CaptionGroups.h"
#include "selfcheck/groups/LocalAddGroup.h"
#include "selfcheck/groups/LocalTitleGroup.h"
#include "selfcheck/groups/SearchMentionGroups.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

// The label count comes from the live synonym table, so this test holds while the table grows; the
// smallest size that passes is fixed by the next test.
TEST(SearchWordsGroup, PassesOnTheSceneSearchAndPrintsTheTableSize) {
    const SearchWordsMeasurements m = measureSearchWords();
    EXPECT_EQ(searchWordsLine(m),
              "SEARCH WORDS OK ride=true vehicle=true feelings=true described=true everyday=true "
              "unchanged=true labels=" +
                  std::to_string(sceneSynonyms().size()));
    // The count and both ends pin the probe list, so adding a probe or moving the first or last
    // one means changing these lines.
    ASSERT_EQ(searchProbes().size(), 18u);
    EXPECT_EQ(searchProbes().front().word, std::string("ride"));
    EXPECT_EQ(searchProbes().back().tag, std::string("parking"));
}

// The initializer gives the six flags in the order the line prints them, then the number of
// labels. With every flag true, 101 labels pass and 100 fail.
TEST(SearchWordsGroup, VerdictNeedsEverySearchAndAHundredAndOneSynonyms) {
    SearchWordsMeasurements all{true, true, true, true, true, true, 101};
    EXPECT_EQ(searchWordsLine(all),
              "SEARCH WORDS OK ride=true vehicle=true feelings=true described=true "
              "everyday=true unchanged=true labels=101");
    all.labels = 100;
    EXPECT_EQ(searchWordsLine(all),
              "SEARCH WORDS FAIL ride=true vehicle=true feelings=true described=true "
              "everyday=true unchanged=true labels=100");
    // With 125 labels the count is well above the limit, so the single false flag is what fails
    // the verdict.
    SearchWordsMeasurements oneWrong{true, true, true, false, true, true, 125};
    EXPECT_FALSE(searchWordsPass(oneWrong));
    EXPECT_NE(searchWordsLine(oneWrong).find("FAIL"), std::string::npos);
}

TEST(SearchWordsGroup, TagListsAndTheCarTag) {
    // Repeated names are kept: three names give three tags, and carTag must find its tag behind
    // one of another name.
    const auto tags = makeSceneTags({"people", "car", "car"});
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[1], (SceneTags::Tag{"car", 0.9, {1.0}}));
    EXPECT_EQ(carTag(tags), tags[1]);
    EXPECT_EQ(carTag(makeSceneTags({"cars", "Car"})), std::nullopt) << "only a tag named exactly \"car\"";
    EXPECT_TRUE(describedByFrames());
}

TEST(MarkerMentionsGroup, PassesOnTheMarkerProjectAndPrintsTheReplacedText) {
    const MarkerFixture f = markerFixture();
    EXPECT_EQ(markerMentionsLine(measureMarkerMentions(f)),
              "MARKER MENTIONS OK labels=true found=true span=true (slow-mo from 0:12.4 to 0:20) title=true at 25.0 "
              "fileWins=true");
    // Without the media list the bare name goes to the marker; an "@" inside a word is no mention.
    EXPECT_TRUE(mentionsMarker("use @Jump", f.project));
    EXPECT_FALSE(mentionsMarker("mail jo@Jump", f.project));
    // The marker's name has to end where the word ends; "@Jumping" merely begins with it.
    EXPECT_FALSE(mentionsMarker("@Jumping", f.project));
}

TEST(MarkerMentionsGroup, NoTitleGivesMinusOneAndAFailingLine) {
    // A project without clips has no edit to put a title on: no plan.
    EXPECT_EQ(titleStartFor("add a title at 0:25", Project{}), -1);
    // The text in parentheses and the start are printed even when their checks fail, so a failing
    // line shows what was found. The start has one decimal: -1 prints as -1.0, as 25 prints as
    // 25.0 above.
    MarkerMentionsMeasurements m{true, true, false, "slow-mo from @Jump", false, -1, true};
    EXPECT_EQ(markerMentionsLine(m),
              "MARKER MENTIONS FAIL labels=true found=true span=false (slow-mo from @Jump) title=false at -1.0 "
              "fileWins=true");
    // Everything but the last flag is good here, so fileWins alone is enough to fail the group.
    m = {true, true, true, "", true, 25, false};
    EXPECT_FALSE(markerMentionsPass(m));
}

TEST(LocalTitleGroup, PassesOnItsOneClipProject) {
    const Project p = localTitleProject();
    const LocalTitleMeasurements m = measureLocalTitle(p);
    EXPECT_EQ(localTitleLine(m), "LOCAL TITLE OK end=true start=true newCut=true quotes=true");
    // A request for a new montage that mentions a title is not a request to add one, so there is
    // no clip.
    EXPECT_EQ(localTitleClip("make a new montage with a title", p), std::nullopt);
    EXPECT_EQ(localTitleClip("add a title", Project{}), std::nullopt) << "no edit to put it on";
    EXPECT_EQ(localTitleLine({true, false, true, true}),
              "LOCAL TITLE FAIL end=true start=false newCut=true quotes=true");
}

TEST(LocalTitleGroup, EndTitleMustEndAtTenOnTheSecondTrack) {
    Project p = localTitleProject();
    // With a third track, "second" and "topmost" are different tracks; the row for track 2 would
    // pass wrongly if the check took the last one.
    Track third;
    third.id = Uuid::random();
    p.videoTracks.push_back(third);
    struct Case {
        std::size_t track;
        double end;
        const char* text;
        bool expected;
    };
    // The end may be slightly off ten: 9.96 and 10.04 pass, 9.95 does not. Each clip starts two
    // seconds before its end and lasts two, so 9.96 means a start of 7.96. The text must match in
    // case as well.
    const Case cases[] = {
        {1, 9.96, "Title", true}, {1, 10.04, "Title", true}, {1, 9.95, "Title", false},
        {0, 10, "Title", false},  {2, 10, "Title", false},   {1, 10, "title", false},
    };
    for (const Case& c : cases) {
        Clip title = selfTestClip(ClipKind::text, p.videoTracks[c.track].id, std::nullopt, c.end - 2, 2);
        title.text.string = c.text;
        EXPECT_EQ(isEndTitleOnSecondTrack(title, p), c.expected) << c.track << " " << c.end << " " << c.text;
    }
}

// Unlike the end title's check, this one has no tolerance: a start of 0.001 is refused. It answers
// in three ways, and no clip gives no answer rather than false.
TEST(LocalTitleGroup, DayOneTitleStartsAtExactlyZero) {
    const Uuid v2 = Project{}.videoTracks[1].id;
    Clip title = selfTestClip(ClipKind::text, v2, std::nullopt, 0, 2);
    title.text.string = "Day one";
    EXPECT_EQ(isDayOneTitleAtStart(title), true);
    title.text.string = "day one";
    EXPECT_EQ(isDayOneTitleAtStart(title), false);
    title.text.string = "Day one";
    title.start = 0.001;
    EXPECT_EQ(isDayOneTitleAtStart(title), false);
    EXPECT_EQ(isDayOneTitleAtStart(std::nullopt), std::nullopt);
}

TEST(LocalCaptionsGroup, PassesOnTalkAndCaptionsItsSoundOnly) {
    const CaptionsFixture f = captionsFixture();
    EXPECT_EQ(localCaptionsLine(measureLocalCaptions(f)),
              "LOCAL CAPTIONS OK reads=true notTitle=true add=true remove=true");
    // The fixture is const and the request returns a changed copy, so f.project still has no
    // caption track when it is checked below.
    const std::optional<Project> added = applyLocalCaptionsRequest("add captions", f.project, {});
    ASSERT_TRUE(added);
    EXPECT_TRUE(captionsCoverOnlyClip(*added, f.soundClip));
    EXPECT_FALSE(captionsCoverOnlyClip(*added, f.videoClip));
    EXPECT_FALSE(captionsCoverOnlyClip(f.project, f.soundClip)) << "no caption track";
    // Removal takes the result of the add step as it is, and a missing project passes through both
    // functions as nullopt. A failed add therefore stays distinct from a project whose captions
    // were not removed.
    EXPECT_EQ(hasNoCaptionTrack(localRemoveCaptions(added, {})), true);
    EXPECT_EQ(hasNoCaptionTrack(added), false);
    EXPECT_EQ(hasNoCaptionTrack(std::nullopt), std::nullopt);
    EXPECT_EQ(localRemoveCaptions(std::nullopt, {}), std::nullopt);
}

TEST(LocalCaptionsGroup, CaptionsOfTwoClipsOrNoneAreRefused) {
    const CaptionsFixture f = captionsFixture();
    Project both = f.project;
    addCaptions(both, {f.soundClip});
    // This second sound clip lies on another audio track and gets captions too, so the project no
    // longer has captions of the first clip alone.
    both.clips.push_back(selfTestClip(ClipKind::audio, both.audioTracks[1].id, both.assets[0].id, 0, 5));
    addCaptions(both, {both.clips.back().id});
    EXPECT_FALSE(captionsCoverOnlyClip(both, f.soundClip));
    Project none = f.project;
    // A caption track that exists but is empty must be refused as well, not just a missing one.
    none.captions = CaptionTrack{};
    EXPECT_FALSE(captionsCoverOnlyClip(none, f.soundClip));
}

TEST(LocalCaptionsGroup, NoPlanMakesAddAndRemoveFalse) {
    // Without its sound clip, Talk has no one to caption: no plan, and the line still prints.
    CaptionsFixture f = captionsFixture();
    // Talk's picture clip stays; what the planner lacks is the sound to caption.
    f.project.clips.removeIf([&](const Clip& c) { return c.id == f.soundClip; });
    const LocalCaptionsMeasurements m = measureLocalCaptions(f);
    EXPECT_FALSE(m.add);
    EXPECT_FALSE(m.remove);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // line begins with that text.
    EXPECT_EQ(localCaptionsLine(m).rfind("LOCAL CAPTIONS FAIL ", 0), 0u);
}

TEST(CaptionUndoGroup, AddingAndCaptioningIsOneUndoStep) {
    const MediaAsset talk = fakeMovieAsset("Talk");
    // Talk is second in the list, so the clip checked below can't have come from simply taking the
    // first asset.
    const SharedList<MediaAsset> assets{fakeSilentMovieAsset("quiet"), talk};
    const auto editor = makeSelfTestEditor();
    // The measurement works on this editor and leaves it in the redone state, which the checks
    // after it depend on.
    const CaptionUndoMeasurements m = measureCaptionUndo(*editor, assets, talk);
    EXPECT_EQ(captionUndoLine(m), "CAPTION UNDO OK both=true oneUndo=true redo=true");
    // Redone: K of Talk, captioned; one undo step below it, nothing to redo.
    ASSERT_EQ(editor->project().clips.size(), 1u);
    EXPECT_EQ(editor->project().clips[0].assetID, talk.id);
    EXPECT_EQ(editor->project().assets, assets);
    EXPECT_TRUE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    editor->undo();
    EXPECT_FALSE(editor->canUndo()) << "loading left no step of its own";
    EXPECT_EQ(captionUndoLine({true, false, true}), "CAPTION UNDO FAIL both=true oneUndo=false redo=true");
}

TEST(LocalAddGroup, PassesOnFAndPrintsTheFiveLayouts) {
    // Each layout lists the pictures by start time, as the first letter of the asset's name and
    // the start in seconds. "A0 B1.5 A4.5 D6" has A at 0, B at 1.5, A again at 4.5 and D at 6.
    EXPECT_EQ(localAddLine(measureLocalAdd(addFixture())),
              R"(LOCAL ADD OK reads=true counts=true placed=true ["A0 D3 B6", "B0 A3 D6", "A0 B3 D6", "A0 B3 D6", )"
              R"("A0 B1.5 A4.5 D6"])");
    LocalAddMeasurements refused{true, true, false, {"-", "-", "-", "-", "-"}};
    EXPECT_EQ(localAddLine(refused), R"(LOCAL ADD FAIL reads=true counts=true placed=false ["-", "-", "-", "-", "-"])");
}

// Builds small projects by hand to fix the layout text: which clips give an item, how unknown
// media are written, how items are ordered and when "unsynced" is added.
TEST(LocalAddGroup, LayoutTexts) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id;
    EXPECT_EQ(localAddLayout(p), "");
    MediaAsset bear = fakeMovieAsset("Bear");
    p.assets = SharedList<MediaAsset>{bear};
    p.clips.push_back(selfTestClip(ClipKind::audio, a1, bear.id, 0, 3));  // sound alone gives no item
    p.clips.push_back(selfTestClip(ClipKind::text, v2, std::nullopt, 0, 3));
    EXPECT_EQ(localAddLayout(p), "");

    p.clips.push_back(selfTestClip(ClipKind::video, v1, bear.id, 0, 3));
    EXPECT_EQ(localAddLayout(p), "B0") << "unlinked sound and picture of equal span are in sync";
    // A clip whose asset is not in the project and one with no asset at all both print "?". The
    // clip at 3 is added before the one at 1.5, yet the text lists them by start. The two sounds
    // that follow cover the same spans as these pictures.
    p.clips.push_back(selfTestClip(ClipKind::video, v1, Uuid::random(), 3, 1.5));
    p.clips.push_back(selfTestClip(ClipKind::video, v2, std::nullopt, 1.5, 1.5));
    p.clips.push_back(selfTestClip(ClipKind::audio, a1, std::nullopt, 1.5, 1.5));
    p.clips.push_back(selfTestClip(ClipKind::audio, a1, std::nullopt, 3, 1.5));
    EXPECT_EQ(localAddLayout(p), "B0 ?1.5 ?3");

    // Linked sound half a second late.
    Project late;
    late.assets = SharedList<MediaAsset>{bear};
    Clip picture = selfTestClip(ClipKind::video, v1, bear.id, 0, 3);
    Clip sound = selfTestClip(ClipKind::audio, a1, bear.id, 0.5, 3);
    picture.linkID = sound.linkID = Uuid::random();
    late.clips.assign({picture, sound});
    EXPECT_EQ(localAddLayout(late), "B0 unsynced");
    // The list holds copies of the two clips, so changing `sound` has no effect on the project
    // until the list is assigned again.
    sound.start = 0;
    late.clips.assign({picture, sound});
    EXPECT_EQ(localAddLayout(late), "B0");

    // Equal starts keep their list order; a name gives its whole first character.
    Project same;
    // The literal is split because a hex escape takes in every hex digit after it: the "c" of
    // "clair" would become part of \x89. The expected text below is split for the same reason,
    // before its "0". The first character is two bytes long, so taking one byte of the name would
    // break it.
    MediaAsset eclair = fakeMovieAsset(
                   "\xC3\x89"
                   "clair"),
               zebra = fakeMovieAsset("Zebra");
    same.assets = SharedList<MediaAsset>{eclair, zebra};
    // Zebra comes first here but second among the assets, and it lies on the other track, so the
    // expected order can come from the clip list alone.
    same.clips.assign({selfTestClip(ClipKind::video, v2, zebra.id, 0, 3),
                       selfTestClip(ClipKind::video, v1, eclair.id, 0, 3),
                       selfTestClip(ClipKind::audio, a1, std::nullopt, 0, 3)});
    EXPECT_EQ(localAddLayout(same),
              "Z0 \xC3\x89"
              "0");

    // An empty project gives no plan for the request, and "-" stands for that, unlike the empty
    // text of a project without items.
    EXPECT_EQ(describeLocalAddResult("add one more clip to end of video", {}, Project{}), "-");
}

}  // namespace
}  // namespace lumivane
