// The caption lane's selection, caption text and style edits, caption removal and the block cache.
#include "analysis/CaptionCommands.h"
#include "editor/CommandCases.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"

namespace lumivane::testsupport {
namespace {

using CaptionLaneTest = EditorTest;

// A filmed picture on V1 (0-4 s) linked to its captioned sound on A1, and a captioned voice-over on A2
// (4-8 s) of another file, which already has one correction.
struct CaptionedProject {
    Project project;
    MediaAsset film, voice;
    // The ids are kept apart from the clips because the clips are copied into the project; tests
    // find a clip by its id.
    Uuid picture, sound, narration;

    CaptionedProject() {
        film = assetAt("/media/film.mov");
        film.hasAudio = true;
        voice = assetAt("/media/voice.wav");
        voice.kind = MediaKind::audio;
        project.assets.push_back(film);
        project.assets.push_back(voice);
        // One link id shared by the picture and its sound is what lets a command aimed at the
        // picture reach the captioned sound. The picture itself is not captioned, so the project
        // has two captioned clips.
        const Uuid link = Uuid::random();
        Clip p = clipOn(project.videoTracks[0].id, 0, 4, film.id);
        p.linkID = link;
        Clip s = clipOn(project.audioTracks[0].id, 0, 4, film.id);
        s.kind = ClipKind::audio;
        s.linkID = link;
        s.captioned = true;
        Clip n = clipOn(project.audioTracks[1].id, 4, 4, voice.id);
        n.kind = ClipKind::audio;
        n.captioned = true;
        picture = p.id;
        sound = s.id;
        narration = n.id;
        for (const Clip& c : {p, s, n}) project.clips.push_back(c);
        // An empty caption track is enough to make captions exist. Without it the editor makes no
        // blocks and style or hide commands do nothing.
        project.captions = CaptionTrack{};
        std::map<Uuid, SharedList<CaptionFix>> fixes;
        // The correction sits at 9 s of the voice's media, after the "bye" at 5 s, so a fix
        // written for that word has to be inserted before it.
        fixes[voice.id] = SharedList<CaptionFix>{CaptionFix{9, "fixed", std::nullopt}};
        project.captionFixes = CaptionFixMap(std::move(fixes));
    }
};

// Each time in the word is the same `start`, so a fix written for `word(2, ...)` is expected at
// exactly 2.
CaptionBlock::Word word(double start, const std::string& text) { return {start, start, text, start, {start}}; }

// Stands in for the blocks made from transcripts: every captioned clip says "hello there" at 1 s and 2 s
// of its media and "bye" at 5 s. Counts how often it is asked.
struct BlockMaker {
    // Giving the maker to an editor copies it. The count is behind a shared pointer so that the
    // copies and the test's own maker add to one number, and so that the const call operator can
    // raise it.
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    std::vector<CaptionBlock> operator()(const Project& project, MediaStore&) const {
        ++*calls;
        std::vector<CaptionBlock> blocks;
        for (const Clip& c : captionedClips(project)) {
            // Block times are on the timeline, word times in the media. For the voice-over, which
            // starts at 4 s, this block runs from 5 to 6.5 s while its words stay at 1 and 2.
            // Blocks are not trimmed to the clip: the second one starts 5 s into a clip of 4 s.
            CaptionBlock first{c.id, *c.assetID, c.start + 1, c.start + 2.5, {word(1, "hello"), word(2, "there")}};
            CaptionBlock second{c.id, *c.assetID, c.start + 5, c.start + 5.6, {word(5, "bye")}};
            blocks.push_back(first);
            blocks.push_back(second);
        }
        return blocks;
    }
};

std::vector<CaptionFix> fixesOf(const Project& p, const Uuid& asset) {
    // A project without any fixes and an asset without fixes both give an empty list, so tests can
    // compare sizes without checking which it was.
    if (!p.captionFixes) return {};
    auto it = (*p.captionFixes)->find(asset);
    return it == (*p.captionFixes)->end() ? std::vector<CaptionFix>{} : it->second.values();
}

TEST(CaptionBlockKeyTest, ClipIdAndFirstWordInWholeMilliseconds) {
    const Uuid clip = *Uuid::parse("3d6a1f0c-52b7-4e19-8c2d-a47b90e1f5c8");
    CaptionBlock block{clip, Uuid::random(), 30, 31, {word(1.25, "a"), word(2, "b")}};
    // The id is written in capitals though it was parsed from small letters, and the number is the
    // first word's media time: 1.25 s gives 1250, whatever the block's start of 30.
    EXPECT_EQ(block.key(), "3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8@1250");
    block.words = {word(12.3456, "a")};
    // Fractions of a millisecond are cut off, not rounded: 12.3456 s is 12345.6 ms and gives
    // 12345.
    EXPECT_EQ(block.key(), "3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8@12345");
    block.start = 100;  // where the clip lies does not count
    EXPECT_EQ(block.key(), "3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8@12345");
    block.words.clear();
    // Without words there is no first time to use, so the key falls back to 0 instead of failing.
    EXPECT_EQ(block.key(), "3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8@0");
}

TEST_F(CaptionLaneTest, PickingCaptionsAndPickingClipsExcludeEachOther) {
    CaptionedProject c;
    auto editor = makeEditor();
    editor->load(c.project, std::nullopt, false);

    editor->select({c.picture});
    editor->setCaptionsFocused(true);
    // This key names no block of the project: the selection keeps keys as given and does not check
    // them against the blocks.
    editor->selectCaptions({"k@1000"});
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_EQ(editor->captionSelection(), std::set<std::string>{"k@1000"});
    EXPECT_FALSE(editor->captionsFocused());

    editor->focusCaptions();
    EXPECT_TRUE(editor->captionSelection().empty());
    EXPECT_TRUE(editor->captionsFocused());

    editor->selectCaptions({"k@1000"});
    editor->select({c.sound});  // picking a clip takes the focus from the lane
    EXPECT_TRUE(editor->captionSelection().empty());
    EXPECT_FALSE(editor->captionsFocused());

    editor->focusCaptions();
    // The counters are made after `focusCaptions`, so they see only what the two clear calls send.
    // The first call drops the lane's focus, which is the single focus signal; no caption was
    // picked, so the selection signal stays silent.
    SignalCount picks(editor.get(), &EditorModel::captionSelectionChanged);
    SignalCount focus(editor.get(), &EditorModel::captionsFocusedChanged);
    editor->clearCaptionSelection();
    editor->clearCaptionSelection();  // nothing left to clear: nothing written
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(editor->captionsFocused());
}

TEST_F(CaptionLaneTest, Commands) {
    CaptionedProject c;
    BlockMaker maker;
    auto editorWithBlocks = [&] {
        auto editor = makeEditor();
        editor->captionBlockMaker = maker;
        return editor;
    };
    // Has the same form as `CaptionBlock::key`, in media time: the voice-over's "bye" is `@5000`,
    // though it lies at 9 s on the timeline.
    auto key = [](const Uuid& clip, int ms) { return clip.string() + "@" + std::to_string(ms); };
    // Each case gives a name, a setup, the action, the number of steps the action should make and
    // a check of the result. 0 marks actions that must leave no step behind; an empty setup or
    // check is written `{}`.
    const std::vector<CommandCase> cases = {
        {"delete two picked blocks",
         [&](EditorModel& e) { e.selectCaptions({key(c.sound, 1000), key(c.narration, 5000)}); },
         [](EditorModel& e) { e.deleteSelectedCaptions(); }, 1,
         [&](EditorModel& e) {
             EXPECT_TRUE(e.captionSelection().empty());
             const auto film = fixesOf(e.project(), c.film.id);
             // Deleting a block writes one fix with empty text per word, here at 1 and 2. The
             // sound's other block, "bye" at 5 s, was not picked and gets none.
             ASSERT_EQ(film.size(), 2u);
             EXPECT_EQ(film[0], (CaptionFix{1, "", std::nullopt}));
             EXPECT_EQ(film[1], (CaptionFix{2, "", std::nullopt}));
             // Sorted by media time, the earlier correction kept.
             const auto voice = fixesOf(e.project(), c.voice.id);
             ASSERT_EQ(voice.size(), 2u);
             EXPECT_EQ(voice[0], (CaptionFix{5, "", std::nullopt}));
             EXPECT_EQ(voice[1].text, "fixed");
             EXPECT_EQ(e.project().clips, c.project.clips);  // the clips are not touched
         }},
        {"delete with no block picked", {}, [](EditorModel& e) { e.deleteSelectedCaptions(); }, 0, {}},
        {"delete of keys that name no block", [](EditorModel& e) { e.selectCaptions({"gone@1"}); },
         [](EditorModel& e) { e.deleteSelectedCaptions(); }, 0,
         [](EditorModel& e) { EXPECT_EQ(e.captionSelection().size(), 1u); }},
        {"remove captions from a picture reaches its sound",
         [&](EditorModel& e) { e.select({c.picture}); },
         [](EditorModel& e) { e.removeCaptions(); }, 1,
         [&](EditorModel& e) {
             // Only the picture was selected; its link leads to the sound. The track stays because
             // the voice-over still needs it.
             EXPECT_FALSE(clip(e.project(), c.sound)->captioned);
             EXPECT_TRUE(e.project().captions);
             EXPECT_TRUE(e.project().captionFixes);  // the voice-over is still captioned
         }},
        {"remove captions from the last captioned clips takes the track away",
         [&](EditorModel& e) { e.select({c.sound, c.narration}); },
         [](EditorModel& e) { e.removeCaptions(); }, 1,
         [](EditorModel& e) {
             // With no captioned clip left, both the track and the corrections become unset, the
             // voice's fix at 9 s included.
             EXPECT_FALSE(e.project().captions);
             EXPECT_FALSE(e.project().captionFixes);
         }},
        {"remove captions leaves clips on locked tracks alone",
         [&](EditorModel& e) {
             Project locked = e.project();
             // The picture's captioned sound lies on this first audio track, so locking it leaves
             // the command nothing it may change.
             locked.audioTracks.edit(0).locked = true;
             e.load(locked, std::nullopt, false);
         },
         [&](EditorModel& e) { e.removeCaptions(UuidSet{c.picture}); }, 0, {}},
        {"remove captions with nothing to reach", [&](EditorModel& e) { e.select({c.picture}); },
         [&](EditorModel& e) { e.removeCaptions(UuidSet{}); }, 0, {}},
        {"hide captions", {}, [](EditorModel& e) { e.commitCaptionsHidden(true); }, 1,
         [](EditorModel& e) { EXPECT_TRUE(e.project().captions->hidden); }},
        {"show captions that show already", {}, [](EditorModel& e) { e.commitCaptionsHidden(false); }, 0, {}},
        {"style change as one commit", {},
         [](EditorModel& e) { e.setCaptionStyle(false, false, [](CaptionStyle& s) { s.size = 90; }); }, 1,
         [](EditorModel& e) { EXPECT_EQ(e.project().captions->style.size, 90); }},
        {"style slider dragged live", {},
         [](EditorModel& e) {
             // Three live changes count as one step, and the last value, 0.5, is the one that
             // stays.
             for (double y : {0.7, 0.6, 0.5}) e.setCaptionStyle(true, true, [y](CaptionStyle& s) { s.y = y; });
         },
         1, [](EditorModel& e) { EXPECT_EQ(e.project().captions->style.y, 0.5); }},
        {"style change without a caption track",
         [&](EditorModel& e) {
             Project none = e.project();
             clearCaptions(none);
             e.load(none, std::nullopt, false);
         },
         [](EditorModel& e) {
             // Both the live and the committed way of styling are tried, then hiding: none may
             // create a track just to hold its setting.
             e.setCaptionStyle(true, true, [](CaptionStyle& s) { s.size = 10; });
             e.setCaptionStyle(false, false, [](CaptionStyle& s) { s.size = 10; });
             e.commitCaptionsHidden(true);
         },
         0, {}},
        {"delete the caption track", {}, [](EditorModel& e) { e.commitRemoveAllCaptions(); }, 1,
         [](EditorModel& e) {
             EXPECT_FALSE(e.project().captions);
             EXPECT_FALSE(e.project().captionFixes);
             for (const Clip& clip : e.project().clips) EXPECT_FALSE(clip.captioned);
         }},
        {"typing into a block is one step and keeps the typed spaces out of the words", {},
         [&](EditorModel& e) {
             // The block is read once, before the typing, and each call passes the whole text so
             // far. All four edits therefore write at the same word times, 1 and 2, and replace
             // one another.
             const CaptionBlock block = e.captionBlocks().front();  // "hello there" of the film's sound
             for (const char* text : {" h", " hi", " hi ", " hi you "}) e.editCaptionText(block, text);
         },
         1,
         [&](EditorModel& e) {
             const auto film = fixesOf(e.project(), c.film.id);
             ASSERT_EQ(film.size(), 2u);
             // " hi you " splits into two words for a block of two, so each takes the time of the
             // word it replaces.
             EXPECT_EQ(film[0], (CaptionFix{1, "hi", std::nullopt}));
             EXPECT_EQ(film[1], (CaptionFix{2, "you", std::nullopt}));
         }},
        {"typing only spaces and tabs changes nothing", {},
         [](EditorModel& e) {
             const CaptionBlock block = e.captionBlocks().front();
             e.editCaptionText(block, "  \t ");
             e.editCaptionText(block, "");
             // Text without a word must not even begin a live edit, or a snapshot would be left
             // open with nothing to commit.
             EXPECT_FALSE(e.liveSnapshot());
         },
         0, {}},
    };
    runCommandCases(editorWithBlocks, c.project, cases);
}

TEST(CaptionEditTest, TypedWordsBecomeFixesAtTheBlocksWordTimes) {
    Project p;
    const Uuid media = Uuid::random();
    // The project has no clips and no caption track: `editCaption` needs only the block's media id
    // and word times.
    const CaptionBlock block{Uuid::random(), media, 0, 2, {word(1, "new"), word(2, "york")}};

    editCaption(p, block, "three typed words");
    auto fixes = fixesOf(p, media);
    ASSERT_EQ(fixes.size(), 2u);
    // Three typed words do not match the block's two, so the whole text goes to the first word's
    // time. The second word gets an empty fix marked `true`, which tells it apart from a deleted
    // word, where that field is unset.
    EXPECT_EQ(fixes[0], (CaptionFix{1, "three typed words", std::nullopt}));
    EXPECT_EQ(fixes[1], (CaptionFix{2, "", true}));

    // Word for word again: the merged fix turns back into a plain one, one fix per word.
    editCaption(p, block, "New\nYork");
    fixes = fixesOf(p, media);
    // The line break separates words as a space does. The count is still 2 because the new fixes
    // replace those at 1 and 2 instead of joining them.
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0], (CaptionFix{1, "New", std::nullopt}));
    EXPECT_EQ(fixes[1], (CaptionFix{2, "York", std::nullopt}));

    // A block without words has no times to write at.
    const Project before = p;
    editCaption(p, CaptionBlock{Uuid::random(), media, 0, 1, {}}, "text");
    EXPECT_EQ(p, before);
}

TEST(CaptionEditTest, TargetsSpeechAndRemoval) {
    CaptionedProject c;
    Project& p = c.project;
    EXPECT_EQ(captionTargets(p, {c.picture}), UuidSet{c.sound});
    Clip frozen = clipOn(p.audioTracks[1].id, 9, 1, c.voice.id);
    frozen.kind = ClipKind::audio;
    // A frozen clip is no caption target even when it is named directly. It also stays out of the
    // speech clips below, although it shares the voice-over's track.
    frozen.freeze = true;
    p.clips.push_back(frozen);
    EXPECT_TRUE(captionTargets(p, {frozen.id}).empty());
    // The film's sound is speech; the voice-over only once another track ducks under its track.
    EXPECT_EQ(speechClips(p), UuidSet{c.sound});
    // The first audio track now ducks under the second, which turns the voice-over on the second
    // into speech.
    p.audioTracks.edit(0).duckUnder = p.audioTracks[1].id;
    EXPECT_EQ(speechClips(p), (UuidSet{c.sound, c.narration}));

    // Removing the film's captions drops the fixes of media no longer captioned only.
    p.captionFixes->edit()[c.film.id] = SharedList<CaptionFix>{CaptionFix{1, "x", std::nullopt}};
    // The sound is the film's only captioned clip, so the film's fix goes with it, while the voice
    // keeps its own.
    removeCaptions(p, {c.sound});
    EXPECT_TRUE(fixesOf(p, c.film.id).empty());
    EXPECT_EQ(fixesOf(p, c.voice.id).size(), 1u);

    Project bare;
    // Even with no clips to caption, the call creates a track with the default style.
    addCaptions(bare, {});
    ASSERT_TRUE(bare.captions);
    EXPECT_EQ(*bare.captions, CaptionTrack{});
    EXPECT_EQ(bare.captions->style.size, 64);
}

TEST_F(CaptionLaneTest, BlocksAreCachedUntilTheirClipsFixesOrTranscriptsChange) {
    CaptionedProject c;
    BlockMaker maker;
    auto editor = makeEditor();
    editor->captionBlockMaker = maker;
    editor->load(c.project, std::nullopt, false);

    // Two captioned clips with two blocks each give 4. This first read is the one that fills the
    // cache.
    EXPECT_EQ(editor->captionBlocks().size(), 4u);
    editor->captionBlocks();
    editor->setCaptionStyle(false, false, [](CaptionStyle& s) { s.size = 80; });
    editor->captionBlocks();
    EXPECT_EQ(*maker.calls, 1);  // restyling reuses the blocks

    // Changing a captioned clip's length makes the cached blocks stale. The result of `editFirst`
    // is used unchecked, so the clip has to be in the project.
    editor->commit([&](Project& p) { p.clips.editFirst([&](const Clip& x) { return x.id == c.sound; })->duration = 3; });
    editor->captionBlocks();
    EXPECT_EQ(*maker.calls, 2);
    // Transcripts are not part of the project, so no commit announces a new one; raising this
    // number is what makes the next read build the blocks again.
    ++editor->transcriptVersion;
    editor->captionBlocks();
    EXPECT_EQ(*maker.calls, 3);
    // This read comes from the cache and adds no call, so the fourth call below is due to the new
    // fixes alone.
    const CaptionBlock first = editor->captionBlocks().front();
    editor->commit([&](Project& p) { editCaption(p, first, "changed words"); });
    editor->captionBlocks();
    EXPECT_EQ(*maker.calls, 4);

    editor->commitRemoveAllCaptions();
    EXPECT_TRUE(editor->captionBlocks().empty());
    EXPECT_EQ(*maker.calls, 4);  // no caption track: nothing is made
}

// While the captioned clips' media is still opening their transcripts are still to come; media that
// cannot be opened gives none, so once its opening is over nothing is awaited.
TEST_F(CaptionLaneTest, TranscriptsAreAwaitedWhileTheMediaOpensButNotFromMissingMedia) {
    CaptionedProject c;
    auto editor = makeEditor();
    editor->load(c.project, std::nullopt, false);
    EXPECT_TRUE(editor->anyTargetCaptioned({c.picture}));
    // An id that no clip has counts as not captioned.
    EXPECT_FALSE(editor->anyTargetCaptioned({Uuid::random()}));
    // Checked right after loading, before `runUntil` lets the opening of the media finish.
    EXPECT_TRUE(editor->captionsTranscribing());
    ASSERT_TRUE(runUntil([&] { return editor->media().opening.empty(); }));
    EXPECT_FALSE(editor->captionsTranscribing());
}

}  // namespace
}  // namespace lumivane::testsupport
