// The ripple-trim fixture and its layout text, the in-process "set_transform" driver, the on-device zoom
// driver and the two predicates of combined requests.
#include <gtest/gtest.h>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "editor/EditorModel.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/RippleTrim.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

TEST(RippleTrim, TheFixtureAsMade) {
    const RippleTrimModel fixture = makeRippleTrimModel();
    const Project& project = fixture.model->project();
    // V1 and its sound A1 both cover 0-4, M covers 0-8 and V2 covers 4-8.
    EXPECT_EQ(clipRangesText(*fixture.model), "0.0-4.0 0.0-4.0 0.0-8.0 4.0-8.0");
    EXPECT_FALSE(isRippleTrimmedLayout(*fixture.model));
    EXPECT_FALSE(fixture.model->canUndo());
    ASSERT_EQ(project.audioTracks.size(), 3u);
    EXPECT_EQ(project.audioTracks[2].duckDB, -12);
    const Clip* v1 = clip(project, fixture.v1);
    const Clip* m = clip(project, fixture.m);
    // The lookups give pointers, so they are checked before anything is read through them.
    ASSERT_TRUE(v1 && m && clip(project, fixture.v2));
    EXPECT_EQ(m->trackID, project.audioTracks[2].id);
    // Without this check the search below could match on two absent links, since two empty
    // optionals compare equal.
    ASSERT_TRUE(v1->linkID);
    EXPECT_EQ(project.clips.find([&](const Clip& c) { return c.kind == ClipKind::audio && c.linkID == v1->linkID; })
                  ->duration,
              4);
}

TEST(RippleTrim, TheTrimmedLayoutAtOneDecimal) {
    struct Case {
        // The end times in seconds, one entry each for V1, A1, V2 and M.
        double ends[4];  // V1 and A1, V2 (from 3), M
        bool trimmed;
    };
    // Ends are compared as rounded to one decimal: 7.06 becomes 7.1 and fails, while 3.04 becomes
    // 3.0 and 6.96 becomes 7.0, which pass.
    const Case cases[] = {{{3, 3, 7, 7}, true}, {{3, 3, 7.06, 7}, false}, {{3, 3.04, 7, 6.96}, true}};
    for (const Case& c : cases) {
        RippleTrimModel fixture = makeRippleTrimModel();
        // A copy is edited and then loaded back; the model itself does not change until load.
        Project p = fixture.model->project();
        p.clips.editEach([&](Clip& clip) {
            // V2 and M are picked out by id first, because V2 is also a video clip and M also a
            // sound. What is left is V1 or A1, told apart by kind.
            if (clip.id == fixture.v2) {
                clip.start = 3;
                // The table holds ends, so the start is taken off: 7 - 3 = 4 s. The other clips
                // start at 0, where end and length are the same.
                clip.duration = c.ends[2] - 3;
            } else if (clip.id == fixture.m) {
                clip.duration = c.ends[3];
            } else {
                clip.duration = clip.kind == ClipKind::video ? c.ends[0] : c.ends[1];
            }
        });
        fixture.model->load(p, std::nullopt, false);
        EXPECT_EQ(isRippleTrimmedLayout(*fixture.model), c.trimmed) << clipRangesText(*fixture.model);
    }
}

TEST(RippleTrim, TrackThenStartOrder) {
    // The two ids differ only in their last digit, so their texts sort A before B.
    const Uuid low = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
    const Uuid high = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
    const Clip early = selfTestClip(ClipKind::video, high, std::nullopt, 1, 1),
               late = selfTestClip(ClipKind::video, high, std::nullopt, 2, 1);
    // It starts at 9 s, long after early at 1 s, so only its track can put it first.
    const Clip other = selfTestClip(ClipKind::video, low, std::nullopt, 9, 1);
    EXPECT_TRUE(clipTrackThenStartOrder(early, late));
    EXPECT_FALSE(clipTrackThenStartOrder(late, early));
    EXPECT_TRUE(clipTrackThenStartOrder(other, early)) << "the track's text first";
}

TEST(RippleTrim, SetTransformThroughTheToolServer) {
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    // The registry is shared by the whole process, and another test may have filled it already.
    // Looking for one known tool keeps the set from being registered twice.
    if (!tools.find("set_transform")) MCPTools::registerAll(tools);
    RippleTrimModel fixture = makeRippleTrimModel();
    // The driver returns the tool's error text, or nothing when the call went through.
    EXPECT_EQ(runSetTransformTool(nlohmann::json::object(), *fixture.model), "clip_id is needed (see get_project).");
    EXPECT_EQ(runSetTransformTool({{"clip_id", fixture.m.string()}}, *fixture.model), "Sound has no picture to move.");
    EXPECT_EQ(runSetTransformTool({{"clip_id", fixture.v1.string()}, {"scale", 0.5}}, *fixture.model), std::nullopt);
    // Looked up after the call, so the pointer is into the project as the tool left it.
    const Clip* moved = clip(fixture.model->project(), fixture.v1);
    ASSERT_TRUE(moved && moved->transform);
    EXPECT_EQ(moved->transform->scale, 0.5);
}

TEST(RippleTrim, LocalZoomAppliedToTheGivenProject) {
    Project project;
    Clip shot = selfTestClip(ClipKind::video, project.videoTracks[0].id, std::nullopt, 0, 4);
    project.clips.push_back(shot);
    MagicPointers pointers;
    // The selection tells the request which clip is meant; no playhead is set here.
    pointers.selected = {shot.id};

    const Project zoomed = applyLocalZoomRequest("zoom in 2x", pointers, project);
    const Clip* z = clip(zoomed, shot.id);
    ASSERT_TRUE(z && z->transform);
    EXPECT_TRUE(z->transform->zoom);
    EXPECT_EQ(z->transform->scale, 2);
    EXPECT_FALSE(clip(project, shot.id)->transform) << "the caller's project is a value";

    MagicPointers nowhere;
    // Nothing is selected and the only clip ends at 4 s, so at 30 s there is no clip to zoom. The
    // project must come back equal to the one passed in.
    nowhere.playhead = 30;
    EXPECT_EQ(applyLocalZoomRequest("zoom in", nowhere, project), project) << "refused: unchanged";
}

TEST(RippleTrim, CombinedRequestPredicates) {
    const Uuid asset = Uuid::random();
    Clip video = selfTestClip(ClipKind::video, Uuid(), asset, 0, 1);
    Clip audio = selfTestClip(ClipKind::audio, Uuid(), asset, 0, 1);
    EXPECT_TRUE(isVideoClipOfAsset(video, asset));
    EXPECT_FALSE(isVideoClipOfAsset(audio, asset));
    EXPECT_FALSE(isVideoClipOfAsset(video, Uuid::random()));

    // The title ends at 6 + 4 = 10 s. A clip ending at 10.04 still counts as ending with it, one
    // at 10.05 no longer does.
    Clip title = selfTestClip(ClipKind::text, Uuid(), std::nullopt, 6, 4);
    title.text.string = "Title";
    const Clip ending = selfTestClip(ClipKind::video, Uuid(), asset, 0, 10.04);
    EXPECT_TRUE(isTitleEndingWithClip(title, ending));
    EXPECT_FALSE(isTitleEndingWithClip(title, selfTestClip(ClipKind::video, Uuid(), asset, 0, 10.05)));
    EXPECT_FALSE(isTitleEndingWithClip(title, std::nullopt)) << "measured against -1 s";
    Clip early = title;
    // -4.99 + 4 = -0.99, which is 0.01 from the -1 s that stands in for an absent clip, so this
    // title matches with no clip at all.
    early.start = -4.99;
    early.duration = 4;
    EXPECT_TRUE(isTitleEndingWithClip(early, std::nullopt));
    Clip other = title;
    // The text is compared with its capitals, so "title" fails although the times still fit.
    other.text.string = "title";
    EXPECT_FALSE(isTitleEndingWithClip(other, ending));
}

}  // namespace
}  // namespace lumivane
