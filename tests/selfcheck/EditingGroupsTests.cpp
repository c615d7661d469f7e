// The groups over pure project operations: STICKY, TRACKS and AI RESULT SHOW.
#include <gtest/gtest.h>

#include "agents/MCPDraft.h"
#include "model/ProjectQueries.h"
#include "model/SameClips.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/AIResultShowGroup.h"
#include "selfcheck/groups/StickyTracksGroups.h"

namespace lumivane {
namespace {

TEST(StickyTracksGroups, PassOnTheProjectOperationsAndWriteTheirLines) {
    const StickyMeasurements sticky = measureSticky();
    EXPECT_EQ(stickyLine(sticky), "STICKY OK pulled=true grew=true speed=true");
    const TracksMeasurements tracks = measureTracks();
    EXPECT_EQ(tracksLine(tracks), "TRACKS OK decode=true solo=true lock=true");

    // Hand-made measurements with one false flag each: a single miss turns OK into FAIL, while the
    // line still prints all three flags so the failing one can be told.
    EXPECT_EQ(stickyLine({true, false, true}), "STICKY FAIL pulled=true grew=false speed=true");
    EXPECT_EQ(tracksLine({true, true, false}), "TRACKS FAIL decode=true solo=true lock=false");
    EXPECT_FALSE(stickyPasses({true, true, false}));
    EXPECT_FALSE(tracksPasses({false, true, true}));
}

TEST(StickyTracksGroups, OldTrackTextAndItsSwitches) {
    const std::string old = oldTrackText;
    EXPECT_EQ(old.size(), 100u);
    EXPECT_TRUE(decodesUnswitched(old));

    // "solo":true added reads back soloed, and so is not unswitched.
    std::string soloed = old;
    // The last character is the closing brace, so inserting at size() - 1 keeps the new member
    // inside the object and the text still parses.
    soloed.insert(soloed.size() - 1, R"(,"solo":true)");
    EXPECT_FALSE(decodesUnswitched(soloed));
    std::string locked = old;
    locked.insert(locked.size() - 1, R"(,"locked":true)");
    EXPECT_FALSE(decodesUnswitched(locked));
    EXPECT_FALSE(decodesUnswitched("{\"kind\":\"audio\"}"));  // no id: not a track

    // No track gives no answer rather than false, so a failed decode can be told from a track that
    // is soloed or locked.
    EXPECT_EQ(trackNeitherSoloNorLocked(std::nullopt), std::nullopt);
    Track track = Track::make(TrackKind::audio);
    EXPECT_EQ(trackNeitherSoloNorLocked(track), true);
    track.locked = true;
    EXPECT_EQ(trackNeitherSoloNorLocked(track), false);
}

// Makes one task per entry of waits, the inner list holding the indices of the tasks it waits for.
// Each edit removes nothing, because only the waits count towards the depth.
MagicPlan planWithWaits(const std::vector<std::vector<int>>& waits) {
    MagicPlan plan;
    for (const auto& after : waits) plan.tasks.push_back({MagicEdit::remove({}, false), after, 0});
    return plan;
}

TEST(AIResultShowGroup, TaskChainDepth) {
    struct Case {
        std::vector<std::vector<int>> waits;
        int depth;
    };
    // A task sits one deeper than the deepest task it waits for. In the fourth case the depths are
    // 1, 1, 2, 3 and max(1, 3) + 1 = 4; taking only the first or the last wait would fail that
    // case or the next.
    const Case cases[] = {
        {{}, 0},
        {{{}, {}, {}}, 1},
        {{{}, {0}, {1}, {2}, {3}}, 5},
        {{{}, {}, {1}, {2}, {0, 3}}, 4},  // waits for depths 1 and 3
        {{{}, {}, {1}, {2}, {3, 0}}, 4},  // the same the other way round
    };
    for (const Case& c : cases) EXPECT_EQ(taskChainDepth(planWithWaits(c.waits)), c.depth) << c.depth;
}

TEST(AIResultShowGroup, TheShowPlanPlaysTheSameClipsInAShallowerPlan) {
    const ShowFixture fixture = showFixture();
    ASSERT_EQ(fixture.edits.size(), 20u);
    const ShowMeasurements m = measureShow(fixture);
    EXPECT_TRUE(m.same);
    EXPECT_LE(m.depth, 4);
    EXPECT_LT(m.depth, m.rawDepth);
    EXPECT_TRUE(showPasses(m));
    EXPECT_EQ(showLine(m), "AI RESULT SHOW OK same=true depth=" + std::to_string(m.depth) + " (was " +
                               std::to_string(m.rawDepth) + ") tasks=" + std::to_string(m.tasks));

    // The raw edits' result: six 1 s solids back to back from 0 with 0.2 s fade-ins, U at -6 dB, S gone.
    Project applied = fixture.base;
    // Applied in order to a copy, so fixture.base is still untouched when planShow reads it below.
    for (const MagicEdit& edit : fixture.edits) edit.apply(applied, 1.0);
    ASSERT_EQ(applied.clips.size(), 7u);
    EXPECT_TRUE(sameClipsByID(playedInOrder(MCPDraft::planShow(fixture.base, fixture.edits)), applied));
    int solids = 0;
    for (const Clip& c : applied.clips) {
        if (c.kind == ClipKind::audio) {
            EXPECT_EQ(c.gainDB, -6);
            continue;
        }
        ++solids;
        EXPECT_NEAR(c.duration, 1, 1e-9);
        EXPECT_EQ(c.fadeIn, 0.2);
    }
    EXPECT_EQ(solids, 6);

    // Each of the three breaks one condition: a depth of 4 that is no shallower than the raw 4, a
    // depth of 5 that beats 9 but is over the limit of 4, and a shallow plan whose clips differ.
    EXPECT_FALSE(showPasses({true, 4, 4, 9}));
    EXPECT_FALSE(showPasses({true, 5, 9, 9}));
    EXPECT_FALSE(showPasses({false, 2, 9, 9}));
    EXPECT_EQ(showLine({false, 5, 9, 12}), "AI RESULT SHOW FAIL same=false depth=5 (was 9) tasks=12");
}

}  // namespace
}  // namespace lumivane
