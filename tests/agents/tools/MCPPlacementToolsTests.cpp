// Placing, recolouring, copying and deleting clips, each case live and on a draft.
#include <gtest/gtest.h>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Calls the tools that place, recolour, duplicate and delete clips, and checks both what they
// answer and what they leave on the timeline. A test draws a project in a Sketch and passes it to
// onBothSides with a tool name, arguments and a callback, which receives the outcome and the
// project after the call. clipWithID joins the two by looking up an answered id in that project,
// and gives null for an id that does not parse. Locks and clips added to a Sketch stay for the
// calls below them, so the order inside a test matters.
const Clip* clipWithID(const Project& p, const nlohmann::json& id) {
    // get throws when the id is not a JSON string, so a malformed answer fails here and is not
    // mistaken for a clip that is gone.
    const auto parsed = Uuid::parse(id.get<std::string>());
    return parsed ? clip(p, *parsed) : nullptr;
}

TEST(MCPPlacementTools, AddClipPlacesPictureAndSoundWhereThePartsSay) {
    ToolFixture f;
    Sketch s(25);
    const Uuid beach = s.asset(MediaKind::video, 30, "beach");
    s.add(ClipKind::video, s.v(1), 10, 2.33, beach);            // V1 ends at 12.33
    s.add(ClipKind::audio, s.a(1), 12, 5, beach);                // A1 busy there, A2 free
    // The asset is named here by its title; further down the song is named by its id, and both
    // forms are accepted.
    onBothSides(f, s.project, "add_clip", {{"asset_id", "beach"}}, [&](const Side& side) {
        const auto added = jsonOf(side.outcome)["added"];
        ASSERT_EQ(added.size(), 2u);
        // With no start given, the picture follows the end of V1, not the end of the project at
        // 17. At 25 fps, 12.33 is 308.25 frames; rounding to frame 308 gives 12.32.
        EXPECT_EQ(added[0]["start"], 12.32);
        EXPECT_EQ(added[0]["track"], "V1");
        // The sound would cover 12.32 onwards, which meets the A1 clip lying from 12 to 17, so it
        // moves to the next audio track.
        EXPECT_EQ(added[1]["track"], "A2");
        const Clip* picture = clipWithID(side.after, added[0]["id"]);
        const Clip* sound = clipWithID(side.after, added[1]["id"]);
        ASSERT_TRUE(picture && sound);
        EXPECT_EQ(picture->kind, ClipKind::video);
        // The link is tested for being set as well, since two empty links would also compare
        // equal.
        EXPECT_TRUE(picture->linkID && picture->linkID == sound->linkID);
        EXPECT_EQ(picture->duration, sound->duration);
        EXPECT_NEAR(picture->duration, 30, 1e-9) << "the rest of the file";
    });

    // A sound item with "V1", a picture with "A1": the track reader refuses.
    const Uuid song = s.asset(MediaKind::audio, 60, "song");
    // The song joined the sketch after the calls above, so the project is loaded again before the
    // live calls that need it.
    f.load(s.project);
    EXPECT_EQ(refusalOf(f.call("add_clip", {{"asset_id", song.string()}, {"track", "V1"}})), "V1 isn't a audio track (A1, A2\u2026).");
    EXPECT_EQ(refusalOf(f.call("add_clip", {{"asset_id", "beach"}, {"track", "A1"}})), "A1 isn't a video track (V1, V2\u2026).");
}

TEST(MCPPlacementTools, AddClipLengthsAndSourceStarts) {
    ToolFixture f;
    Sketch s(30);
    s.asset(MediaKind::video, 10, "ten");
    s.asset(MediaKind::image, 0, "photo");
    const struct {
        nlohmann::json arguments;
        // Empty when the call should succeed. Otherwise it is the whole message, and the two
        // numbers after it are not read.
        std::string refusal;
        // A length of 0 is raised to one frame (1/30), and 99 is cut to the file's 10 seconds. A
        // still has no length of its own: it gets 5 by default and at most 3600 when 5000 is
        // asked.
        double duration;
        // A start of -4 is raised to 0, and a still stays at 0 whatever is asked. Starting at 9.9
        // leaves 0.1 s of a ten second file and is accepted; 9.96 leaves 0.04 s and is refused,
        // although that is longer than a frame.
        double sourceStart;
    } cases[] = {
        {{{"asset_id", "ten"}, {"source_start", 9.96}}, "source_start is past the end of ten (10s).", 0, 0},
        {{{"asset_id", "ten"}, {"source_start", 9.9}}, "", 0.1, 9.9},
        {{{"asset_id", "ten"}, {"duration", 0}}, "", 1.0 / 30, 0},
        {{{"asset_id", "ten"}, {"source_start", -4}, {"duration", 99}}, "", 10, 0},
        {{{"asset_id", "photo"}}, "", 5, 0},
        {{{"asset_id", "photo"}, {"duration", 5000}, {"source_start", 3}}, "", 3600, 0},
    };
    for (const auto& c : cases)
        onBothSides(f, s.project, "add_clip", c.arguments, [&](const Side& side) {
            if (!c.refusal.empty()) {
                EXPECT_EQ(refusalOf(side.outcome), c.refusal);
                return;
            }
            const Clip* made = clipWithID(side.after, jsonOf(side.outcome)["added"][0]["id"]);
            // A failed ASSERT leaves just this callback, so the other rows still run; the dumped
            // arguments tell which row it was.
            ASSERT_TRUE(made) << c.arguments.dump();
            EXPECT_NEAR(made->duration, c.duration, 1e-9) << c.arguments.dump();
            EXPECT_NEAR(made->sourceStart, c.sourceStart, 1e-9) << c.arguments.dump();
            // The sketch's timeline is empty for each row, so a clip placed without a start begins
            // at 0.
            EXPECT_EQ(made->start, 0);
        });
}

// Mended: an added clip's sound went onto A1 even when A1 was locked.
TEST(MCPPlacementTools, SoundNeverLandsOnALockedA1) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 4, "beach");
    const Uuid under = s.add(ClipKind::audio, s.a(1), 0, 10, beach).id;
    s.add(ClipKind::audio, s.a(2), 0, 10, beach);
    // Every audio track busy, A1 unlocked: the sound goes over what lies on A1.
    onBothSides(f, s.project, "add_clip", {{"asset_id", "beach"}}, [&](const Side& side) {
        // The picture comes first in the answer and its sound second.
        EXPECT_EQ(jsonOf(side.outcome)["added"][1]["track"], "A1");
        // The new sound covers 0 to 4 on A1, so the ten second clip under it loses its first four
        // seconds and starts at 4.
        EXPECT_NEAR(clip(side.after, under)->start, 4, 1e-9) << "cut back at its head";
    });
    // A1 locked: a new audio track in the same step.
    s.lock(s.a(1));
    onBothSides(f, s.project, "add_clip", {{"asset_id", "beach"}}, [&](const Side& side) {
        // A1 is locked and A2 is still busy, so neither can take the sound and a third track is
        // made.
        EXPECT_EQ(jsonOf(side.outcome)["added"][1]["track"], "A3");
        EXPECT_EQ(side.after.audioTracks.size(), 3u);
        EXPECT_EQ(clip(side.after, under)->start, 0) << "the locked track is left alone";
    });
    // No audio track at all: one is made.
    Sketch bare(30);
    // This needs a sketch of its own, as the one above carries the lock and the two busy tracks.
    bare.project.audioTracks.clear();
    bare.asset(MediaKind::video, 4, "beach");
    onBothSides(f, bare.project, "add_clip", {{"asset_id", "beach"}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome)["added"][1]["track"], "A1");
    });
}

TEST(MCPPlacementTools, TitlesAndSolids) {
    ToolFixture f;
    Sketch s(30);
    // A sketch starts with two video tracks; taking out index 1 removes V2, so the V2 answered
    // below is a new track.
    s.project.videoTracks.erase(1);  // only V1
    // The text is trimmed before it is checked, so blanks and a line break count as no text.
    onBothSides(f, s.project, "add_title", {{"text", "  \n "}}, [&](const Side& side) {
        EXPECT_EQ(refusalOf(side.outcome), "The title needs some text.");
    });
    // With only V1, a video track is added first: its own undo step live, inside the step on a draft.
    onBothSides(
        f, s.project, "add_title", {{"text", " Hello \n"}, {"duration", 0.1}, {"start", 1}},
        [&](const Side& side) {
            // Here "added" is a single record, where add_clip answers with a list.
            const auto added = jsonOf(side.outcome)["added"];
            EXPECT_EQ(added["track"], "V2");
            EXPECT_EQ(added["start"], 1);
            // The 0.1 s asked for is raised to 0.2, so the title runs from 1 to 1.2.
            EXPECT_EQ(added["end"], 1.2);
            const Clip* title = clipWithID(side.after, added["id"]);
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text.string, "Hello");
            EXPECT_EQ(title->kind, ClipKind::text);
        },
        2, 1);

    Sketch two(30);
    two.add(ClipKind::solid, two.v(2), 0, 1);  // ends where the title starts: V2 is still free
    two.lock(two.v(2));
    onBothSides(f, two.project, "add_title", {{"text", "Hi"}, {"start", 1}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome)["added"]["track"], "V2") << "a free locked track is taken";
    });
    // A track name is read without regard to case or the blanks around it.
    onBothSides(f, two.project, "add_title", {{"text", "Hi"}, {"track", " v1 "}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome)["added"]["track"], "V1");
    });

    onBothSides(f, two.project, "add_solid", {}, [&](const Side& side) {
        // add_solid answers with a list of records, so the solid is its first element.
        const auto solid = jsonOf(side.outcome)[0];
        EXPECT_EQ(solid["color"], "#000000");
        EXPECT_EQ(solid["track"], "V1") << "a solid takes V1 when it is free";
        EXPECT_EQ(solid["duration"], 3);
    });
    // These two go onto V1 only now, because the add_solid check above needs V1 empty.
    const Uuid solid = two.add(ClipKind::solid, two.v(1), 5, 1).id;
    const Uuid title = two.add(ClipKind::text, two.v(1), 7, 1).id;
    onBothSides(f, two.project, "set_solid_color", {{"clip_id", solid.string()}, {"color", "ff4a1c"}}, [&](const Side& side) {
        // The hash may be left out and the letters may be small; the answer is always written with
        // a hash and in capitals.
        EXPECT_EQ(jsonOf(side.outcome)[0]["color"], "#FF4A1C");
    });
    f.load(two.project);
    EXPECT_EQ(refusalOf(f.call("set_solid_color", {{"clip_id", title.string()}, {"color", "#000000"}})), "That clip isn't a solid.");
    EXPECT_EQ(refusalOf(f.call("set_solid_color", {{"clip_id", solid.string()}})), "color is needed, like #000000.");
    // The three-digit short form is not read as a colour.
    EXPECT_EQ(refusalOf(f.call("add_solid", {{"color", "#FFF"}})), "Colours are hex, like #FF4A1C.");
}

TEST(MCPPlacementTools, DuplicateKeepsTheGroupsShapeAndRefusesALockedPartner) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 30, "beach");
    const auto [picture, sound] = s.pair(beach, s.v(1), s.a(1), 2, 3);
    (void)sound;
    // Index 1 is the sound, the second of the pair to be added. The picture still ends at 5.
    s.project.clips.edit(1).duration = 4;  // the sound ends later, at 6
    onBothSides(f, s.project, "duplicate_clip", {{"clip_id", picture.string()}}, [&](const Side& side) {
        const auto copies = jsonOf(side.outcome);
        ASSERT_EQ(copies.size(), 2u);
        // The copies start at 6, where the longer clip ends. Starting at the picture's own end, 5,
        // would lay the sound's copy over the last second of the original.
        EXPECT_EQ(copies[0]["start"], 6);
        EXPECT_EQ(copies[0]["track"], "V1");
        EXPECT_EQ(copies[1]["track"], "A1");
        const Clip* a = clipWithID(side.after, copies[0]["id"]);
        const Clip* b = clipWithID(side.after, copies[1]["id"]);
        // The copies share a new link. Keeping the old one would tie the originals and the copies
        // into one group.
        EXPECT_TRUE(a->linkID && a->linkID == b->linkID && a->linkID != clip(side.after, picture)->linkID);
    });
    // Mended: a copy of the pair would land on a locked track.
    s.lock(s.a(1));
    // Both tracks are free at 20, so the lock on A1 is the one thing that can refuse this.
    onBothSides(f, s.project, "duplicate_clip", {{"clip_id", picture.string()}, {"start", 20}}, [&](const Side& side) {
        EXPECT_EQ(refusalOf(side.outcome), "A clip linked to it is on a locked track.");
    });
}

TEST(MCPPlacementTools, DeleteCountsLinkedClipsAndRipplesOnlyTheirTracks) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 30, "beach");
    const auto [picture, sound] = s.pair(beach, s.v(1), s.a(1), 0, 2);
    const Uuid gone = s.add(ClipKind::solid, s.v(1), 10, 4).id;
    const Uuid later = s.add(ClipKind::solid, s.v(1), 20, 1).id;
    const Uuid other = s.add(ClipKind::solid, s.v(2), 20, 1).id;
    // One id is given and two clips go, since the linked sound follows the picture.
    onBothSides(f, s.project, "delete_clips", {{"clip_ids", {picture.string()}}},
                [&](const Side& side) { EXPECT_EQ(textOf(side.outcome), "Deleted 2 clips."); });
    onBothSides(f, s.project, "delete_clips", {{"clip_ids", {gone.string()}}, {"ripple", true}}, [&](const Side& side) {
        EXPECT_EQ(textOf(side.outcome), "Deleted 1 clip.");
        // Four seconds were deleted ahead of this clip, so it moves from 20 to 16. The older gap
        // between 2 and 10 is not closed.
        EXPECT_EQ(clip(side.after, later)->start, 16);
        // Nothing was deleted on V2, so its clip keeps its place even at the same time.
        EXPECT_EQ(clip(side.after, other)->start, 20);
    });
    // One unknown id refuses the call, although the other id names a real clip.
    onBothSides(f, s.project, "delete_clips", {{"clip_ids", {gone.string(), "nope"}}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "No clip with id nope."); });
    // Something other than a list counts as no ids, which gives the same answer as locked clips do
    // below.
    onBothSides(f, s.project, "delete_clips", {{"clip_ids", "not a list"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Nothing to delete (locked tracks?)."); });
    s.lock(s.v(1));
    s.lock(s.a(1));
    onBothSides(f, s.project, "delete_clips", {{"clip_ids", {picture.string()}}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Nothing to delete (locked tracks?)."); });
    (void)sound;
}

}  // namespace
}  // namespace lumivane
