/*
 * Covers the Transform section for pictures and for titles, and the zoom move editor inside it.
 * The section tests type into rows and press the zoom and reset controls, then read the transform
 * from the editor's project. The ZoomGraphRules tests check the static geometry with plain
 * numbers, and ZoomEditorTest drags on the real plot, using that geometry to aim. A recurring rule
 * is that an offset may not exceed the overhang of the enlarged picture, (scale - 1) / 2 of the
 * frame on each side.
 */
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include "inspector/RampButton.h"
#include "inspector/TextLink.h"
#include "inspector/ShapeLabels.h"
#include "inspector/TextTransformSection.h"
#include "inspector/TransformSection.h"
#include "inspector/ZoomGraph.h"
#include "platform/prefs/Preferences.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;
using Part = ZoomGraph::Part;

class TransformTest : public testsupport::InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        // Opens the section before the view is built, as its rows and graphs are needed by the
        // tests.
        prefs->set("inspector.collapsed.Transform", false);
        asset = addAsset(project, "Harbour");
    }
    // Adds to the fixture's project, not to the editor's. A test that calls this after show() has
    // to commit the new clip to the editor itself.
    Uuid addVideo(double start, double duration, std::optional<ClipTransform> transform = std::nullopt) {
        Clip& c = addClip(project, videoTrack(project), ClipKind::video, start, duration, asset);
        c.transform = transform;
        return c.id;
    }
    TransformSection& show(UuidSet selection) {
        use(project, std::move(selection));
        showView();
        auto* rows = content<TransformSection>("Transform");
        EXPECT_TRUE(rows);
        return *rows;
    }
    // Refers into the editor's current project, so the value is looked up again after an edit. An
    // empty optional means that the clip has no transform at all, which is different from one with
    // neutral values.
    const std::optional<ClipTransform>& transformOf(const Uuid& id) const { return clipNamed(id).transform; }

    Project project;
    Uuid asset;
};

TEST_F(TransformTest, AnUntransformedClipShowsTheNeutralRows) {
    const Uuid id = addVideo(0, 4);
    TransformSection& rows = show({id});
    EXPECT_EQ(rows.scaleRow()->field()->text(), "100%");
    EXPECT_EQ(rows.xRow()->field()->text(), "0");
    EXPECT_EQ(rows.yRow()->field()->text(), "0");
    EXPECT_FALSE(view->section("Transform")->marked());
    EXPECT_FALSE(view->section("Transform")->action());
    ASSERT_TRUE(rows.zoomButton());
    EXPECT_EQ(rows.zoomButton()->toolTip(), "Zoom: move between the full frame and this scale over the clip");
    // Typing the neutral value must not give the clip a transform; otherwise the section would be
    // marked for a clip that looks untouched.
    type(*rows.scaleRow(), "100");
    EXPECT_FALSE(transformOf(id));
}

TEST_F(TransformTest, ScaleLimitsOffsetsOnlyWhenEnlarged) {
    const Uuid id = addVideo(0, 4, ClipTransform{1, 1, 0, std::nullopt});
    TransformSection& rows = show({id});
    // At 2.5 the picture overhangs the frame by (2.5 - 1) / 2 = 0.75 on each side, so the offset
    // of 1 is pulled in to 0.75.
    type(*rows.scaleRow(), "250");
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 2.5);
    EXPECT_DOUBLE_EQ(transformOf(id)->x, 0.75);
    EXPECT_TRUE(rows.enlargedForm());
    type(*rows.scaleRow(), "100");
    // Back at 100 % there is no overhang, but the limit does not apply to a picture that is not
    // enlarged, so the offset stays instead of falling to 0.
    EXPECT_DOUBLE_EQ(transformOf(id)->x, 0.75);
    EXPECT_FALSE(rows.enlargedForm());
    // Enlarged begins a little above 100 %: 100.1 is stored but still keeps the plain form, while
    // 100.2 changes it.
    type(*rows.scaleRow(), "100.1");
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 1.001);
    EXPECT_FALSE(rows.enlargedForm());
    type(*rows.scaleRow(), "100.2");
    EXPECT_TRUE(rows.enlargedForm());
    EXPECT_EQ(rows.scaleRow()->field()->text(), "100.2%");
}

TEST_F(TransformTest, EnlargedOffsetsShowAndTakeTheSignReversed) {
    const Uuid id = addVideo(0, 4, ClipTransform{2, 0.25, 0, std::nullopt});
    TransformSection& rows = show({id});
    // For an enlarged picture the rows count pixels with the sign reversed: 0.25 of 1920 is 480
    // and shows as -480. The lower limit is the overhang of 0.5, or 960 pixels.
    EXPECT_EQ(rows.xRow()->field()->text(), "-480");
    EXPECT_EQ(rows.xRow()->lower(), -960);
    type(*rows.xRow(), "480");
    EXPECT_DOUBLE_EQ(transformOf(id)->x, -0.25);
    type(*rows.yRow(), "9999");  // clamped to the overhang
    EXPECT_DOUBLE_EQ(transformOf(id)->y, -0.5);
    EXPECT_TRUE(view->section("Transform")->marked());
    // Rounds to zero without leaving a minus sign in front of it.
    EXPECT_EQ(tenthsText(-0.04), "0");
    EXPECT_EQ(tenthsText(37.5), "37.5");
}

// The three clips start from different states: an offset, a zoom move with an offset, and no
// transform at all. One typed scale reaches all of them in a single undo step and leaves what else
// they hold, except for offsets that no longer fit.
TEST_F(TransformTest, SeveralClipsTakeOneScaleInOneStep) {
    const Uuid a = addVideo(0, 4, ClipTransform{1, 0.1, 0, std::nullopt});
    const Uuid b = addVideo(4, 4, ClipTransform{1.5, 0, 0.2, ZoomMove::make(ZoomMove::Mode::zoomIn, 4)});
    const Uuid c = addVideo(8, 4);
    TransformSection& rows = show({a, b, c});
    EXPECT_FALSE(rows.zoomButton());
    EXPECT_FALSE(rows.zoomGraph());
    const std::size_t steps = undoSteps();
    type(*rows.scaleRow(), "120");
    EXPECT_EQ(undoSteps(), steps + 1);
    for (const Uuid& id : {a, b, c}) EXPECT_DOUBLE_EQ(transformOf(id)->scale, 1.2);
    EXPECT_DOUBLE_EQ(transformOf(a)->x, 0.1);
    EXPECT_TRUE(transformOf(b)->zoom);
    // At 1.2 the overhang is (1.2 - 1) / 2 = 0.1, so the offset of 0.2 is halved. The first clip's
    // 0.1 just fits and stays.
    EXPECT_DOUBLE_EQ(transformOf(b)->y, 0.1);  // limited to the new overhang
}

TEST_F(TransformTest, ZoomButtonAndResetAreOneStepEach) {
    const Uuid id = addVideo(0, 10);
    // Links the picture and its sound by hand, through a shared ID, because addVideo() makes a
    // clip without a link. The video is clip 0, the first one added.
    project.clips.edit(0).linkID = Uuid::random();
    Clip& sound = addClip(project, audioTrack(project), ClipKind::audio, 0, 10, asset);
    sound.linkID = project.clips[0].linkID;
    TransformSection& rows = show({id, sound.id});
    ASSERT_TRUE(rows.zoomButton());  // a picture with its sound counts as one clip
    const std::size_t steps = undoSteps();
    QTest::mouseClick(rows.zoomButton(), Qt::LeftButton);
    ASSERT_TRUE(transformOf(id) && transformOf(id)->zoom);
    const ZoomMove& move = *transformOf(id)->zoom;
    // Four times in clip seconds: the zoom grows from 0 to 2 and then holds to the end at 10. Both
    // last points at the end mean that there is no way back out.
    EXPECT_EQ(std::vector<double>({move.p1, move.p2, move.p3, move.p4}), std::vector<double>({0, 2, 10, 10}));
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 2);
    ASSERT_TRUE(rows.zoomGraph());
    EXPECT_EQ(rows.zoomButton()->toolTip(), "Remove the zoom");
    EXPECT_EQ(undoSteps(), steps + 1);

    // Reset removes the transform as a whole, the zoom move with it, and so the graph goes too.
    QTest::mouseClick(view->section("Transform")->link(), Qt::LeftButton);
    EXPECT_FALSE(transformOf(id));
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_FALSE(rows.zoomGraph());
}

TEST_F(TransformTest, ScaleEditingRevealsTheFullZoom) {
    const Uuid id = addVideo(5, 10, ClipTransform{2, 0, 0, ZoomMove::make(ZoomMove::Mode::zoomIn, 10)});
    TransformSection& rows = show({id});
    // Puts the playhead outside the clip first, so arriving at 7 must come from the edit: the clip
    // starts at 5 and its zoom is full 2 seconds in. At an unzoomed frame the new scale would not
    // be visible.
    editor->seek(0);
    type(*rows.scaleRow(), "150");
    EXPECT_NEAR(editor->playhead, 7, 1e-9);  // the clip's start plus the point of full zoom
}

TEST_F(TransformTest, TextClipsMoveTheirTitleInWholePixels) {
    Clip& title = addClip(project, videoTrack(project), ClipKind::text, 0, 4);
    title.text.string = "Hello";
    const Uuid id = title.id;
    use(project, {id});
    showView();
    auto* rows = content<TextTransformSection>("Transform");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->xRow()->field()->text(), "0");
    EXPECT_FALSE(view->section("Transform")->action());
    type(*rows->xRow(), "100.4");
    // A title's position is a fraction of the frame with 0.5 as the centre. 100.4 is rounded to
    // 100 pixels before it is divided by the width of 1920.
    EXPECT_DOUBLE_EQ(clipNamed(id).text.x, 100.0 / 1920 + 0.5);
    ASSERT_TRUE(view->section("Transform")->action());
    QTest::mouseClick(view->section("Transform")->link(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(clipNamed(id).text.x, 0.5);
}

// The top of the axis is 3, 5 or 10 here and leaves some room above the scale: 2.95 is below 3 but
// already takes 5. Without that room the line would sit at the very top and could not be dragged
// higher.
TEST(ZoomGraphRules, TopAxisAndScaleFromTheTopLine) {
    EXPECT_EQ(ZoomGraph::ceilingOf(2), 3);
    EXPECT_EQ(ZoomGraph::ceilingOf(2.95), 5);
    EXPECT_EQ(ZoomGraph::ceilingOf(6), 10);
    const double h = ZoomGraph::plotHeight;
    EXPECT_DOUBLE_EQ(ZoomGraph::scaleForY(6, 3, h), 3);
    // The bottom of the plot gives 1.05 and not 1, so a drag cannot flatten the zoom to nothing.
    EXPECT_DOUBLE_EQ(ZoomGraph::scaleForY(h, 3, h), 1.05);
    EXPECT_DOUBLE_EQ(ZoomGraph::yForScale(0.5, 3, h), h - 6);
    EXPECT_DOUBLE_EQ(ZoomGraph::yForScale(3, 3, h), 6);
    // Default moves for a clip's length.
    const ZoomMove shortMove = ZoomMove::make(ZoomMove::Mode::zoomIn, 0.6);
    EXPECT_EQ(std::vector<double>({shortMove.p1, shortMove.p2, shortMove.p3, shortMove.p4}),
              std::vector<double>({0, 0.3, 0.6, 0.6}));
}

TEST(ZoomGraphRules, DraggedTimesSnapToFramesWithinTheClip) {
    // 12.3 of 100 points over 10 seconds is 1.23 s, or 30.75 frames at 25 per second; frame 31 is
    // at 1.24. Near either edge the time snaps to the clip's start or end.
    EXPECT_NEAR(ZoomGraph::pointerTime(12.3, 100, 10, 25), 1.24, 1e-12);
    EXPECT_EQ(ZoomGraph::pointerTime(5, 100, 10, 25), 0);
    EXPECT_EQ(ZoomGraph::pointerTime(95, 100, 10, 25), 10);
    const ZoomMove in = ZoomMove::make(ZoomMove::Mode::zoomIn, 10);
    // A point cannot leave the clip, so 12 becomes 10. Nor can it pass its neighbour: the first
    // point, sent to 5, stops one frame of 0.04 before the second at 2.
    EXPECT_EQ(ZoomGraph::moved(in, Part::p2, 12, 10, 25).p2, 10);
    EXPECT_NEAR(ZoomGraph::moved(in, Part::p1, 5, 10, 25).p1, 2 - 0.04, 1e-12);
    // A frame rate that is not positive and finite (a damaged project) counts as 30.
    for (double fps : {0.0, -25.0, std::nan(""), double(INFINITY)}) {
        // At 30 frames the same 1.23 s is 36.9 frames and goes to frame 37. Dividing by the bad
        // rate instead would give a time that is not a number, and it would end up in the project.
        const double t = ZoomGraph::pointerTime(12.3, 100, 10, fps);
        EXPECT_NEAR(t, 37.0 / 30, 1e-12) << fps;
        const ZoomMove m = ZoomGraph::moved(in, Part::p1, 5, 10, fps);
        EXPECT_TRUE(std::isfinite(m.p1)) << fps;
        EXPECT_NEAR(m.p1, 2 - 1.0 / 30, 1e-12) << fps;
    }
}

TEST(ZoomGraphRules, HandlesPickWithinTenPoints) {
    const ZoomMove in = ZoomMove::make(ZoomMove::Mode::zoomIn, 10);
    const double w = 200;
    const double h = ZoomGraph::plotHeight;
    const auto handles = ZoomGraph::handles(in, 2, 10, 3, w, h);
    // Two handles, since an "in" move has no zoom back out to drag.
    ASSERT_EQ(handles.size(), 2u);
    const QPointF p2 = handles[1].centre;
    EXPECT_EQ(ZoomGraph::hitTest(in, 2, 10, 3, p2 + QPointF(0, 9), w, h), Part::p2);
    // 10 below is too far for the handle and also for the line. 30 to the side and 5 below is out
    // of the handle's reach but close enough to the line.
    EXPECT_EQ(ZoomGraph::hitTest(in, 2, 10, 3, p2 + QPointF(0, 10), w, h), std::nullopt);
    EXPECT_EQ(ZoomGraph::hitTest(in, 2, 10, 3, p2 + QPointF(30, 5), w, h), Part::line);
    // On the curve below the top line and away from the handles: nothing.
    EXPECT_EQ(ZoomGraph::hitTest(in, 2, 10, 3, {20, ZoomGraph::yForScale(1.2, 3, h)}, w, h), std::nullopt);
}

// A 10-second clip with a zoom move, its editor shown.
class ZoomEditorTest : public TransformTest {
protected:
    // The clip lies at 5 to 15 and the playhead at 1, outside it, so a scrub shows up as a clear
    // change. Events are processed before the plot is used, because handle positions depend on its
    // laid-out size.
    void SetUp() override {
        TransformTest::SetUp();
        ZoomMove move = ZoomMove::make(ZoomMove::Mode::inOut, 10);
        id = addVideo(5, 10, ClipTransform{2, 0, 0, move});
        rows = &show({id});
        graph = rows->zoomGraph();
        ASSERT_TRUE(graph);
        QApplication::processEvents();
        plot = graph->plot();
        editor->seek(1);
    }
    // The 10 is the clip's length and has to match the clip made in SetUp. The graph's current top
    // is used, so positions stay right after the axis has changed.
    QPointF handle(Part part) const {
        const auto [zoom, scale] = graph->shown();
        for (const auto& h : ZoomGraph::handles(zoom, scale, 10, graph->top(), plot->width(), plot->height()))
            if (h.part == part) return h.centre;
        ADD_FAILURE() << "no such handle";
        return {};
    }
    // Halfway between the two points where the zoom is full, which is the spot on the top line
    // furthest from both handles.
    QPointF lineMiddle() const {
        return (handle(Part::p2) + handle(Part::p3)) / 2;
    }

    Uuid id;
    TransformSection* rows = nullptr;
    ZoomGraph* graph = nullptr;
    QWidget* plot = nullptr;
};

TEST_F(ZoomEditorTest, TheTopLineSetsTheScaleOnAFrozenAxis) {
    EXPECT_EQ(graph->top(), 3);
    const std::size_t steps = undoSteps();
    const QPointF line = lineMiddle();
    testsupport::press(*plot, line);
    // Above the top margin the scale stays at the top of the axis, 3; below the plot it stays at
    // 1.05.
    testsupport::moveTo(*plot, {line.x(), 0});
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 3);
    EXPECT_TRUE(editor->showPlayheadTime());
    testsupport::moveTo(*plot, {line.x(), plot->height() + 20.0});
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 1.05);
    // A scale of 3 needs a higher axis, but it may not change in mid-drag: the same pointer height
    // would suddenly mean another scale and the line would jump away from the pointer.
    EXPECT_EQ(graph->top(), 3);
    // To 2.95: the top becomes 5 when the drag ends, and stays 5 back at 2.
    testsupport::moveTo(*plot, {line.x(), ZoomGraph::yForScale(2.95, 3, plot->height())});
    testsupport::release(*plot, {line.x(), ZoomGraph::yForScale(2.95, 3, plot->height())});
    EXPECT_DOUBLE_EQ(transformOf(id)->scale, 2.95);
    EXPECT_EQ(graph->top(), 5);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(editor->playhead, 1);  // the line does not move the viewer
    type(*rows->scaleRow(), "200");
    // The same graph object has to survive the typed scale, as the raised axis lives in it; a new
    // one would start again at 3.
    EXPECT_EQ(rows->zoomGraph(), graph);
    EXPECT_EQ(graph->top(), 5);
}

TEST_F(ZoomEditorTest, PointDragsScrubWhenStoppedAndReturn) {
    const QPointF p3 = handle(Part::p3);
    testsupport::press(*plot, p3);
    testsupport::moveTo(*plot, p3 - QPointF(30, 0));
    const double t = transformOf(id)->zoom->p3;
    EXPECT_LT(t, 8);
    // The time in the move counts from the clip's start at 5, while the playhead is on the
    // timeline. One frame of difference is allowed.
    EXPECT_NEAR(editor->playhead, 5 + t, 1.0 / 30);
    testsupport::release(*plot, p3 - QPointF(30, 0));
    EXPECT_EQ(editor->playhead, 1);
    EXPECT_FALSE(editor->showPlayheadTime());

    editor->setIsPlaying(true);
    const QPointF again = handle(Part::p3);
    testsupport::press(*plot, again);
    testsupport::moveTo(*plot, again - QPointF(20, 0));
    testsupport::release(*plot, again - QPointF(20, 0));
    // During playback the drag still edits the move; what it leaves out is the scrubbing.
    EXPECT_LT(transformOf(id)->zoom->p3, t);
    EXPECT_EQ(editor->playhead, 1);
    editor->setIsPlaying(false);
}

TEST_F(ZoomEditorTest, EscapeCancelsADrag) {
    const Project before = editor->project();
    const std::size_t steps = undoSteps();
    const QPointF p2 = handle(Part::p2);
    testsupport::press(*plot, p2);
    testsupport::moveTo(*plot, p2 + QPointF(25, 0));
    ASSERT_NE(editor->project(), before);
    QTest::keyClick(plot, Qt::Key_Escape);
    // The release that follows Escape must find no drag to commit.
    testsupport::release(*plot, p2 + QPointF(25, 0));
    EXPECT_EQ(editor->project(), before);
    EXPECT_EQ(editor->playhead, 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(editor->showPlayheadTime());
}

TEST_F(ZoomEditorTest, ModeAndEaseButtonsStoreAndCommit) {
    const std::size_t steps = undoSteps();
    QTest::mouseClick(graph->modes()->button("inOut"), Qt::LeftButton);  // the mode shown
    // Clicking the mode or the ease that is already set must not add an undo step.
    QTest::mouseClick(graph->eases()->button("smooth"), Qt::LeftButton);
    EXPECT_EQ(undoSteps(), steps);
    QTest::mouseClick(graph->eases()->button("linear"), Qt::LeftButton);
    EXPECT_FALSE(transformOf(id)->zoom->smooth);
    QTest::mouseClick(graph->modes()->button("out"), Qt::LeftButton);
    const ZoomMove& out = *transformOf(id)->zoom;
    EXPECT_EQ(out.mode, ZoomMove::Mode::zoomOut);
    // An "out" move starts at full zoom, so its first two points are both 0; it holds until 8 and
    // returns by 10, the last 2 seconds.
    EXPECT_EQ(std::vector<double>({out.p1, out.p2, out.p3, out.p4}), std::vector<double>({0, 0, 8, 10}));
    EXPECT_FALSE(out.smooth);  // the ease is kept
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(prefs->stringValue("zoomMoveMode"), std::optional<std::string>("out"));
    // The next clip given a zoom move starts in that mode.
    const Uuid next = addVideo(20, 4);
    // Copies the clip that addVideo() just put at the end of the fixture's project into the
    // editor's, where toggleZoom() has to find it.
    editor->commit([&](Project& p) { p.clips.push_back(project.clips.back()); });
    editor->toggleZoom(next);
    EXPECT_EQ(transformOf(next)->zoom->mode, ZoomMove::Mode::zoomOut);
}

TEST_F(ZoomEditorTest, AnotherClipGetsAFreshEditor) {
    const QPointF line = lineMiddle();
    testsupport::press(*plot, line);
    testsupport::moveTo(*plot, {line.x(), ZoomGraph::yForScale(2.95, 3, plot->height())});
    testsupport::release(*plot, {line.x(), ZoomGraph::yForScale(2.95, 3, plot->height())});
    // Raises the first clip's axis to 5, so that a graph reused for the next clip would give
    // itself away.
    ASSERT_EQ(graph->top(), 5);
    const Uuid other = addVideo(20, 10, ClipTransform{2, 0, 0, ZoomMove::make(ZoomMove::Mode::zoomIn, 10)});
    editor->commit([&](Project& p) { p.clips.push_back(project.clips.back()); });
    editor->select({other});
    ZoomGraph* fresh = content<TransformSection>("Transform")->zoomGraph();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->clip().id, other);
    // The second clip has the plain scale of 2 and so gets a top of 3. A raised axis belongs to
    // one clip's editor and is not carried over.
    EXPECT_EQ(fresh->top(), 3);
}

}  // namespace
}  // namespace lumivane
