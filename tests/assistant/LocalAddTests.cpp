#include <gtest/gtest.h>

#include <algorithm>

#include "assistant/LocalAdd.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::trackRow;
using testsupport::TimelineSketch;

// Decodes as UTF-8, so the accents and emoji escaped in the requests below arrive as the
// characters they stand for.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A (linked to its sound on A1) from 0 to 3 s and D from 3 to 6 s on V1; B, a 10 s video no clip uses.
struct Edit {
    // The fields build the edit in the order they are declared: the sketch first, then the media,
    // then the clips that use their ids. Moving a clip above its medium would place it with an id
    // not yet set.
    TimelineSketch s;
    Uuid a = s.video("A", 20, true);
    Uuid d = s.video("D", 20);
    Uuid b = s.video("B", 10);
    Uuid clipA = s.linked(a, 0, 3);
    Uuid clipD = s.clip(d, s.v(1), 3, 3).id;

    // The qualified name reaches the free function, which this member would otherwise hide. The id
    // must belong to a clip of the project, as the result is dereferenced at once.
    const Clip& clip(const Uuid& id) const { return *lumivane::clip(s.project, id); }
    // Takes the first audio clip it finds, which is the right one only while A's sound is the sole
    // audio clip of the edit.
    Uuid soundOfA() const {
        return s.project.clips.find([&](const Clip& c) { return c.kind == ClipKind::audio; })->id;
    }
};

// The place of a request whose two texts are the same.
AddPlace placeOf(const char* request, const Project& project, const MagicPointers& pointers = {}) {
    // The parser takes the text with its mentions and the plain text separately; here both are the
    // request as written, so a mention such as @A stays visible in each.
    return parseAddPlace(q(request), q(request), pointers, project);
}

// Runs the planner on the request (mention text = plain text) and checks it left its input alone.
LocalPointed::Outcome run(const Project& project, const char* request, const MagicPointers& pointers = {}) {
    return testsupport::plannedFrom(project, request, [&] { return runLocalAdd(q(request), q(request), pointers, project); });
}

TEST(LocalAddRequestTest, CountsTheClipsAskedFor) {
    // Counts are held between 1 and 20: 25 gives 20 and 0 gives 1. The number must belong to the
    // clips, so "3rd" is passed over for "two more", and "four" with no thing after it gives 1.
    // The largest signed 64-bit number is still read and capped to 20, while the longer one
    // doesn't fit and falls back to 1, as does the digit that isn't ASCII. "4 of my clips" counts,
    // but one more word in between loses the number.
    const std::pair<const char*, int> cases[] = {
        {"add one more clip", 1},
        {"add two more shots", 2},
        {"add 3 clips at the end", 3},
        {"add another clip", 1},
        {"add 25 clips", 20},
        {"add 0 clips", 1},
        {"add a few more clips", 1},
        {"add a couple of clips", 1},
        {"add clips", 1},
        {"put in the 3rd clip and two more", 2},
        {"add FIVE videos please", 5},
        {"add 9223372036854775807 photos", 20},
        {"add 99999999999999999999 clips", 1},
        {"add \u0663 clips", 1},
        {"add 4 of my clips", 4},
        {"add 4 of my best clips", 1},
        {"four", 1},
    };
    for (const auto& [request, count] : cases) EXPECT_EQ(parseAddCount(q(request)), count) << request;
}

TEST(LocalAddRequestTest, SplitsWordsAtEverythingButLettersAndNumbers) {
    // Punctuation ends a word and is dropped, so the time 0:01.5 falls apart into 0, 01 and 5,
    // while "3rd" stays whole because letters and digits may mix.
    EXPECT_EQ(letterDigitWords(u"re-cut at 0:01.5, the 3rd @shot"),
              (QStringList{"re", "cut", "at", "0", "01", "5", "the", "3rd", "shot"}));
    // A combining accent stays with its letter, and a letter outside the 16-bit range, stored as
    // two UTF-16 units, is neither split nor dropped. Looking at one unit at a time would fail
    // both.
    EXPECT_EQ(letterDigitWords(q("cafe\u0301 \U0001D400b")), (QStringList{q("cafe\u0301"), q("\U0001D400b")}));
    EXPECT_TRUE(letterDigitWords(u" -- ").isEmpty());
}

TEST(LocalAddRequestTest, NeedsAVerbAThingAPlaceAndAPicture) {
    Edit e;
    // "add a clip" alone is refused because it says neither where nor that one more is wanted;
    // "another" or a place is enough to turn it. "make" doesn't count as the verb, and neither
    // does the "create" inside "recreate". An @ straight after the thing still starts a place, but
    // "clip-end" doesn't name one.
    const std::pair<const char*, bool> cases[] = {
        {"add a clip", false},
        {"add another clip", true},
        {"add a clip at the end", true},
        {"add one more clip after the selected clips", true},
        {"Throw in an extra shot", true},
        {"add captions", false},
        {"make a new video with 5 clips", false},
        {"recreate the end, add a clip", false},
        {"add a clip@playhead", true},
        {"add a clip-end", false},
        {"insert pictures before the first", true},
    };
    for (const auto& [request, expected] : cases) EXPECT_EQ(isLocalAddRequest(q(request), e.s.project), expected) << request;

    // The request would pass on the edit above, so the refusal here comes from the timeline alone:
    // a sound, a title or a solid isn't a picture to add to.
    for (ClipKind kind : {ClipKind::audio, ClipKind::text, ClipKind::solid}) {
        TimelineSketch other;
        Clip& c = other.title(other.v(1), 0, 3, "x");
        // Only the kind is changed, through the reference into the sketch; the clip stays on V1,
        // so being on a video track isn't enough to count as a picture.
        c.kind = kind;
        EXPECT_FALSE(isLocalAddRequest(q("add another clip at the end"), other.project));
    }
}

TEST(LocalAddPlaceTest, ReadsThePlaceAskedFor) {
    Edit e;
    // The request finds the marker by its name, @Drop, so the id is kept only to be marked as
    // unused.
    const Uuid marker = e.s.marker(2.5, "Drop");
    (void)marker;
    MagicPointers pointers;
    pointers.playhead = 4.2;
    struct Case {
        const char* request;
        const char* label;
        double time;
    };
    // A time past the edit keeps its label but lands at the end: 0:30 and 10 seconds both give 6.
    // "5 seconds of clips" is a length and not a place, and pointers with nothing behind them,
    // such as @in-out without a range, fall back to the end. In the last two rows the word "after"
    // counts towards the 16: with " the nice shot " it takes 5 + 15 = 20 and is too far, with a
    // space and ten emoji 5 + 1 + 10 = 16 and just fits, though the emoji fill 20 UTF-16 units.
    const Case cases[] = {
        {"add a clip before the second clip", "before clip 2", 3},
        {"add a clip after the last clip", "after the last clip", 6},
        {"add a clip after the 2nd clip", "after clip 2", 6},
        {"add the first clip", "at the start", 0},
        {"add the second clip", "at the end", 6},
        {"add the third clip at 0:01.5", "at 0:01.5", 1.5},
        {"add a clip at 0:01.5", "at 0:01.5", 1.5},
        {"add a clip at 0:30", "at 0:30", 6},
        {"add 5 seconds of clips", "at the end", 6},
        {"add a clip at 5 seconds", "at 0:05", 5},
        {"add a clip at 10 seconds", "at 0:10", 6},
        {"add one more clip to beginning of video", "at the start", 0},
        {"add one more clip to end of video", "at the end", 6},
        {"add a clip before clip 2", "before clip 2", 3},
        {"add a clip after shot 1", "after clip 1", 3},
        {"add a clip at clip 2", "at the end", 6},
        {"add a clip at the playhead", "at the playhead", 4.2},
        {"add a clip here", "at the playhead", 4.2},
        {"add a clip after @playhead", "at the playhead", 4.2},
        {"add a clip after @in-out", "at the end", 6},
        {"add a clip at @Drop", "at the marker", 2.5},
        {"add a clip after @A", "after A", 3},
        {"add a clip before @clip:D", "before D", 3},
        {"use @A, which is a lovely shot, at the start", "at the start", 0},
        {"add a clip after @selected", "at the end", 6},
        // "after" must stand within the 16 characters (not UTF-16 units) before a media mention.
        {"add a clip after the nice shot @A", "at the end", 6},
        {"add a clip after \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600@A",
         "after A", 3},
    };
    for (const Case& c : cases) {
        const AddPlace place = placeOf(c.request, e.s.project, pointers);
        EXPECT_EQ(place.label, q(c.label)) << c.request;
        EXPECT_DOUBLE_EQ(place.time, c.time) << c.request;
    }
}

TEST(LocalAddPlaceTest, PointersNameSelectionsRangesAndTheirLabels) {
    Edit e;
    struct Case {
        const char* request;
        std::vector<Uuid> selected;
        std::optional<TimeRange> range;
        const char* label;
        double time;
    };
    // A picture and its linked sound count as one clip, hence the singular in the first row. With
    // several clips, after means the latest end (6) and before the earliest start (0), whatever
    // order they were selected in. The typed words "the selected clips" are labelled in the
    // singular even for two, unlike @selected. A selected id that no clip has counts as no
    // selection.
    const Case cases[] = {
        {"add a clip after @selected", {e.clipA, e.soundOfA()}, {}, "after the selected clip", 3},
        {"add a clip after @selected", {e.clipA, e.clipD}, {}, "after the selected clips", 6},
        {"add a clip before @selected", {e.clipD, e.clipA}, {}, "before the selected clips", 0},
        {"add a clip after the selected clips", {e.clipA, e.soundOfA()}, {}, "after the selected clip", 3},
        {"add a clip after the selected clips", {e.clipA, e.clipD}, {}, "after the selected clip", 6},
        {"add a clip after @selected", {e.soundOfA()}, {}, "after the selected clip", 3},
        {"add a clip after the selected", {Uuid::random()}, {}, "at the end", 6},
        {"add a clip after @in-out", {}, TimeRange{1, 2}, "after the marked range", 2},
        {"add a clip before @in-out", {}, TimeRange{1, 2}, "before the marked range", 1},
    };
    for (const Case& c : cases) {
        const MagicPointers pointers{0, c.selected, c.range};
        const AddPlace place = placeOf(c.request, e.s.project, pointers);
        EXPECT_EQ(place.label, q(c.label)) << c.request;
        EXPECT_DOUBLE_EQ(place.time, c.time) << c.request;
    }
}

TEST(LocalAddPlaceTest, EdgesOfSmallEdits) {
    TimelineSketch one;
    // The only clip runs from 2 to 5 s, so "at the start" means where the first picture starts, 2
    // s, and not zero.
    const Uuid a = one.video("A", 20);
    one.clip(a, one.v(1), 2, 3);
    EXPECT_EQ(placeOf("add the last clip", one.project),
              (AddPlace{q("at the start"), 2}));

    // Without pictures the edit has no length to add to, even though the sound runs from 1 to 6 s:
    // the end is 0, and the asked 0:04 is held back to 0 as well.
    TimelineSketch sound;
    sound.clip(sound.sound("S", 9), sound.a(1), 1, 5);
    EXPECT_EQ(placeOf("add a clip at the end", sound.project),
              (AddPlace{q("at the end"), 0}));
    EXPECT_EQ(placeOf("add a clip at 0:04", sound.project),
              (AddPlace{q("at 0:04"), 0}));
    // Pictures on other tracks count when V1 holds none.
    TimelineSketch upper;
    upper.clip(upper.video("U", 9), upper.v(2), 4, 2);
    EXPECT_EQ(placeOf("add a clip after the first clip", upper.project),
              (AddPlace{q("after clip 1"), 6}));
}

TEST(LocalAddPlanTest, AddsTheUnusedVideoWhereAsked) {
    struct Case {
        const char* request;
        std::vector<Uuid> selected;
        const char* v1;
        const char* said;
    };
    Edit e;
    // B is the one medium no clip uses, so it is picked each time. Its 3 s come from the middle of
    // its 10 s: (10 - 3) / 2 = 3.5. Clips from the place onwards move by 3 s. At 0:01.5 the place
    // falls inside A, which is split: the first half keeps 0 to 1.5, the second moves to 1.5 + 3 =
    // 4.5 and goes on from 1.5 s of its medium, and D moves from 3 to 6.
    const Case cases[] = {
        {"add one more clip to end of video", {}, "A 0+3@0 D 3+3@0 B 6+3@3.5", "Added B at the end, 3.0 seconds."},
        {"add one more clip to beginning of video", {}, "B 0+3@3.5 A 3+3@0 D 6+3@0", "Added B at the start, 3.0 seconds."},
        {"add one more clip after @selected", {e.clipA}, "A 0+3@0 B 3+3@3.5 D 6+3@0",
         "Added B after the selected clip, 3.0 seconds."},
        {"add a clip before the second clip", {}, "A 0+3@0 B 3+3@3.5 D 6+3@0", "Added B before clip 2, 3.0 seconds."},
        {"add a clip at 0:01.5", {}, "A 0+1.5@0 B 1.5+3@3.5 A 4.5+1.5@1.5 D 6+3@0", "Added B at 0:01.5, 3.0 seconds."},
    };
    for (const Case& c : cases) {
        const auto outcome = run(e.s.project, c.request, MagicPointers{0, c.selected, {}});
        // A refusal has no plan, so this must stop the test before the plan is dereferenced, and
        // it shows the planner's own sentence.
        ASSERT_TRUE(outcome.plan) << c.request << ": " << outcome.said;
        EXPECT_EQ(outcome.said, c.said);
        const Project result = applied(*outcome.plan);
        EXPECT_EQ(trackRow(result, e.s.v(1), true), c.v1) << c.request;
    }
}

TEST(LocalAddPlanTest, LinkedSoundIsCutAndPushedWithItsPicture) {
    Edit e;
    const auto outcome = run(e.s.project, "add a clip at 0:01.5");
    ASSERT_TRUE(outcome.plan);
    const Project result = applied(*outcome.plan);
    EXPECT_EQ(trackRow(result, e.s.a(1)), "A 0+1.5 A 4.5+1.5");
    // Picture and sound of the second half both start at 4.5 s, so exactly two clips of A are
    // expected there.
    std::vector<const Clip*> pieces;
    for (const Clip& c : result.clips)
        if (c.assetID == e.a && c.start == 4.5) pieces.push_back(&c);
    ASSERT_EQ(pieces.size(), 2u);
    // The second halves must be linked to each other by a link of their own. If they kept the old
    // one, all four pieces of A would count as one linked group. The old link is read from the
    // edit itself, which applying the plan leaves as it was.
    EXPECT_TRUE(pieces[0]->linkID && pieces[0]->linkID == pieces[1]->linkID);
    EXPECT_NE(pieces[0]->linkID, e.clip(e.clipA).linkID);
}

// V1: A 0-3 s, D 3-6 s (no sound); music on A1 from 0 to 10 s; Bs, an unused 10 s video with sound.
struct Music {
    TimelineSketch s;
    Uuid a = s.video("A", 20);
    Uuid d = s.video("D", 20);
    Uuid bs = s.video("Bs", 10, true);
    Uuid song = s.sound("Song", 60);
    Uuid clipA = s.clip(a, s.v(1), 0, 3).id;
    Uuid clipD = s.clip(d, s.v(1), 3, 3).id;
    Uuid music = s.clip(song, s.a(1), 0, 10).id;
};

// Recognises the new track by the label of its change, so rewording that label in the planner
// makes this return false. Tasks holding another kind of edit give a null pointer and are skipped.
bool addsAudioTrack(const MagicPlan& plan) {
    return std::any_of(plan.tasks.begin(), plan.tasks.end(), [](const MagicTask& t) {
        const auto* change = t.edit.as<MagicEdit::Change>();
        return change && change->label == "Add audio track";
    });
}

TEST(LocalAddPlanTest, SoundGoesToTheFirstFreeUnlockedAudioTrack) {
    struct Case {
        const char* what;
        std::size_t tracks;      // audio tracks before
        std::vector<std::size_t> locked;
        bool clearA1;            // no music
        const char* request;
        std::size_t soundTrack;  // 1-based, after
        bool added;
    };
    // At the end the new sound needs 6 to 9 s, where the music still plays on A1, so it goes to
    // A2, or to a new track if A2 is missing or locked. At the start the music is pushed from 0 to
    // 3 s first, which frees A1 for the 3 s needed. A locked track is passed over even when empty.
    const Case cases[] = {
        {"A1 busy, no other track", 1, {}, false, "add another clip at the end", 2, true},
        {"A1 busy, A2 free", 2, {}, false, "add another clip at the end", 2, false},
        {"A1 busy, A2 locked", 2, {2}, false, "add another clip at the end", 3, true},
        {"A1 free once the music is pushed", 1, {}, false, "add another clip at the start", 1, false},
        {"A1 free but locked", 2, {1}, true, "add another clip at the end", 2, false},
        {"A1 free but locked, no other track", 1, {1}, true, "add another clip at the end", 2, true},
    };
    for (const Case& c : cases) {
        Music m;
        // The music is the last clip the sketch placed, so erasing the last one leaves both
        // pictures alone. A clip added to Music after it would break this.
        if (c.clearA1) m.s.project.clips.erase(m.s.project.clips.size() - 1);
        // The returned id is dropped: the call is there to give the project as many audio tracks
        // as the case names, before some of them are locked.
        m.s.a(c.tracks);
        for (std::size_t n : c.locked) m.s.lock(m.s.a(n));
        const auto outcome = run(m.s.project, c.request);
        ASSERT_TRUE(outcome.plan) << c.what << ": " << outcome.said;
        EXPECT_EQ(addsAudioTrack(*outcome.plan), c.added) << c.what;
        const Project result = applied(*outcome.plan);
        // Guards the index below, since soundTrack counts from 1 and may name a track that exists
        // only once the plan is applied.
        ASSERT_GE(result.audioTracks.size(), c.soundTrack) << c.what;
        const Clip* sound = result.clips.find([&](const Clip& x) { return x.kind == ClipKind::audio && x.assetID == m.bs; });
        const Clip* picture = result.clips.find([&](const Clip& x) { return x.kind == ClipKind::video && x.assetID == m.bs; });
        ASSERT_TRUE(sound && picture) << c.what;
        EXPECT_EQ(sound->trackID, result.audioTracks[c.soundTrack - 1].id) << c.what;
        EXPECT_TRUE(picture->linkID && picture->linkID == sound->linkID) << c.what;
        // The sound must cover exactly the time of its picture and, as the next check shows, play
        // from the same 3.5 s of the medium, or the two would drift apart.
        EXPECT_EQ(std::pair(sound->start, sound->duration), std::pair(picture->start, picture->duration)) << c.what;
        EXPECT_EQ(sound->sourceStart, 3.5) << c.what;
    }
}

TEST(LocalAddPlanTest, AProjectWithoutAudioTracksGetsOneForTheSound) {
    Music m;
    // The music goes before the tracks do, so that no clip is left pointing at a track that is
    // gone.
    m.s.project.clips.erase(m.s.project.clips.size() - 1);
    m.s.project.audioTracks.assign({});
    const auto outcome = run(m.s.project, "add another clip at the end");
    ASSERT_TRUE(outcome.plan);
    EXPECT_TRUE(addsAudioTrack(*outcome.plan));
    const Project result = applied(*outcome.plan);
    ASSERT_EQ(result.audioTracks.size(), 1u);
    EXPECT_EQ(trackRow(result, result.audioTracks[0].id), "Bs 6+3");
}

TEST(LocalAddPlanTest, HowManyAndHowLong) {
    {
        Edit e;
        e.s.image("C");
        // Three are asked for but only B and the image C are unused, so two are added without a
        // refusal. An image has no middle to look for and starts at 0.
        const auto outcome = run(e.s.project, "add 3 clips at the end");
        ASSERT_TRUE(outcome.plan);
        EXPECT_EQ(outcome.said, "Added B, C at the end, 6.0 seconds.");
        EXPECT_EQ(trackRow(applied(*outcome.plan), e.s.v(1), true), "A 0+3@0 D 3+3@0 B 6+3@3.5 C 9+3@0");
    }
    {
        Edit e;
        // Named media are used in the order they are mentioned, even if already in the edit or
        // named twice. The four also override the missing count, and the sentence gives a number
        // where two clips were still listed by name.
        const auto outcome = run(e.s.project, "add @B and @D and @B and @A at the end");
        ASSERT_TRUE(outcome.plan);
        EXPECT_EQ(outcome.said, "Added 4 clips at the end, 12.0 seconds.");
        EXPECT_EQ(trackRow(applied(*outcome.plan), e.s.v(1)), "A 0+3 D 3+3 B 6+3 D 9+3 B 12+3 A 15+3");
    }
    struct Case {
        std::vector<double> lengths;  // of the pictures on V1
        double added;                 // the length of the unused video
        const char* said;
    };
    // The new length follows the middle of the pictures' lengths, held between 2 and 5 s. For 2,
    // 4, 3, 9 the upper of the two middle values is 4; the average would be 4.5. Lengths of 1 are
    // raised to 2, the middle of 6, 8, 7, 1 is lowered to 5, and a medium of 1 s gives no more
    // than it has.
    const Case cases[] = {
        {{1, 1, 1}, 10, "Added B at the end, 2.0 seconds."},
        {{6, 8, 7, 1}, 10, "Added B at the end, 5.0 seconds."},
        {{2, 4, 3, 9}, 10, "Added B at the end, 4.0 seconds."},
        {{3}, 1, "Added B at the end, 1.0 seconds."},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        const Uuid old = s.video("Old", 60);
        double at = 0;
        for (double length : c.lengths) {
            s.clip(old, s.v(1), at, length);
            at += length;
        }
        s.video("B", c.added);
        EXPECT_EQ(run(s.project, "add another clip").said, c.said);
    }
}

TEST(LocalAddPlanTest, Refusals) {
    struct Case {
        const char* what;
        TimelineSketch sketch;
        const char* request;
        const char* said;
    };
    // Each case holds a copy of its sketch, so one sketch can serve two requests and later changes
    // don't reach the cases already stored.
    std::vector<Case> cases;
    {
        TimelineSketch s;
        s.clip(s.sound("Song", 30), s.a(1), 0, 10);
        s.video("B", 10);
        cases.push_back({"no picture", s, "add another clip", "There's no edit on the timeline to add to."});
    }
    {
        TimelineSketch s;
        s.clip(s.video("A", 10), s.v(1), 0, 3);
        s.sound("Song", 30);
        cases.push_back({"sound named", s, "add @Song at the end", "Those are sound files, not clips to show."});
        cases.push_back({"all used", s, "add another clip",
                         "Every clip in your library is already in the edit. Import more, or name the one to use with @."});
    }
    {
        TimelineSketch s;
        s.clip(s.video("A", 10), s.v(1), 0, 3);
        s.video("Empty", 0);
        cases.push_back({"too short", s, "add another clip", "Those clips are too short to use."});
    }
    {
        Edit e;
        e.s.lock(e.s.v(1));
        cases.push_back({"locked main track", e.s, "add another clip at the end",
                         "The main video track is locked, so nothing was changed."});
    }
    {
        Edit e;
        e.s.lock(e.s.a(1));
        // The new clip itself would fit, but A's picture has to move or be cut and its sound on A1
        // can't follow. The whole request is refused instead of pulling the pair apart.
        cases.push_back({"sound of a pushed clip locked", e.s, "add another clip at the start",
                         "Part of a linked clip is on a locked track, so nothing was changed."});
        cases.push_back({"sound of a cut clip locked", e.s, "add another clip at 0:01",
                         "Part of a linked clip is on a locked track, so nothing was changed."});
    }
    {
        Edit e;
        // The clips stay in the project but sit on tracks that don't exist, so clips alone aren't
        // enough to make an edit on the timeline.
        e.s.project.clips.editWhere([](const Clip&) { return true; }, [&](Clip& c) { c.trackID = Uuid::random(); });
        e.s.project.videoTracks.assign({});
        cases.push_back({"no video track", e.s, "add another clip", "There's no edit on the timeline to add to."});
    }
    for (const Case& c : cases) {
        const auto outcome = run(c.sketch.project, c.request);
        EXPECT_FALSE(outcome.plan) << c.what;
        EXPECT_EQ(outcome.said, c.said) << c.what;
    }
}

TEST(LocalAddPlanTest, LockedTracksStayWhereTheyAre) {
    Edit e;
    const Uuid upper = e.s.title(e.s.v(2), 2, 1, "Hi").id;
    e.s.lock(e.s.v(2));
    // The locked title would be pushed from 2 s to 5 s on an unlocked track.
    const auto outcome = run(e.s.project, "add a clip at 0:01.5");
    ASSERT_TRUE(outcome.plan);
    const Project result = applied(*outcome.plan);
    EXPECT_EQ(TimelineSketch::span(result, upper), (std::pair<double, double>{2, 1}));
    EXPECT_EQ(trackRow(result, e.s.v(1)), "A 0+1.5 B 1.5+3 A 4.5+1.5 D 6+3");
}

TEST(LocalAddPlanTest, ALostFrameRateStillRoundsToFrames) {
    Edit e;
    // A rate of zero would make any conversion between seconds and frames divide by zero, and the
    // times would end up infinite or not a number, which the last check looks for.
    e.s.project.fps = 0;
    const auto outcome = run(e.s.project, "add a clip at 0:01.51");
    ASSERT_TRUE(outcome.plan);
    const Project result = applied(*outcome.plan);
    // 1.51 s is 45.3 frames at the 30 fps a damaged rate counts as: the clip starts at frame 45.
    EXPECT_EQ(trackRow(result, e.s.v(1)), "A 0+1.5 B 1.5+3 A 4.5+1.5 D 6+3");
    for (const Clip& c : result.clips) EXPECT_TRUE(std::isfinite(c.start) && std::isfinite(c.duration));
}

}  // namespace
}  // namespace lumivane
