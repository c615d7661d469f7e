// Tracks, the sequence settings, markers and the in/out range, live and on a draft.
#include <gtest/gtest.h>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Tries the tools for tracks, sequence settings, markers and the in/out range through onBothSides,
// which hands each callback the outcome and the project after the call. Where two numbers follow a
// callback, they are the undo steps expected live and on a draft. Each call starts from the
// project passed to it, so results do not build up from call to call; only direct changes to a
// Sketch, such as a lock, reach the calls below.
TEST(MCPSequenceTools, TracksAndSequence) {
    ToolFixture f;
    Sketch s(30);
    onBothSides(f, s.project, "add_track", {{"kind", "audio"}}, [&](const Side& side) {
        EXPECT_EQ(textOf(side.outcome), "Added A3.");
        EXPECT_EQ(side.after.audioTracks.size(), 3u);
    });
    // Without a kind the new track is a video track.
    onBothSides(f, s.project, "add_track", {}, [&](const Side& side) { EXPECT_EQ(textOf(side.outcome), "Added V3."); });

    const struct {
        double fps;
        double snapped;
    } rates[] = {{0, 30}, {23.9, 23.976}, {28, 29.97}, {200, 120}, {27, 25}, {24.5, 24}};
    for (const auto& rate : rates)
        onBothSides(f, s.project, "set_sequence", {{"fps", rate.fps}}, [&](const Side& side) {
            EXPECT_EQ(jsonOf(side.outcome)["fps"], rate.snapped) << rate.fps;
            // The settings count as locked even in the row that ends at the rate the project had.
            EXPECT_TRUE(side.after.settingsLocked);
        });
    // A width alone changes nothing live; on a draft it is still one "Sequence" step.
    onBothSides(
        f, s.project, "set_sequence", {{"width", 1280}},
        [&](const Side& side) { EXPECT_EQ(jsonOf(side.outcome), nlohmann::json({{"width", 1920}, {"height", 1080}, {"fps", 30}})); },
        0, 1);
    // Size and rate live are two undo steps, one on a draft; the first undo takes back the rate only.
    onBothSides(
        f, s.project, "set_sequence", {{"width", 1280}, {"height", 720}, {"fps", 25}},
        [&](const Side& side) {
            EXPECT_EQ(jsonOf(side.outcome), nlohmann::json({{"width", 1280}, {"height", 720}, {"fps", 25}}));
            if (side.live) {
                // The editor still holds the result here, so the order of its steps can be seen:
                // the size was set first, then the rate. The redo below leaves the editor as the
                // callback found it.
                f.editor->undo();
                EXPECT_EQ(f.editor->project().fps, 30);
                EXPECT_EQ(f.editor->project().width, 1280);
                f.editor->redo();
            }
        },
        2, 1);
    // The width is fine; a height below 16 is enough to refuse both.
    onBothSides(f, s.project, "set_sequence", {{"width", 1280}, {"height", 8}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Width and height are 16\u20268192."); });

    s.lock(s.v(2));
    // A locked track can still be set, or it could not be unlocked. The gain of -100 is raised to
    // -60, and the answer lists the same keys for video and audio tracks.
    onBothSides(f, s.project, "set_track", {{"track", "v2 "}, {"locked", false}, {"gain_db", -100}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome), nlohmann::json({{"track", "V2"}, {"hidden", false}, {"muted", false}, {"solo", false},
                                                        {"locked", false}, {"gain_db", -60}}));
    });
    onBothSides(f, s.project, "set_track", {{"track", "a2"}, {"solo", true}},
                [&](const Side& side) { EXPECT_TRUE(side.after.audioTracks[1].solo); });
    // Mended: only V and A name tracks ("X1" would have been read as A1).
    for (const char* name : {"X1", "V0", "V", "V9"})
        onBothSides(f, s.project, "set_track", {{"track", name}, {"muted", true}},
                    [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), std::string("There's no ") + name + "."); });
    // A track without any setting to change is refused.
    onBothSides(f, s.project, "set_track", {{"track", "A1"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Give hidden, muted, solo, locked or gain_db."); });
    onBothSides(f, s.project, "set_track", {},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "track is needed (V1, A1\u2026)."); });
}

TEST(MCPSequenceTools, MarkersAndInOut) {
    ToolFixture f;
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 20);
    const Uuid first = Uuid::random();
    s.project.markers = SharedList<Marker>{{first, 5, "one", MarkerTint::red}, {Uuid::random(), 1, "two", MarkerTint::white}};
    // Two markers exist, so the unnamed one becomes "Marker 3". 1.01 is frame 30.3 at 30 fps and
    // goes to frame 30, or 1 s, where it can stand beside the marker already there.
    onBothSides(f, s.project, "set_marker", {{"time", 1.01}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        EXPECT_EQ(out["name"], "Marker 3");
        EXPECT_EQ(out["color"], "yellow");
        EXPECT_EQ(out["time"], 1);
    });
    // A time before the start is raised to 0.
    onBothSides(f, s.project, "set_marker", {{"time", -3}, {"name", ""}},
                [&](const Side& side) { EXPECT_EQ(jsonOf(side.outcome)["time"], 0); });
    // The id is sent in small letters to show that its case does not matter; the answer gives it
    // in its usual form.
    const std::string lower = QString::fromStdString(first.string()).toLower().toStdString();
    onBothSides(f, s.project, "set_marker", {{"marker_id", lower}, {"color", "green"}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        EXPECT_EQ(out["id"], first.string());
        EXPECT_EQ(out["color"], "green");
        // Only the colour was given, so the name stays.
        EXPECT_EQ(out["name"], "one");
    });
    // Colour names have to match exactly, capitals included.
    onBothSides(f, s.project, "set_marker", {{"time", 2}, {"color", "Red"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "color is white, yellow, green, blue, purple, red."); });
    onBothSides(f, s.project, "set_marker", {{"marker_id", "nope"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "No marker nope; get_project lists them."); });

    // An entry that is not an id, or not even a string, is skipped and does not refuse the call.
    onBothSides(f, s.project, "delete_markers", {{"marker_ids", {first.string(), "junk", 4}}},
                [&](const Side& side) { EXPECT_EQ(textOf(side.outcome), "1 marker left."); });
    onBothSides(f, s.project, "delete_markers", {{"all", true}}, [&](const Side& side) {
        EXPECT_EQ(textOf(side.outcome), "0 markers left.");
        // Deleting the last marker unsets the list itself; it is not kept as an empty one.
        EXPECT_FALSE(side.after.markers);
    });
    // An id that matches no marker changes nothing, so there is no live undo step, but a draft
    // still records one.
    onBothSides(f, s.project, "delete_markers", {{"marker_ids", {Uuid::random().string()}}},
                [&](const Side& side) { EXPECT_EQ(textOf(side.outcome), "2 markers left."); }, 0, 1);
    Sketch bare(30);
    onBothSides(f, bare.project, "delete_markers", {{"all", true}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Give marker_ids, or all: true."); });

    // Both times go to frame 30, since 1.01 is frame 30.3, so the range would be empty.
    onBothSides(f, s.project, "set_in_out", {{"in", 1.0}, {"out", 1.01}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "out has to be after in."); });
    onBothSides(f, s.project, "set_in_out", {},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Give in and/or out, or clear: true."); });
    Sketch ranged = s;
    ranged.project.outPoint = 4;
    onBothSides(f, ranged.project, "set_in_out", {{"in", 6}}, [&](const Side& side) {
        // With the out point gone, the range is answered as running to the end of the timeline at
        // 20.
        EXPECT_EQ(jsonOf(side.outcome), nlohmann::json({{"in", 6}, {"out", 20}})) << "a later in removes the out point";
    });
    // clear wins over an in point given in the same call.
    onBothSides(f, ranged.project, "set_in_out", {{"clear", true}, {"in", 3}}, [&](const Side& side) {
        EXPECT_EQ(textOf(side.outcome), "No in/out range.");
        EXPECT_FALSE(side.after.outPoint);
    });
}

}  // namespace
}  // namespace lumivane
