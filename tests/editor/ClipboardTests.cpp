// The clipboard, clips made for library items, inserting clips, and the drag string.
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "editor/CommandCases.h"
#include "editor/DragMimeData.h"
#include "editor/DragPayload.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "model/ClipPlacement.h"

namespace lumivane::testsupport {
namespace {

using ClipboardTest = EditorTest;

// V1: a filmed picture 3-4 s linked to its sound on A1; V2: a solid 5-6 s.
struct SmallProject {
    // Tests load a copy of this into an editor, so it stays as the "before" state whose ids and
    // links later results are compared with.
    Project project;
    MediaAsset film;
    // Clip ids, kept because the tests select and look up clips by id rather than by position.
    Uuid picture, sound, solid;

    SmallProject() {
        film = assetAt("/media/film.mov");
        film.hasAudio = true;
        project.assets.push_back(film);
        // One id shared by picture and sound is what makes them partners: selecting either brings
        // the other along in the tests below.
        const Uuid link = Uuid::random();
        Clip p = clipOn(project.videoTracks[0].id, 3, 1, film.id);
        p.linkID = link;
        Clip s = clipOn(project.audioTracks[0].id, 3, 1, film.id);
        s.kind = ClipKind::audio;
        s.linkID = link;
        Clip block = clipOn(project.videoTracks[1].id, 5, 1);
        block.kind = ClipKind::solid;
        picture = p.id;
        sound = s.id;
        solid = block.id;
        // The order matters to readers of clips[0]: it is the picture, whose linkID stands for the
        // original link in later comparisons.
        project.clips.push_back(p);
        project.clips.push_back(s);
        project.clips.push_back(block);
    }
};

// Finds what a command added by dropping the clips whose ids were there before. Project order is
// kept, so callers may index the result, and clips that were merely trimmed or moved under their
// old id do not show up.
std::vector<Clip> clipsExcept(const Project& p, const UuidSet& old) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (!old.count(c.id)) out.push_back(c);
    return out;
}

UuidSet idsOf(const Project& p) {
    UuidSet ids;
    for (const Clip& c : p.clips) ids.insert(c.id);
    return ids;
}

UuidSet idsOf(const std::vector<Clip>& clips) {
    UuidSet ids;
    for (const Clip& c : clips) ids.insert(c.id);
    return ids;
}

// Returns the first clip of that kind, or null when there is none. The pointer points into the
// vector passed in, so that vector has to outlive it and must not be a temporary.
const Clip* ofKind(const std::vector<Clip>& clips, ClipKind kind) {
    auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.kind == kind; });
    return it == clips.end() ? nullptr : &*it;
}

TEST(DragStringTest, ReadingTheDragString) {
    const Uuid a = *Uuid::parse("3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8");
    const Uuid b = *Uuid::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    struct Case {
        std::string text;
        // Empty when the text is not a usable drag string at all, which is different from a list
        // with entries.
        std::optional<std::vector<DragPayload>> payloads;
    };
    // The prefix and the words after it are case-sensitive, ids are not. In a list, blank and
    // unreadable entries are skipped and the rest keep their order, so "b,,not-a-uuid,a" reads as
    // b, a; if no entry is readable the whole string is refused.
    const std::vector<Case> cases = {
        {"lumivane:text", std::vector{DragPayload::text()}},
        {"lumivane:solid", std::vector{DragPayload::solid()}},
        {"lumivane:" + a.string(), std::vector{DragPayload::asset(a)}},
        {"lumivane:" + a.string() + "," + b.string(), std::vector{DragPayload::asset(a), DragPayload::asset(b)}},
        {"lumivane:" + b.string() + ",,not-a-uuid," + a.string(), std::vector{DragPayload::asset(b), DragPayload::asset(a)}},
        {"lumivane:3d6a1f0c-52b7-4e19-8c2d-a47b90e1f5c8", std::vector{DragPayload::asset(a)}},  // either case reads
        {"lumivane:Solid", std::nullopt},
        {"lumivane:", std::nullopt},
        {"lumivane:not-a-uuid", std::nullopt},
        {"Lumivane:text", std::nullopt},
        {"file:///tmp/a.mov", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(payloadsFromDragString(c.text), c.payloads);
    }
}

TEST(DragStringTest, WritingTheDragStringAndEquality) {
    // Parsed from lower case on purpose: the strings expected below are upper case, so writing
    // does not echo the spelling that was read.
    const Uuid a = *Uuid::parse("3d6a1f0c-52b7-4e19-8c2d-a47b90e1f5c8");
    const Uuid b = *Uuid::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(dragString(DragPayload::text()), "lumivane:text");
    EXPECT_EQ(dragString(DragPayload::solid()), "lumivane:solid");
    EXPECT_EQ(dragString(DragPayload::asset(a)), "lumivane:3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8");
    EXPECT_EQ(dragString(std::vector{a, b}),
              "lumivane:3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8,0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

    EXPECT_EQ(DragPayload::asset(a), DragPayload::asset(a));
    EXPECT_NE(DragPayload::asset(a), DragPayload::asset(b));
    EXPECT_NE(DragPayload::solid(), DragPayload::text());
    // Equality has to look at the kind as well as the id: an asset payload with a
    // default-constructed id must still differ from a payload that carries no asset.
    EXPECT_NE(DragPayload::asset(Uuid()), DragPayload::solid());
}

TEST(DragStringTest, DropsFallBackOnTheLibraryPayloadOnlyForDragsFromThisProgram) {
    // Stands for what the library dragged last; dropPayloads receives it as the fallback, and the
    // flag before it tells whether the drag began in this program.
    const DragPayload library = DragPayload::asset(Uuid::random());
    auto readable = dragMimeData("lumivane:text");
    auto unreadable = dragMimeData("lumivane:Solid");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mov")});

    EXPECT_EQ(readable->text(), "lumivane:text");
    // A readable string decides by itself: the flag is false here and the library payload is still
    // not used.
    EXPECT_EQ(dropPayloads(readable.get(), false, library), std::vector{DragPayload::text()});
    // For a drag of this program the fallback covers three cases in turn: a string that does not
    // parse, data holding only file URLs, and no data at all.
    EXPECT_EQ(dropPayloads(unreadable.get(), true, library), std::vector{library});
    EXPECT_EQ(dropPayloads(&files, true, library), std::vector{library});
    EXPECT_EQ(dropPayloads(nullptr, true, library), std::vector{library});
    // With nothing to fall back on the result is an empty list, not an error.
    EXPECT_TRUE(dropPayloads(unreadable.get(), true, std::nullopt).empty());
    // A drag from another program never stands for what the library dragged last.
    EXPECT_TRUE(dropPayloads(unreadable.get(), false, library).empty());
    EXPECT_TRUE(dropPayloads(&files, false, library).empty());
}

TEST_F(ClipboardTest, EveryDragEndClearsThePayload) {
    auto editor = makeEditor();
    editor->beginDrag(DragPayload::solid());
    EXPECT_EQ(editor->dragPayload, DragPayload::solid());
    editor->endDrag();  // wherever the drag ended
    EXPECT_FALSE(editor->dragPayload);
}

TEST_F(ClipboardTest, TheLibraryDragListsEveryPickedAssetOnlyWhenTheDraggedOneIsAmongSeveral) {
    auto editor = makeEditor();
    Project p;
    MediaAsset a = assetAt("/m/a.mov"), b = assetAt("/m/b.mov"), c = assetAt("/m/c.mov");
    // Project order is a, b, c, which is the order the drag string must follow whatever order the
    // selection was given in.
    for (const MediaAsset& m : {a, b, c}) p.assets.push_back(m);
    editor->load(p, std::nullopt, false);

    // Picked as c then a, yet expected as a then c; dragging the unpicked b carries b alone and
    // leaves the two picked assets out.
    editor->setMediaSelection({c.id, a.id});
    EXPECT_EQ(editor->assetDragString(c.id), dragString(std::vector{a.id, c.id}));  // project order
    EXPECT_EQ(editor->assetDragString(b.id), dragString(std::vector{b.id}));        // not picked
    editor->setMediaSelection({a.id});
    EXPECT_EQ(editor->assetDragString(a.id), dragString(std::vector{a.id}));
    editor->setFolderSelection({"/m"});  // a picked folder counts among the picked items
    EXPECT_EQ(editor->assetDragString(a.id), dragString(std::vector{a.id}));
}

TEST_F(ClipboardTest, PayloadLengthsAreWholeFramesOfTheMedia) {
    struct Case {
        const char* name;
        MediaKind kind;
        double duration;
        // Expected length in frames; fractional input is meant to come out as a whole number of
        // them.
        double frames;  // at 30 fps
    };
    // Lengths round down, with a small tolerance: 62.9999995 frames counts as 63, but 62.99 gives
    // 62. 0.01 s is 0.3 of a frame and is raised to the minimum of 1, and a still, which has no
    // length of its own, gets 5 s x 30 = 150.
    const std::vector<Case> cases = {
        {"ten seconds", MediaKind::video, 10, 300},
        {"a hair under 63 frames", MediaKind::audio, 62.9999995 / 30, 63},
        {"62.99 frames", MediaKind::video, 62.99 / 30, 62},
        {"shorter than a frame", MediaKind::video, 0.01, 1},
        {"a still", MediaKind::image, 0, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = makeEditor();
        Project p;
        MediaAsset m = assetAt("/m/a.mov");
        m.kind = c.kind;
        m.endSecond = c.duration;
        p.assets.push_back(m);
        editor->load(p, std::nullopt, false);
        // payloadLength answers in seconds, so it is multiplied by the 30 fps rate before
        // comparing, with a margin for floating-point error.
        EXPECT_NEAR(editor->payloadLength(DragPayload::asset(m.id)) * 30, c.frames, 1e-9);
    }
    auto editor = makeEditor();
    EXPECT_EQ(editor->payloadLength(DragPayload::text()), 5);
    EXPECT_EQ(editor->payloadLength(DragPayload::solid()), 5);
    // An id the project does not hold still gets the 5 s default, so a caller can ask for a length
    // without looking the asset up first.
    EXPECT_EQ(editor->payloadLength(DragPayload::asset(Uuid::random())), 5);
}

TEST_F(ClipboardTest, MakeClipsGivesEachKindOfItem) {
    SmallProject s;
    MediaAsset song = assetAt("/m/song.wav");
    song.kind = MediaKind::audio;
    MediaAsset still = assetAt("/m/still.png");
    still.kind = MediaKind::image;
    still.endSecond = 0;
    // Left without hasAudio, unlike the film, so it must yield a picture clip only.
    MediaAsset silent = assetAt("/m/silent.mov");
    for (const MediaAsset& m : {song, still, silent}) s.project.assets.push_back(m);
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    const Uuid v1 = s.project.videoTracks[0].id, a1 = s.project.audioTracks[0].id;

    // Media with picture and sound gives two clips, picture first, each on the track named for its
    // kind and both at the requested second.
    const auto pair = editor->makeClips(DragPayload::asset(s.film.id), v1, a1, 4);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].kind, ClipKind::video);
    EXPECT_EQ(pair[0].trackID, v1);
    EXPECT_EQ(pair[1].kind, ClipKind::audio);
    EXPECT_EQ(pair[1].trackID, a1);
    EXPECT_EQ(pair[0].start, 4);
    EXPECT_EQ(pair[1].start, 4);
    EXPECT_EQ(pair[0].duration, 10);
    EXPECT_EQ(pair[1].duration, 10);
    ASSERT_TRUE(pair[0].linkID);
    EXPECT_EQ(pair[0].linkID, pair[1].linkID);
    // The film is already on the timeline as a linked pair; the new pair needs its own link, or
    // selecting a new clip would pull in the old ones.
    EXPECT_NE(pair[0].linkID, s.project.clips[0].linkID);
    EXPECT_EQ(pair[0].assetID, s.film.id);

    const auto sound = editor->makeClips(DragPayload::asset(song.id), v1, a1, 0);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].kind, ClipKind::audio);
    EXPECT_EQ(sound[0].trackID, a1);
    EXPECT_FALSE(sound[0].linkID);

    const auto picture = editor->makeClips(DragPayload::asset(still.id), v1, a1, 0);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].kind, ClipKind::image);
    EXPECT_EQ(picture[0].duration, 5);

    EXPECT_EQ(editor->makeClips(DragPayload::asset(silent.id), v1, a1, 0).size(), 1u);
    // Here an unknown asset gives no clips at all, although payloadLength still gives it a length.
    EXPECT_TRUE(editor->makeClips(DragPayload::asset(Uuid::random()), v1, a1, 0).empty());

    // The new-track ids are passed through unchanged: makeClips only builds clips and leaves the
    // id on them, as the last check of this test shows.
    const auto title = editor->makeClips(DragPayload::text(), newVideoTrackID, newAudioTrackID, 2);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].kind, ClipKind::text);
    EXPECT_EQ(title[0].text, TextStyle{});
    EXPECT_EQ(title[0].color, (RGBA{0.16, 0.16, 0.2, 1}));
    EXPECT_FALSE(title[0].assetID);
    EXPECT_EQ(title[0].trackID, newVideoTrackID);
}

TEST_F(ClipboardTest, CopyAndPasteKeepTheGroupsTimingFromThePlayhead) {
    Project p;
    Clip a = clipOn(p.videoTracks[0].id, 3, 1);
    Clip b = clipOn(p.videoTracks[0].id, 5, 1);
    a.kind = b.kind = ClipKind::solid;
    p.clips.push_back(a);
    p.clips.push_back(b);
    auto editor = makeEditor();
    editor->load(p, std::nullopt, false);
    editor->select({a.id, b.id});
    editor->copyClips();
    // Copying changes the clipboard but not the project, so it must leave nothing to undo.
    EXPECT_TRUE(editor->history().undoStack().empty());
    ASSERT_EQ(editor->clipboard.size(), 2u);
    // Starts are stored relative to the earliest copied clip: 3 and 5 become 0 and 2. Pasting adds
    // the playhead back, so at 10 they land on 10 and 12.
    EXPECT_EQ(editor->clipboard[0].start, 0);
    EXPECT_EQ(editor->clipboard[1].start, 2);

    editor->playhead = 10;
    editor->pasteClips();
    const auto pasted = clipsExcept(editor->project(), {a.id, b.id});
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0].start, 10);
    EXPECT_EQ(pasted[1].start, 12);
    EXPECT_EQ(editor->selection(), idsOf(pasted));
    // The playhead moves to the end of the pasted group, 12 + 1 = 13, so another paste would
    // follow on rather than cover this one.
    EXPECT_EQ(editor->playhead, 13);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
}

TEST_F(ClipboardTest, PastedLinkedClipsAreLinkedWithinEachPasteOnly) {
    SmallProject s;
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    editor->select({s.picture});  // the sound comes along
    editor->copyClips();
    ASSERT_EQ(editor->clipboard.size(), 2u);

    editor->playhead = 20;
    editor->pasteClips();
    // Taken between the two pastes, as it is the only way to tell later which copies came from
    // which paste.
    const UuidSet afterFirst = idsOf(editor->project());
    editor->playhead = 30;
    editor->pasteClips();
    EXPECT_EQ(editor->history().undoStack().size(), 2u);

    // Holds the copies of both pastes, two clips each; the next lines split it using the ids seen
    // after the first one.
    const auto first = clipsExcept(editor->project(), idsOf(s.project));
    ASSERT_EQ(first.size(), 4u);
    std::vector<Clip> one, two;
    for (const Clip& c : first) (afterFirst.count(c.id) ? one : two).push_back(c);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    for (const auto* pair : {&one, &two}) {
        ASSERT_TRUE((*pair)[0].linkID);
        EXPECT_EQ((*pair)[0].linkID, (*pair)[1].linkID);
        // Partners share a link, but it must be neither the original's nor the other paste's; a
        // reused link would tie separate copies together.
        EXPECT_NE((*pair)[0].linkID, s.project.clips[0].linkID);
        EXPECT_NE((*pair)[0].kind, (*pair)[1].kind);
    }
    EXPECT_NE(one[0].linkID, two[0].linkID);
    EXPECT_EQ(ofKind(two, ClipKind::audio)->start, 30);
    EXPECT_EQ(ofKind(two, ClipKind::audio)->trackID, s.project.audioTracks[0].id);
    // Selecting one pasted clip reaches its own partner and nothing else.
    EXPECT_EQ(withLinked(editor->project(), {two[0].id}), idsOf(two));
}

TEST_F(ClipboardTest, CopyLeavesOutClipsOnLockedTracks) {
    SmallProject s;
    // Locks A1, the track of the sound. Selecting the picture would otherwise bring the sound into
    // the clipboard as well.
    s.project.audioTracks.edit(0).locked = true;
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    editor->select({s.picture});
    editor->copyClips();
    ASSERT_EQ(editor->clipboard.size(), 1u);
    EXPECT_EQ(editor->clipboard[0].kind, ClipKind::video);

    editor->select({s.sound});  // only on a locked track: the clipboard keeps what it had
    editor->copyClips();
    ASSERT_EQ(editor->clipboard.size(), 1u);
    EXPECT_EQ(editor->clipboard[0].kind, ClipKind::video);
}

TEST_F(ClipboardTest, PasteMovesCopiesOffMissingAndLockedTracks) {
    SmallProject s;
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    editor->select({s.picture, s.solid});
    editor->copyClips();
    // V2 goes away and V1 is locked: the copies go to the one usable video track, V3.
    editor->commit([&](Project& p) {
        addTrack(p, TrackKind::video);
        p.videoTracks.edit(0).locked = true;
        deleteTrack(p, s.project.videoTracks[1].id);
    });
    const Uuid v3 = editor->project().videoTracks[1].id;
    editor->playhead = 20;
    editor->pasteClips();
    const auto pasted = clipsExcept(editor->project(), idsOf(s.project));
    // Three, though two were selected: the sound came along as the picture's partner, and its own
    // track A1 is still usable, so it stays there.
    ASSERT_EQ(pasted.size(), 3u);
    for (const Clip& c : pasted)
        EXPECT_EQ(c.trackID, c.kind == ClipKind::audio ? s.project.audioTracks[0].id : v3);

    // With every video track locked the paste makes a new one.
    editor->commit([](Project& p) { p.videoTracks.edit(1).locked = true; });
    const std::size_t tracks = editor->project().videoTracks.size();
    // The playhead was not reset: the first paste left it at the end of its group, 20 + 3 = 23, so
    // this one starts there.
    editor->pasteClips();
    EXPECT_EQ(editor->project().videoTracks.size(), tracks + 1);
    const Uuid made = editor->project().videoTracks.back().id;
    // The selection after a paste is exactly the pasted clips, which makes it a handy way to reach
    // only the second set.
    for (const Uuid& id : editor->selection()) {
        const Clip* c = clip(editor->project(), id);
        ASSERT_TRUE(c);
        if (c->kind != ClipKind::audio) {
            EXPECT_EQ(c->trackID, made);
        }
    }
}

TEST_F(ClipboardTest, PasteLeavesOutClipsWhoseMediaTheProjectDoesNotHold) {
    SmallProject s;
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    editor->select({s.picture, s.solid});
    editor->copyClips();
    ASSERT_EQ(editor->clipboard.size(), 3u);

    editor->load(Project(), std::nullopt, false);  // the clipboard outlives the document
    editor->playhead = 1;
    editor->pasteClips();
    // Picture and sound refer to the film, which the new project lacks; only the solid needs no
    // media and gets through.
    ASSERT_EQ(editor->project().clips.size(), 1u);
    EXPECT_EQ(editor->project().clips[0].kind, ClipKind::solid);
    // The solid was 2 s after the start of the copied group (5 - 3), so with the playhead at 1 it
    // lands on 3 even though the clips before it are dropped.
    EXPECT_EQ(editor->project().clips[0].start, 3);  // its place in the copied group is kept

    // Nothing left to paste: no step and no seek.
    Project onlyMedia;
    editor->select({});
    editor->load(onlyMedia, std::nullopt, false);
    // Removes the solid, the one clip without an asset, so that only clips with absent media
    // remain and the paste has nothing to place.
    editor->clipboard.erase(std::remove_if(editor->clipboard.begin(), editor->clipboard.end(),
                                           [](const Clip& c) { return !c.assetID; }),
                            editor->clipboard.end());
    editor->playhead = 4;
    editor->pasteClips();
    EXPECT_TRUE(editor->project().clips.empty());
    // The earlier paste made a step in the previous document; loading starts with a clean history,
    // so any entry here would come from this paste.
    EXPECT_TRUE(editor->history().undoStack().empty());
    EXPECT_EQ(editor->playhead, 4);
}

TEST_F(ClipboardTest, Commands) {
    SmallProject s;
    const Uuid v1 = s.project.videoTracks[0].id;
    const Uuid a1 = s.project.audioTracks[0].id;
    // Each case gives a name, an optional preparation, the command, a number and an optional
    // check. The number is 1 where the command changes the project and 0 where it has nothing to
    // do.
    const std::vector<CommandCase> cases = {
        {"duplicate places copies right after the selection",
         [&](EditorModel& e) { e.select({s.sound, s.solid}); },
         [](EditorModel& e) { e.duplicate(); }, 1,
         [&](EditorModel& e) {
             // 3-4 (with its picture) and 5-6 copied to 6-7 and 8-9.
             const auto copies = clipsExcept(e.project(), idsOf(s.project));
             // Selecting the sound brings its picture, hence three copies. The selection spans 3
             // to 6 s, so all are shifted by those 3 s and the gap inside the group survives.
             ASSERT_EQ(copies.size(), 3u);
             EXPECT_EQ(ofKind(copies, ClipKind::video)->start, 6);
             EXPECT_EQ(ofKind(copies, ClipKind::audio)->start, 6);
             EXPECT_EQ(ofKind(copies, ClipKind::solid)->start, 8);
             EXPECT_EQ(e.selection(), idsOf(copies));
         }},
        {"duplicate with nothing selected", {}, [](EditorModel& e) { e.duplicate(); }, 0, {}},
        {"paste with an empty clipboard", [](EditorModel& e) { e.playhead = 2; },
         [](EditorModel& e) { e.pasteClips(); }, 0, [](EditorModel& e) { EXPECT_EQ(e.playhead, 2); }},
        {"cut copies and removes in one step",
         [&](EditorModel& e) { e.select({s.picture}); },
         [](EditorModel& e) { e.cutClips(); }, 1,
         [&](EditorModel& e) {
             // Only the solid is left: cutting the picture takes its linked sound too, and both
             // are on the clipboard.
             EXPECT_EQ(e.project().clips.size(), 1u);
             EXPECT_EQ(e.clipboard.size(), 2u);
         }},
        {"cut leaves a locked partner in place",
         [&](EditorModel& e) {
             // The lock is set on a copy that is then loaded, not committed, so preparing the case
             // adds no undo step of its own.
             Project locked = e.project();
             locked.audioTracks.edit(0).locked = true;
             e.load(locked, std::nullopt, false);
             e.select({s.picture});
         },
         [](EditorModel& e) { e.cutClips(); }, 1,
         [&](EditorModel& e) {
             // The link does not override the lock: the picture goes while its sound stays on the
             // locked track.
             EXPECT_TRUE(clip(e.project(), s.sound));
             EXPECT_FALSE(clip(e.project(), s.picture));
         }},
        {"cut with nothing copyable", [&](EditorModel& e) { e.select({Uuid::random()}); },
         [](EditorModel& e) { e.cutClips(); }, 0, [](EditorModel& e) { EXPECT_TRUE(e.clipboard.empty()); }},
        {"add text at the playhead takes the first free video slot",
         [](EditorModel& e) { e.playhead = 3.5; },
         [](EditorModel& e) { e.addAtPlayhead(DragPayload::text()); }, 1,
         [&](EditorModel& e) {
             const auto added = clipsExcept(e.project(), idsOf(s.project));
             ASSERT_EQ(added.size(), 1u);
             EXPECT_EQ(added[0].kind, ClipKind::text);
             EXPECT_EQ(added[0].duration, 5);
             EXPECT_EQ(e.selection(), idsOf(added));
             // V1 is free from the end of its clip at 4 s; V2 only from 6 s.
             EXPECT_EQ(added[0].trackID, v1);
             // Later than the playhead at 3.5: a title may slide along to the first gap instead of
             // getting a new track.
             EXPECT_EQ(added[0].start, 4);
         }},
        {"add an asset at the playhead on free tracks",
         [](EditorModel& e) { e.playhead = 3.5; },
         [&](EditorModel& e) { e.addAtPlayhead(DragPayload::asset(s.film.id)); }, 1,
         [&](EditorModel& e) {
             const auto added = clipsExcept(e.project(), idsOf(s.project));
             // Unlike the title above, the film keeps its start at 3.5 and changes track instead.
             // It needs 3.5 to 13.5 s, which neither existing video track has free.
             ASSERT_EQ(added.size(), 2u);
             // V1 and A1 are taken at 3.5 s, V2 from 5 s: the first free ones are A2 and a new video track.
             EXPECT_EQ(ofKind(added, ClipKind::audio)->trackID, s.project.audioTracks[1].id);
             EXPECT_EQ(e.project().videoTracks.size(), 3u);
             EXPECT_EQ(ofKind(added, ClipKind::video)->trackID, e.project().videoTracks[2].id);
             EXPECT_EQ(ofKind(added, ClipKind::video)->start, 3.5);
             EXPECT_EQ(ofKind(added, ClipKind::video)->duration, 10);
             // The three clips of the fixture plus the new pair.
             EXPECT_EQ(e.project().clips.size(), 5u);  // nothing was overwritten
         }},
        {"add an asset the project lacks", {},
         [](EditorModel& e) { e.addAtPlayhead(DragPayload::asset(Uuid::random())); }, 0, {}},
        {"inserted clips overwrite what they cover in the same step", {},
         [&](EditorModel& e) {
             // Covers 3.5 to 5.5 s on A1, where the sound runs from 3 to 4, so they overlap by
             // half a second.
             Clip over = clipOn(a1, 3.5, 2);
             over.kind = ClipKind::audio;
             e.insertClips({over});
         },
         1,
         [&](EditorModel& e) {
             // The sound keeps its id when its end is cut back from 4 to 3.5, so it can still be
             // found by it.
             const Clip* trimmed = clip(e.project(), s.sound);
             ASSERT_TRUE(trimmed);
             EXPECT_NEAR(trimmed->end(), 3.5, 1e-9);
         }},
        {"inserting nothing", {}, [](EditorModel& e) { e.insertClips({}); }, 0, {}},
    };
    // The cases hold references to the local project and track ids, so they have to be run here,
    // before those go out of scope.
    runCommandCases([this] { return makeEditor(); }, s.project, cases);
}

}  // namespace
}  // namespace lumivane::testsupport
