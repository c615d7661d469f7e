// Moving, trimming, splitting, detaching, freezing and reversing clips, live and on a draft.
#include <gtest/gtest.h>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A linked picture and sound from a 10 s file, at 2 s to 5.5 s on the timeline. Starting at file
// second 1 leaves 1 s of unused material before the clips and 5.5 s after them, which gives the
// trim tests room on both sides.
struct PairScene {
    Sketch s{30};
    Uuid beach, picture, sound;
    PairScene() {
        beach = s.asset(MediaKind::video, 10, "beach");
        std::tie(picture, sound) = s.pair(beach, s.v(1), s.a(1), 2, 3.5);
        s.project.clips.edit(0).sourceStart = 1;
        s.project.clips.edit(1).sourceStart = 1;
    }
};

// Each onBothSides call is handed the scene's project anew, so the steps don't build on one
// another and the expected times count from the scene above.
TEST(MCPCuttingTools, MoveAndTrim) {
    ToolFixture f;
    PairScene p;
    // The negative start is held at 0. The linked sound follows in time but keeps its own track,
    // since only the picture was sent to V2.
    onBothSides(f, p.s.project, "move_clip", {{"clip_id", p.picture.string()}, {"start", -3}, {"track", "V2"}}, [&](const Side& side) {
        const Clip* picture = clip(side.after, p.picture);
        const Clip* sound = clip(side.after, p.sound);
        EXPECT_EQ(picture->start, 0);
        EXPECT_EQ(sound->start, 0);
        EXPECT_EQ(picture->trackID, p.s.v(2));
        EXPECT_EQ(sound->trackID, p.s.a(1));
        EXPECT_EQ(jsonOf(side.outcome).size(), 2u);
    });
    onBothSides(f, p.s.project, "move_clip", {{"clip_id", p.picture.string()}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "start is needed, in seconds."); });

    // Neither edge given: nothing performed, no step, the clips as they are.
    onBothSides(
        f, p.s.project, "trim_clip", {{"clip_id", p.sound.string()}, {"end", 5.5}},
        [&](const Side& side) { EXPECT_EQ(jsonOf(side.outcome).size(), 2u); }, 0, 0);
    // The head stops at the file's first frame, the tail at its last.
    onBothSides(f, p.s.project, "trim_clip", {{"clip_id", p.picture.string()}, {"start", 0}, {"end", 50}}, [&](const Side& side) {
        // The file's first frame falls at 2 - 1 = 1 s on the timeline and its end at 1 + 10 = 11
        // s, so a request for 0 to 50 stops at those two. The sound is trimmed along with the
        // picture.
        for (const Uuid& id : {p.picture, p.sound}) {
            const Clip* c = clip(side.after, id);
            EXPECT_NEAR(c->start, 1, 1e-9);
            EXPECT_NEAR(c->sourceStart, 0, 1e-9);
            EXPECT_NEAR(c->end(), 11, 1e-9);
        }
    });
    // At 30 fps both times land on frame 120 (4.01 x 30 = 120.3), so nothing would remain between
    // them.
    onBothSides(f, p.s.project, "trim_clip", {{"clip_id", p.picture.string()}, {"start", 4}, {"end", 4.01}}, [&](const Side& side) {
        EXPECT_EQ(refusalOf(side.outcome), "That would leave the clip with no length.");
    });
}

TEST(MCPCuttingTools, SplitAndDetach) {
    ToolFixture f;
    PairScene p;
    onBothSides(f, p.s.project, "split_clip", {{"clip_id", p.picture.string()}, {"at", 7}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "7s isn't inside the clip (2\u20135.5)."); });
    // The time is rounded to a frame before it is checked: 2.01 x 30 = 60.3 becomes frame 60, the
    // clip's own start. That is why the sentence says 2s.
    onBothSides(f, p.s.project, "split_clip", {{"clip_id", p.picture.string()}, {"at", 2.01}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "2s isn't inside the clip (2\u20135.5)."); });
    // Splitting by the sound cuts the picture too, so each side of the answer lists two clips.
    onBothSides(f, p.s.project, "split_clip", {{"clip_id", p.sound.string()}, {"at", 4}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        ASSERT_EQ(out["left"].size(), 2u);
        ASSERT_EQ(out["right"].size(), 2u);
        EXPECT_EQ(out["left"][0]["end"], 4);
        EXPECT_EQ(out["right"][0]["start"], 4);
        const Clip* right0 = clip(side.after, *Uuid::parse(out["right"][0]["id"].get<std::string>()));
        const Clip* right1 = clip(side.after, *Uuid::parse(out["right"][1]["id"].get<std::string>()));
        EXPECT_TRUE(right0->linkID && right0->linkID == right1->linkID);
        // The right halves share a new link. Had they kept the old one, all four pieces would be
        // tied together.
        EXPECT_NE(right0->linkID, clip(side.after, p.picture)->linkID);
    });

    onBothSides(f, p.s.project, "detach_audio", {{"clip_id", p.sound.string()}}, [&](const Side& side) {
        EXPECT_FALSE(clip(side.after, p.picture)->linkID);
        EXPECT_FALSE(clip(side.after, p.sound)->linkID);
    });
    Sketch lone(30);
    const Uuid solid = lone.add(ClipKind::solid, lone.v(1), 0, 2).id;
    onBothSides(f, lone.project, "detach_audio", {{"clip_id", solid.string()}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "That clip isn't linked to anything."); });
}

// With no time given, the freeze falls in the middle of the clip, at (2 + 6) / 2 = 4 s, which is
// file second 1 + 2 = 3. It holds for 2 s, so what follows on V1 and on the linked sound's track
// moves from 7 to 9, while the clip on V2 stays.
TEST(MCPCuttingTools, FreezeHoldsTheMiddleAndMovesWhatFollows) {
    ToolFixture f;
    PairScene p;
    p.s.project.clips.edit(0).duration = 4;  // 2 s to 6 s, file second 1 at its start
    p.s.project.clips.edit(1).duration = 4;
    const Uuid after = p.s.add(ClipKind::solid, p.s.v(1), 7, 1).id;
    const Uuid afterSound = p.s.add(ClipKind::audio, p.s.a(1), 7, 1, p.beach).id;
    const Uuid elsewhere = p.s.add(ClipKind::solid, p.s.v(2), 7, 1).id;
    onBothSides(f, p.s.project, "freeze_frame", {{"clip_id", p.picture.string()}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["freeze_frame"], true);
        EXPECT_EQ(out[0]["start"], 4);
        EXPECT_EQ(out[0]["duration"], 2);
        EXPECT_FALSE(out[0].contains("linked_to")) << "the held frame has no sound";
        EXPECT_EQ(out[0]["source_start"], 3);
        EXPECT_EQ(clip(side.after, after)->start, 9);
        EXPECT_EQ(clip(side.after, afterSound)->start, 9);
        EXPECT_EQ(clip(side.after, elsewhere)->start, 7);
        EXPECT_EQ(clip(side.after, p.picture)->end(), 4);
    });
    // Zero seconds is raised to one frame, 1/30 s, which the answer rounds to 0.033.
    onBothSides(f, p.s.project, "freeze_frame", {{"clip_id", p.picture.string()}, {"seconds", 0}, {"at", 3}},
                [&](const Side& side) { EXPECT_EQ(jsonOf(side.outcome)[0]["duration"], 0.033); });
    onBothSides(f, p.s.project, "freeze_frame", {{"clip_id", p.picture.string()}, {"at", 9}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "at has to be inside the clip (2\u20266)."); });
    for (const Uuid& wrong : {p.sound, elsewhere})
        onBothSides(f, p.s.project, "freeze_frame", {{"clip_id", wrong.string()}},
                    [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Freeze frames are made from a video clip."); });
    // Mended: a sound that could not move along would drift against its picture.
    p.s.lock(p.s.a(1));
    // The lock stays in the scene from here on, so this check has to come last. The picture's own
    // track is free; the sound's locked one is enough to refuse.
    onBothSides(f, p.s.project, "freeze_frame", {{"clip_id", p.picture.string()}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "A clip linked to it is on a locked track."); });
}

TEST(MCPCuttingTools, ReverseTwiceGivesTheClipBack) {
    ToolFixture f;
    PairScene p;
    // The ramp is uneven, so a reversal that failed to mirror it, or mirrored it only once in two
    // calls, would show in the comparison below.
    p.s.project.clips.edit(0).ramp = SpeedRamp{1.5, 2, 3, 3.5, 2, 0.5};
    onBothSides(f, p.s.project, "reverse_clip", {{"clip_id", p.picture.string()}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        EXPECT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]["reversed"], true);
        EXPECT_TRUE(clip(side.after, p.sound)->isReversed());
    });
    // Calling once by the picture and once by the sound works because either one reverses the
    // whole pair. The second call therefore undoes the first for both clips.
    f.load(p.s.project);
    ASSERT_TRUE(f.call("reverse_clip", {{"clip_id", p.picture.string()}}));
    ASSERT_TRUE(f.call("reverse_clip", {{"clip_id", p.sound.string()}}));
    for (std::size_t i = 0; i < 2; ++i) {
        const Clip& back = f.editor->project().clips[i];
        const Clip& was = p.s.project.clips[i];
        EXPECT_NEAR(back.sourceStart, was.sourceStart, 1e-9);
        EXPECT_EQ(back.ramp, was.ramp);
        // Testing an optional asks whether it holds a value, so a stored false would fail here.
        // The clip has to come back as it was, not merely play forwards.
        EXPECT_FALSE(back.reversed) << "unset, not false";
    }

    // A title has no file behind it, so there is nothing to play backwards.
    Sketch other(30);
    const Uuid title = other.add(ClipKind::text, other.v(1), 0, 2).id;
    onBothSides(f, other.project, "reverse_clip", {{"clip_id", title.string()}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Only video and sound from a file can be reversed."); });
}

}  // namespace
}  // namespace lumivane
