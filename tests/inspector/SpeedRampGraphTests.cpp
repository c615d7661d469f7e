/*
 * Checks the speed ramp editor on two levels. The geometry tests call its static functions with
 * plain numbers: speed to height, position to fraction, hit testing, drag steps and mode switches,
 * all on a Shape whose positions are fractions of the source. The RampEditorTest cases then press
 * and move on the real plot inside the panel and watch the project, the undo count and the
 * playhead. The two levels meet in knob(), which uses the same geometry to find where to press.
 */
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include "inspector/PlaybackSection.h"
#include "inspector/RampButton.h"
#include "inspector/ShapeLabels.h"
#include "inspector/SpeedRampGraph.h"
#include "model/TimeText.h"
#include "platform/prefs/Preferences.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using Graph = SpeedRampGraph;
using Shape = SpeedRampGraph::Shape;
using Part = SpeedRampGraph::Part;
using Mode = SpeedRampGraph::Mode;

constexpr double h = Graph::plotHeight;

// The axis runs from 10 at y 6 down to 0.1 at y 70, with normal speed in the middle at 38, so each
// factor of ten takes 32 points. Speeds off the scale stay at its ends: 40 is drawn where 10 is,
// and a pointer at 80 still means 0.1.
TEST(SpeedRampGeometry, LogarithmicAxisAndSnapToNormalSpeed) {
    EXPECT_DOUBLE_EQ(Graph::yForSpeed(10, h), 6);
    EXPECT_DOUBLE_EQ(Graph::yForSpeed(1, h), 38);
    EXPECT_DOUBLE_EQ(Graph::yForSpeed(0.1, h), 70);
    EXPECT_DOUBLE_EQ(Graph::yForSpeed(40, h), 6);
    EXPECT_DOUBLE_EQ(Graph::speedForY(6, h), 10);
    EXPECT_DOUBLE_EQ(Graph::speedForY(80, h), 0.1);
    // Within ±0.06 of 1× in log terms the speed is exactly 1.
    const double nearOne = 38 - 0.059 / std::log(100.0) * (h - 12);
    EXPECT_DOUBLE_EQ(Graph::speedForY(nearOne, h), 1);
    const double beyond = 38 - 0.061 / std::log(100.0) * (h - 12);
    EXPECT_NEAR(Graph::speedForY(beyond, h), std::exp(0.061), 1e-9);
    // Positions close to an edge snap to it: 5 of 200 would be 0.025 but gives 0, and 195 gives 1.
    // Without that the very ends of the clip would be hard to reach. Further in, the fraction is
    // plain division.
    EXPECT_EQ(Graph::fractionForX(5, 200), 0);
    EXPECT_EQ(Graph::fractionForX(195, 200), 1);
    EXPECT_DOUBLE_EQ(Graph::fractionForX(50, 200), 0.25);
}

TEST(SpeedRampGeometry, KnobsAndHitsOfANewInRamp) {
    // The values are base speed, in-ramp from and to, out-ramp from and to, start speed and end
    // speed. No out-ramp is written as 1 and 1, no in-ramp as 0 and 0.
    const Shape in{0.5, 0.3, 0.6, 1, 1, 1, 0.5};
    const double w = 200;
    const auto knobs = Graph::knobs(in, Mode::rampIn, w, h);
    // Two knobs, because an out-ramp that does not exist offers none. The inner one comes first;
    // its x is 0.6 of 200, which is 120, and the outer one lies at 60.
    ASSERT_EQ(knobs.size(), 2u);
    EXPECT_EQ(knobs[0].part, Part::inEnd);
    EXPECT_EQ(knobs[0].centre, QPointF(120, Graph::yForSpeed(0.5, h)));
    EXPECT_EQ(knobs[1].part, Part::inStart);
    EXPECT_EQ(knobs[1].centre, QPointF(60, 38));
    EXPECT_EQ(Graph::hitTest(in, Mode::rampIn, {69, 38}, w, h), Part::inStart);  // 9 away
    EXPECT_EQ(Graph::hitTest(in, Mode::rampIn, {70, 38}, w, h), std::nullopt);  // 10 away
    // After the in-ramp the base speed runs flat to the end: that is the line.
    EXPECT_EQ(Graph::hitTest(in, Mode::rampIn, {150, Graph::yForSpeed(0.5, h) + 7}, w, h), Part::line);
    EXPECT_EQ(Graph::hitTest(in, Mode::rampIn, {150, Graph::yForSpeed(0.5, h) + 9}, w, h), std::nullopt);

    // Near ties go to the inner knobs; a clear difference goes to the nearer one.
    const Shape close{1, 0.30, 0.33, 1, 1, 1, 1};
    const double y = 38;
    EXPECT_EQ(Graph::hitTest(close, Mode::rampIn, {62.5, y}, w, h), Part::inEnd);  // 2.5 from inStart, 3.5 from inEnd
    EXPECT_EQ(Graph::hitTest(close, Mode::rampIn, {59, y}, w, h), Part::inStart);  // 1 and 7
    // Overlapping inner knobs of an In/Out ramp split at their middle.
    const Shape flat{1, 0.2, 0.5, 0.52, 0.8, 2, 2};
    EXPECT_EQ(Graph::hitTest(flat, Mode::inOut, {101, y}, w, h), Part::inEnd);
    EXPECT_EQ(Graph::hitTest(flat, Mode::inOut, {102.5, y}, w, h), Part::outStart);
    // Between the inner knobs on the base speed: the line.
    const Shape wide{1, 0.1, 0.2, 0.8, 0.9, 2, 2};
    EXPECT_EQ(Graph::hitTest(wide, Mode::inOut, {100, y + 7}, w, h), Part::line);
}

TEST(SpeedRampGeometry, DragStepsKeepTheRampInOrder) {
    const Shape in{0.5, 0.3, 0.6, 1, 1, 1, 0.5};
    // inStart stops 0.01 short of inEnd.
    Shape s = Graph::dragged(in, Part::inStart, Mode::rampIn, 0.9, 2);
    EXPECT_DOUBLE_EQ(s.inFrom, 0.59);
    EXPECT_DOUBLE_EQ(s.startSpeed, 2);
    // In "In" mode the inner knob also sets the base speed; in "In/Out" it moves only sideways.
    s = Graph::dragged(in, Part::inEnd, Mode::rampIn, 0.5, 10);
    EXPECT_DOUBLE_EQ(s.inTo, 0.5);
    EXPECT_DOUBLE_EQ(s.baseSpeed, 10);
    EXPECT_DOUBLE_EQ(s.endSpeed, 10);  // without an out-ramp the end speed is the base speed
    const Shape inOut{0.5, 0.3, 0.4, 0.6, 0.7, 1, 1};
    // The speed of 10 passed here is ignored: between two ramps the base speed belongs to the
    // line, not to either inner knob.
    s = Graph::dragged(inOut, Part::inEnd, Mode::inOut, 0.5, 10);
    EXPECT_DOUBLE_EQ(s.baseSpeed, 0.5);
    EXPECT_DOUBLE_EQ(s.inTo, 0.5);
    // outEnd stops 0.01 past outStart.
    s = Graph::dragged(inOut, Part::outEnd, Mode::inOut, 0.1, 3);
    EXPECT_DOUBLE_EQ(s.outTo, 0.61);
    // Collapsing an easing removes it.
    s = Graph::dragged(inOut, Part::inEnd, Mode::inOut, 0, 1);
    EXPECT_FALSE(Graph::hasIn(s));
    EXPECT_DOUBLE_EQ(s.startSpeed, s.baseSpeed);
    // The line stands for a speed, not for a moment in the clip, so it reports no fraction to
    // scrub to.
    EXPECT_EQ(Graph::reportedFraction(s, Part::line), std::nullopt);
}

TEST(SpeedRampGeometry, ModeSwitchConvertsTheShape) {
    const Shape in{0.5, 0.4, 0.8, 1, 1, 1, 0.5};
    // Makes room for the out-ramp: the in-ramp shrinks by a quarter, from 0.4 and 0.8 to 0.3 and
    // 0.6, and the new out-ramp takes 0.76 to 0.88 of what is left behind it.
    const Shape both = Graph::switched(in, Mode::inOut);
    EXPECT_NEAR(both.inFrom, 0.3, 1e-12);
    EXPECT_NEAR(both.inTo, 0.6, 1e-12);
    EXPECT_NEAR(both.outFrom, 0.76, 1e-12);
    EXPECT_NEAR(both.outTo, 0.88, 1e-12);
    EXPECT_DOUBLE_EQ(both.endSpeed, 1);
    const Shape back = Graph::switched(both, Mode::rampIn);
    EXPECT_FALSE(Graph::hasOut(back));
    EXPECT_DOUBLE_EQ(back.endSpeed, back.baseSpeed);
    // An out-ramp alone becomes an in-ramp into its end speed.
    const Shape outOnly{1, 0, 0, 0.5, 0.7, 1, 3};
    const Shape turned = Graph::switched(outOnly, Mode::rampIn);
    EXPECT_DOUBLE_EQ(turned.inFrom, 0.5);
    EXPECT_DOUBLE_EQ(turned.inTo, 0.7);
    EXPECT_DOUBLE_EQ(turned.startSpeed, 1);
    EXPECT_DOUBLE_EQ(turned.baseSpeed, 3);
    // Switching to the mode a shape already has must return it unchanged, so that a click on the
    // shown mode changes nothing.
    EXPECT_EQ(Graph::switched(in, Mode::rampIn), in);
}

// The ramp editor of a ramped video with its linked sound, in the panel.
class RampEditorTest : public testsupport::InspectorTest {
protected:
    // The order matters: the ramp button needs the shown section, the graph exists after the
    // click, and the plot has its size once the events are processed. The clip begins at 2 and the
    // playhead is put at 1, so a scrub into the clip can be told from a playhead at rest.
    void SetUp() override {
        InspectorTest::SetUp();
        Project p;
        const Uuid asset = addAsset(p, "Harbour");
        std::tie(video, sound) = addLinkedPair(p, asset, 2, 4);
        use(p, {video});
        showView();
        rows = content<PlaybackSection>("Playback");
        QTest::mouseClick(rows->rampButton(), Qt::LeftButton);  // an "In" ramp into half speed
        graph = rows->rampGraph();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null graph.
        ASSERT_TRUE(graph);
        ASSERT_TRUE(graph->isVisible());
        QApplication::processEvents();  // laid out
        plot = graph->plot();
        editor->seek(1);
    }
    // Works from the shape and plot size of the moment, so a position taken before a drag is out
    // of date after it. For a part the current mode does not have, it records a failure and
    // returns the origin.
    QPointF knob(Part part) const {
        const Shape s = graph->shownShape();
        for (const auto& k : Graph::knobs(s, Graph::modeOf(s), plot->width(), plot->height()))
            if (k.part == part) return k.centre;
        ADD_FAILURE() << "no such knob";
        return {};
    }

    Uuid video;
    Uuid sound;
    // These three point into the view and own nothing. Once the clip is deleted the section leaves
    // the panel, and the section has to be asked for again.
    PlaybackSection* rows = nullptr;
    SpeedRampGraph* graph = nullptr;
    QWidget* plot = nullptr;
};

TEST_F(RampEditorTest, KnobDragsScrubAndReturnThePlayhead) {
    EXPECT_EQ(graph->lengthText(), QString::fromStdString(formatShortDuration(clipNamed(video).duration)));
    const std::size_t steps = undoSteps();
    const QPointF from = knob(Part::inStart);
    testsupport::press(*plot, from);
    // The press alone turns the time display on, before any move.
    EXPECT_TRUE(editor->showPlayheadTime());
    testsupport::moveTo(*plot, from + QPointF(-20, 0));
    const double fraction = graph->shownShape().inFrom;
    const Clip& c = clipNamed(video);
    // A ramped clip does not play its source evenly, so a fraction of the source is not the same
    // fraction of the timeline. timelineSpan() converts it; one frame at 30 per second is allowed
    // for rounding.
    EXPECT_NEAR(editor->playhead, c.start + c.timelineSpan(c.sourceStart, c.sourceStart + fraction * c.sourceSpan()),
                1.0 / 30);
    EXPECT_NE(editor->playhead, 1);
    testsupport::release(*plot, from + QPointF(-20, 0));
    EXPECT_EQ(editor->playhead, 1);
    EXPECT_FALSE(editor->showPlayheadTime());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(clipNamed(sound).ramp);  // linked clips take the same shape
}

TEST_F(RampEditorTest, LineDragsAndPlaybackDoNotScrub) {
    const QPointF in = knob(Part::inEnd);
    const QPointF line(in.x() + 40, in.y());
    // The plot's width comes from the layout, so this makes sure that 40 points to the right of
    // the knob is still on the line and out of the knob's reach.
    ASSERT_EQ(Graph::hitTest(graph->shownShape(), Mode::rampIn, line, plot->width(), plot->height()), Part::line);
    testsupport::press(*plot, line);
    testsupport::moveTo(*plot, line - QPointF(0, 10));
    EXPECT_EQ(editor->playhead, 1);
    testsupport::release(*plot, line - QPointF(0, 10));
    EXPECT_GT(clipNamed(video).speed, 0.5);

    // During playback the playhead belongs to the player. The start knob would scrub when stopped,
    // but here the drag must leave the playhead alone.
    editor->setIsPlaying(true);
    const QPointF start = knob(Part::inStart);
    testsupport::press(*plot, start);
    testsupport::moveTo(*plot, start + QPointF(10, 0));
    testsupport::release(*plot, start + QPointF(10, 0));
    EXPECT_EQ(editor->playhead, 1);
    editor->setIsPlaying(false);
}

TEST_F(RampEditorTest, APressAloneMovesTheKnobAndEscapeCancels) {
    const std::size_t steps = undoSteps();
    const Project before = editor->project();
    // A press 6 away from the knob already moves it there: one undo step on release.
    const QPointF at = knob(Part::inStart) + QPointF(6, 0);
    testsupport::press(*plot, at);
    testsupport::release(*plot, at);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NE(editor->project(), before);

    // A new baseline: Escape has to go back to the state at the second press and keep the finished
    // first edit, not return to the very beginning.
    const Project moved = editor->project();
    const QPointF end = knob(Part::inEnd);
    testsupport::press(*plot, end);
    testsupport::moveTo(*plot, end + QPointF(30, -20));
    QTest::keyClick(plot, Qt::Key_Escape);
    testsupport::release(*plot, end + QPointF(30, -20));
    EXPECT_EQ(editor->project(), moved);
    EXPECT_EQ(editor->playhead, 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(graph->dragging());
}

TEST_F(RampEditorTest, ModeButtonsStoreTheModeAndCommit) {
    const std::size_t steps = undoSteps();
    // The click stores the choice even though the clip already has that shape, but there is
    // nothing to commit and so no undo step.
    QTest::mouseClick(graph->modes()->button("in"), Qt::LeftButton);  // already shown
    EXPECT_EQ(prefs->stringValue(Graph::modeKey), std::optional<std::string>("in"));
    EXPECT_EQ(undoSteps(), steps);
    QTest::mouseClick(graph->modes()->button("inOut"), Qt::LeftButton);
    EXPECT_EQ(prefs->stringValue(Graph::modeKey), std::optional<std::string>("inOut"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(Graph::hasOut(Graph::shapeOf(clipNamed(video))));
    EXPECT_EQ(graph->modes()->picked(), "inOut");
}

TEST_F(RampEditorTest, ADeletedClipEndsTheDrag) {
    const QPointF from = knob(Part::inStart);
    testsupport::press(*plot, from);
    testsupport::moveTo(*plot, from + QPointF(-10, 0));
    // No release is sent in this test. The deletion by itself has to end the drag, hide the
    // playhead time and leave nothing behind for a later commit.
    editor->commitDeleteClips({video, sound}, false);
    const Project after = editor->project();
    EXPECT_EQ(content<PlaybackSection>("Playback"), nullptr);
    EXPECT_FALSE(view->drags().rampOrigin.underway());
    EXPECT_FALSE(editor->showPlayheadTime());
    EXPECT_EQ(editor->project(), after);
}

}  // namespace
}  // namespace lumivane
