/*
 * Drives the timeline canvas with synthetic mouse and key events and checks moves, trims, value
 * drags, ruler drags, marquees, caption selection and the blade. A test fills the fixture's
 * project, calls open() to load it into the editor and show a canvas, and then presses, drags and
 * releases at positions taken from the canvas's own layout. While the button is held, moves and
 * trims show in the canvas's overrides and value drags show in the editor's project; after the
 * release the project and its undo stack tell what was committed. The layout has to be current
 * before positions are read, so tests draw a pass after changes that shift it.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/SourcePreviewState.h"
#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/TimeText.h"
#include "timeline/ClipZone.h"
#include "settings/ThemeStore.h"
#include "support/Clips.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// Pointer events as the window system gives them (offscreen there is no real pointer).
void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt names no button in a move event; the ones held down are in buttons. A release is the
    // reverse: it names the left button, which is no longer among those held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// A canvas of 800 × 300 at 100 points per second over a 25 fps project that each test fills first.
struct GestureTest : testsupport::EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;
    // The draft that tests fill. open() hands it to the editor, and edits made by gestures then
    // show in editor->project(), not here.
    Project project;

    void SetUp() override {
        EditorTest::SetUp();
        testsupport::useTheme(AppTheme::dark);
        editor = makeEditor({"lumivane", "--selftest"});
        project.fps = 25;
    }

    // The canvas was built on a reference to the editor, so it has to go first.
    void TearDown() override {
        canvas.reset();
        editor.reset();
    }

    // Ids come from the draft, so they name the tracks as they were before open(). A track added
    // by a gesture has to be looked up in editor->project().
    Uuid video(std::size_t i) const { return project.videoTracks[i].id; }
    Uuid audio(std::size_t i) const { return project.audioTracks[i].id; }

    // Skimming and snapping are turned off so that a pointer position maps plainly to a time;
    // tests that need snapping turn it on afterwards. The viewport is set once the canvas has its
    // size and its show events have run, and the pass at the end draws with that viewport before a
    // test asks for positions.
    void open(double pps = 100) {
        editor->load(project, std::nullopt, false);
        editor->setSkimming(false);
        editor->setSnapping(false);
        canvas = std::make_unique<TimelineCanvas>(*editor);
        canvas->resize(800, 300);
        canvas->show();
        runFor(10);
        editor->setViewport(pps, 0.0, 0.0, 40.0);
        pass();
    }

    // Draws straight into a throwaway image, without waiting for a paint event. Tests repeat it
    // after commits, undos and scrolls, before they read rows or clip rectangles again.
    void pass() {
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas->drawPass(painter);
    }

    // Looks the clip up in the editor's current project on each call. For clips the test added,
    // the index follows the order of the addClip() calls.
    const Clip& clip(std::size_t i) const { return editor->project().clips[i]; }
    // The namespace is needed because the member clip() above hides the free function. The result
    // is null once the clip is gone.
    const Clip* byID(const Uuid& id) const { return lumivane::clip(editor->project(), id); }
    // clipRect() may have no value; this is for clips the canvas can place.
    QRectF rectOf(std::size_t i) const { return *canvas->clipRect(clip(i)); }
    // The middle of a track's row in view coordinates.
    double rowY(const Uuid& track) const {
        const auto row = canvas->layout.row(track);
        return canvas->coordinates().viewY(row->y + row->height / 2);
    }
    std::size_t undoSteps() const { return editor->history().undoStack().size(); }

    void press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(*canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    }
    void dragTo(QPointF at) { send(*canvas, QEvent::MouseMove, at, Qt::LeftButton); }
    void releaseAt(QPointF at) { send(*canvas, QEvent::MouseButtonRelease, at, Qt::NoButton); }
    // Qt delivers the second press of a double click as a MouseButtonDblClick, so the canvas first
    // sees a complete single click with all its effects.
    void doubleClick(QPointF at) {
        press(at);
        releaseAt(at);
        send(*canvas, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        releaseAt(at);
    }
    // Press at `from`, drag to `to` (after a first step beyond the move threshold), release there.
    void dragClip(QPointF from, QPointF to) {
        press(from);
        // The 4 points go straight down, so the gesture becomes a move without any change in time.
        dragTo(from + QPointF(0, 4));
        dragTo(to);
        releaseAt(to);
    }
};

// --- Moves --------------------------------------------------------------------------------------------------------

TEST_F(GestureTest, AMoveStartsOnlyBeyondThreePointsAndAClickChangesNothing) {
    addClip(project, video(0), ClipKind::video, 1, 2);
    open();
    const QPointF at = rectOf(0).center();
    press(at);
    // 3 points on both axes is more than 4 along the diagonal, yet the move is still pending: the
    // threshold applies to each axis by itself and has to be exceeded.
    dragTo(at + QPointF(3, 3));
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::PendingMove>());
    EXPECT_TRUE(canvas->overrides.empty());
    dragTo(at + QPointF(3.5, 0));
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Move>());
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    // A running move lives in the overrides; the project keeps the old position until the release.
    EXPECT_EQ(canvas->overrides.size(), 1u);
    releaseAt(at + QPointF(3.5, 0));
    EXPECT_TRUE(canvas->drag.isNone());
    EXPECT_TRUE(canvas->overrides.empty());
    // 3.5 points are 0.035 s at 100 points per second; 1.035 × 25 = 25.875 frames, which rounds to
    // 26, or 1.04 s.
    EXPECT_DOUBLE_EQ(clip(0).start, 1.04);  // 1.035 s lands on a frame
    EXPECT_EQ(undoSteps(), 1u);

    // A click without travel: no change, no step.
    const QPointF again = rectOf(0).center();
    press(again);
    releaseAt(again);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(editor->selection(), UuidSet{clip(0).id});
}

TEST_F(GestureTest, WithoutSnappingTheGrabbedStartLandsOnAFrameAndNeverBeforeZero) {
    Clip& a = addClip(project, video(0), ClipKind::video, 1, 1);
    Clip& sound = addClip(project, audio(0), ClipKind::audio, 1, 1);
    a.linkID = sound.linkID = Uuid::random();
    addClip(project, video(1), ClipKind::solid, 2, 1);
    open();
    const QPointF at = rectOf(0).center();
    press(at);
    // 1.013 × 25 = 25.3 rounds back to frame 25, while the 1.021 s of the next step gives 25.5 and
    // goes on to frame 26. The 4 points down are there to pass the threshold.
    dragTo(at + QPointF(1.3, 4));  // 0.013 s
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).start, 1.0);
    dragTo(at + QPointF(2.1, 4));  // 0.021 s
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).start, 1.04);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(1).id).start, 1.04);  // the partner keeps its distance
    releaseAt(at + QPointF(2.1, 4));
    EXPECT_DOUBLE_EQ(clip(0).start, 1.04);
    EXPECT_DOUBLE_EQ(clip(1).start, 1.04);

    // Two selected clips, the earliest at 1.04 s, dragged 5 s left: it stops at 0, the other keeps 0.96 s to it.
    press(rectOf(2).center(), Qt::ShiftModifier);
    releaseAt(rectOf(2).center());
    ASSERT_EQ(editor->selection().size(), 3u);
    const QPointF from = rectOf(2).center();
    // Pressing a clip that is already selected keeps the whole selection, so all three move. The
    // shift is limited once for the group: the earliest start allows only 1.04 s to the left
    // instead of 5, and 2 − 1.04 = 0.96.
    dragClip(from, from - QPointF(500, 0));
    EXPECT_DOUBLE_EQ(clip(0).start, 0);
    EXPECT_NEAR(clip(2).start, 0.96, 1e-9);
}

TEST_F(GestureTest, SnappingReachesEightPointsWithOneTickPerNewLine) {
    addClip(project, video(0), ClipKind::video, 1, 1);
    addClip(project, video(1), ClipKind::solid, 4, 1);
    addClip(project, video(1), ClipKind::solid, 6.5, 1);
    // At 80 points per second the reach of 8 points is 0.1 s; the offsets below lie just inside or
    // just outside it.
    open(80);
    editor->setSnapping(true);
    editor->playhead = 9;
    const QPointF at = rectOf(0).center();
    press(at);
    dragTo(at + QPointF(0, 4));
    // Read after the move has begun, so that just the ticks of the steps below are counted.
    const int ticks = canvas->alignmentTicks();
    // The clip would lie at 2.91 to 3.91. Its end is pulled to 4, and the start follows to 3.
    dragTo(at + QPointF(80 * 1.91, 0));  // its end 0.09 s before 4 s: within 8 points
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 4);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).start, 3);
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 1);
    dragTo(at + QPointF(80 * 1.95, 0));  // the same line: no new tick
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 1);
    dragTo(at + QPointF(80 * 2.89, 0));  // 3.89...4.89: 0.11 s from 4 s and 5 s, out of reach
    EXPECT_FALSE(canvas->snapLine);
    // The clip would lie at 6.45 to 7.45, so its end is as close to 7.5 as its start is to 6.5.
    // The line shown is the one for the start.
    dragTo(at + QPointF(80 * 5.45, 0));  // its start 0.05 s from 6.5 s: a new line
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 6.5);
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 2);
    // Ctrl turns snapping off for the step.
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    dragTo(at + QPointF(80 * 5.45, 0));
    EXPECT_FALSE(canvas->snapLine);
    QTest::keyRelease(canvas.get(), Qt::Key_Control);
    releaseAt(at);
}

TEST_F(GestureTest, TheNewTrackBandsAndTrackLimits) {
    project.videoTracks.push_back(Track::make(TrackKind::video));  // three video tracks
    addClip(project, video(0), ClipKind::video, 1, 1);
    addClip(project, video(2), ClipKind::solid, 4, 1);
    open();
    const double band = canvas->coordinates().viewY(canvas->layout.videoZoneY + 13);

    // One clip onto the new-video band: a fourth track in the same undo step.
    const QPointF at = rectOf(0).center();
    // The band holds no track yet; the release creates one and puts the clip on it, and a single
    // undo takes both back.
    dragClip(at, {at.x(), band});
    ASSERT_EQ(editor->project().videoTracks.size(), 4u);
    EXPECT_EQ(trackIndex(editor->project(), clip(0).trackID, TrackKind::video), 3u);
    EXPECT_EQ(undoSteps(), 1u);
    editor->undo();
    EXPECT_EQ(editor->project().videoTracks.size(), 3u);
    EXPECT_EQ(undoSteps(), 0u);
    // The undo removed a row, so the layout is drawn anew before rectOf() is used.
    pass();

    // Clips on tracks 0 and 2 of three: the band lifts them one track at most.
    editor->setSelection({clip(0).id, clip(1).id});
    press(rectOf(0).center());
    dragTo(rectOf(0).center() + QPointF(0, 4));
    dragTo({rectOf(0).center().x(), band});
    EXPECT_EQ(canvas->moveTrackDelta, 1);
    EXPECT_EQ(canvas->overrides.at(clip(0).id).trackID, editor->project().videoTracks[1].id);
    // Until the release the new track exists only as this special id in the overrides.
    EXPECT_EQ(canvas->overrides.at(clip(1).id).trackID, newVideoTrackID);
    // Pointing at an audio row keeps the track delta.
    dragTo({rectOf(0).center().x(), rowY(audio(0))});
    EXPECT_EQ(canvas->moveTrackDelta, 1);
    releaseAt({rectOf(0).center().x(), rowY(audio(0))});
    EXPECT_EQ(editor->project().videoTracks.size(), 4u);
}

TEST_F(GestureTest, ALockedRowKeepsTheVerticalPartWhileTimeFollows) {
    project.videoTracks.push_back(Track::make(TrackKind::video));
    project.videoTracks.edit(1).locked = true;
    addClip(project, video(0), ClipKind::video, 1, 1);
    open();
    const QPointF at = rectOf(0).center();
    press(at);
    dragTo(at + QPointF(0, 4));
    // V2 is locked. The 100 points to the right still count as 1 s, while the track delta stays at
    // 0.
    dragTo({at.x() + 100, rowY(video(1))});
    EXPECT_EQ(canvas->moveTrackDelta, 0);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).start, 2);
    // V3 lies beyond the locked track and can be reached directly, so the delta jumps from 0 to 2.
    dragTo({at.x() + 100, rowY(video(2))});
    EXPECT_EQ(canvas->moveTrackDelta, 2);
    // Back over the locked row the delta keeps its last valid value of 2 and does not fall back to
    // 0; the release therefore lands on V3.
    dragTo({at.x() + 200, rowY(video(1))});
    EXPECT_EQ(canvas->moveTrackDelta, 2);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).start, 3);
    releaseAt({at.x() + 200, rowY(video(1))});
    EXPECT_EQ(clip(0).trackID, video(2));
}

TEST_F(GestureTest, PartnersFollowAcrossTracksOnlyFromTheSameIndex) {
    // V2 + A2 linked (same index); V1 + A2 linked (different index).
    Clip& high = addClip(project, video(1), ClipKind::video, 1, 1);
    Clip& highSound = addClip(project, audio(1), ClipKind::audio, 1, 1);
    high.linkID = highSound.linkID = Uuid::random();
    Clip& low = addClip(project, video(0), ClipKind::video, 5, 1);
    Clip& lowSound = addClip(project, audio(1), ClipKind::audio, 5, 1);
    low.linkID = lowSound.linkID = Uuid::random();
    open();

    // The picture goes from V2 to V1 and its sound, which had the same index, from A2 to A1. 52
    // points are 0.52 s, or 13 whole frames.
    dragClip(rectOf(0).center(), {rectOf(0).center().x() + 52, rowY(video(0))});
    EXPECT_EQ(clip(0).trackID, video(0));
    EXPECT_EQ(clip(1).trackID, audio(0));  // followed
    EXPECT_DOUBLE_EQ(clip(1).start, 1.52);

    // Here the picture starts on index 0 and its sound on index 1, so the sound takes over the
    // shift in time and keeps its track.
    dragClip(rectOf(2).center(), {rectOf(2).center().x() + 52, rowY(video(1))});
    EXPECT_EQ(clip(2).trackID, video(1));
    EXPECT_EQ(clip(3).trackID, audio(1));  // time only
    EXPECT_DOUBLE_EQ(clip(3).start, 5.52);
}

TEST_F(GestureTest, AnUnrelatedClipInThePartnersWayKeepsItOnItsTrack) {
    Clip& pic = addClip(project, video(1), ClipKind::video, 1, 1);
    Clip& sound = addClip(project, audio(1), ClipKind::audio, 1, 1);
    pic.linkID = sound.linkID = Uuid::random();
    addClip(project, audio(0), ClipKind::audio, 1, 1);  // in the way on A1
    open();
    // Following the picture would put the sound on A1 from 1 to 2 s, right over a clip of its own
    // kind. A partner does not overwrite what the user did not point at; it stays on A2.
    dragClip(rectOf(0).center(), {rectOf(0).center().x(), rowY(video(0))});
    EXPECT_EQ(clip(0).trackID, video(0));
    EXPECT_EQ(clip(1).trackID, audio(1));
}

TEST_F(GestureTest, AltPressedMidDragMakesLinkedCopies) {
    Clip& pic = addClip(project, video(0), ClipKind::video, 1, 1);
    Clip& sound = addClip(project, audio(0), ClipKind::audio, 1, 1);
    const Uuid link = Uuid::random();
    pic.linkID = sound.linkID = link;
    open();
    // A copy of the whole project, to show later that the originals were left exactly as they
    // were.
    const Project before = editor->project();
    const QPointF at = rectOf(0).center();
    press(at);
    dragTo(at + QPointF(100, 0));
    EXPECT_FALSE(canvas->duplicating);
    // Alt goes down after the drag began (window managers often take Alt+press for themselves).
    QTest::keyPress(canvas.get(), Qt::Key_Alt, Qt::AltModifier);
    dragTo(at + QPointF(200, 0));
    EXPECT_TRUE(canvas->duplicating);
    EXPECT_EQ(canvas->cursor().shape(), Qt::DragCopyCursor);
    releaseAt(at + QPointF(200, 0));
    QTest::keyRelease(canvas.get(), Qt::Key_Alt);

    const Project& after = editor->project();
    ASSERT_EQ(after.clips.size(), 4u);
    EXPECT_EQ(after.clips[0], before.clips[0]);  // the originals stay
    EXPECT_EQ(after.clips[1], before.clips[1]);
    const Clip& copyPic = after.clips[2];
    const Clip& copySound = after.clips[3];
    EXPECT_DOUBLE_EQ(copyPic.start, 3);
    EXPECT_DOUBLE_EQ(copySound.start, 3);
    EXPECT_EQ(copyPic.trackID, video(0));
    EXPECT_EQ(copySound.trackID, audio(0));
    ASSERT_TRUE(copyPic.linkID);
    EXPECT_EQ(copyPic.linkID, copySound.linkID);
    // The copies share a link of their own. With the old one, four clips would be linked together.
    EXPECT_NE(copyPic.linkID, link);
    EXPECT_EQ(editor->selection(), (UuidSet{copyPic.id, copySound.id}));
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(GestureTest, MovingOntoAClipSplitsItInTheSameUndoStep) {
    addClip(project, video(0), ClipKind::solid, 0, 1);
    addClip(project, video(0), ClipKind::solid, 3, 4);
    open();
    const Project before = editor->project();
    const QPointF at = rectOf(0).center();
    dragClip(at, at + QPointF(400, 0));  // to 4...5, inside 3...7
    const Project& after = editor->project();
    ASSERT_EQ(after.clips.size(), 3u);
    EXPECT_DOUBLE_EQ(clip(0).start, 4);
    std::vector<std::pair<double, double>> spans;
    for (const Clip& c : after.clips) spans.emplace_back(c.start, c.end());
    std::sort(spans.begin(), spans.end());
    // The moved clip takes 4 to 5 out of the clip from 3 to 7, which leaves 3 to 4 and 5 to 7. The
    // list is sorted first because its order is not by time.
    EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{3, 4}, {4, 5}, {5, 7}}));
    EXPECT_EQ(undoSteps(), 1u);
    editor->undo();
    // The undo has to bring back the clip list exactly, not just equal spans.
    EXPECT_EQ(editor->project().clips.values(), before.clips.values());
}

TEST_F(GestureTest, AGhostWhoseClipWentIsDroppedAtTheRelease) {
    addClip(project, video(0), ClipKind::solid, 1, 1);
    addClip(project, video(0), ClipKind::solid, 3, 1);
    open();
    editor->setSelection({clip(0).id, clip(1).id});
    const Uuid gone = clip(1).id;
    const QPointF at = rectOf(0).center();
    press(at);
    dragTo(at + QPointF(100, 4));
    ASSERT_EQ(canvas->overrides.size(), 2u);
    // An agent removes one of the moved clips while the button is held.
    editor->commit([&](Project& p) { deleteClips(p, {gone}, false); });
    // The overrides were made while both clips existed. The release has to pass over the one that
    // is gone and still move the other by its full second.
    releaseAt(at + QPointF(100, 4));
    ASSERT_EQ(editor->project().clips.size(), 1u);
    EXPECT_FALSE(byID(gone));
    EXPECT_DOUBLE_EQ(clip(0).start, 2);
}

TEST_F(GestureTest, AutoscrollNearTheEdges) {
    addClip(project, video(0), ClipKind::solid, 1, 1);
    // At 100 points per second this clip lies about 3000 points to the right in a view 800 wide.
    addClip(project, video(1), ClipKind::solid, 30, 1);  // room to scroll
    open();
    const QPointF at = rectOf(0).center();
    press(at);
    dragTo(at + QPointF(0, 4));
    // 10 points inside the right edge already scrolls; the speed grows with the pointer's distance
    // outwards, to 34 further down at 30 points outside.
    dragTo({800 - 10, at.y()});
    EXPECT_DOUBLE_EQ(canvas->autoscrollVelocity, 13.6);
    ASSERT_TRUE(canvas->autoscrollTimer);
    EXPECT_EQ(canvas->autoscrollTimer->interval(), 16);
    EXPECT_EQ(canvas->autoscrollTimer->timerType(), Qt::PreciseTimer);
    dragTo({800 + 30, at.y()});
    EXPECT_DOUBLE_EQ(canvas->autoscrollVelocity, 34);
    const double ghostBefore = canvas->overrides.at(clip(0).id).start;
    // The timer's step is called by hand, so the test does not depend on real time. One tick
    // scrolls by the current velocity, from 0 to 34.
    canvas->autoscrollTick();
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 34);
    // The pointer has not moved, but the content has slid under it, so the same point now means a
    // later time.
    EXPECT_GT(canvas->overrides.at(clip(0).id).start, ghostBefore);  // the move follows the scroll
    dragTo({400, at.y()});
    EXPECT_FALSE(canvas->autoscrollTimer);
    releaseAt({400, at.y()});

    // At the left edge nothing scrolls while the view is at its start (a marquee from empty space).
    editor->setViewport(std::nullopt, 0.0);
    pass();
    const double empty = rowY(audio(1));
    press({300, empty});
    dragTo({10, empty});
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Marquee>());
    // The pointer is as close to the edge as before, but at scroll position 0 there is nothing
    // further left, so no timer starts.
    EXPECT_DOUBLE_EQ(canvas->autoscrollVelocity, 0);
    EXPECT_FALSE(canvas->autoscrollTimer);
    releaseAt({10, empty});
}

// --- Trims --------------------------------------------------------------------------------------------------------

TEST_F(GestureTest, ATrimShowsItsBubbleAndFrameThenCommitsOnce) {
    MediaAsset media = testsupport::assetAt("/media/clip.mov");
    media.kind = MediaKind::video;
    // A source of 20 s leaves room to lengthen the clips, which use 2 s.
    media.endSecond = 20;
    project.assets.push_back(media);
    Clip& pic = addClip(project, video(0), ClipKind::video, 1, 2, media.id);
    Clip& sound = addClip(project, audio(0), ClipKind::audio, 1, 2, media.id);
    pic.linkID = sound.linkID = Uuid::random();
    open();
    // The bubble's text follows the time style. The store is shared by the whole process, so the
    // end of this test puts the timecode style back for the tests after it.
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    const QRectF body = rectOf(1);
    // One point inside the right edge is where a press takes the edge and not the body.
    const QPointF edge(body.right() - 1, body.center().y());
    press(edge);
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Trim>());
    EXPECT_EQ(canvas->drag.as<TimelineDrag::Trim>()->originals.size(), 2u);  // the linked picture too
    // 52 points add 0.52 s to both linked clips: 2 + 0.52 = 2.52.
    dragTo(edge + QPointF(52, 0));
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(1).id).duration, 2.52);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).duration, 2.52);
    ASSERT_TRUE(canvas->bubble);
    EXPECT_EQ(canvas->bubble->point, edge + QPointF(52, -22));
    EXPECT_EQ(canvas->bubble->text.toStdString(), formatTimeSimple(2.52));
    // Trimming the sound shows the linked picture's last frame, noted "Out".
    const auto& shown = editor->sourcePreview().current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->asset.id, media.id);
    EXPECT_EQ(shown->note, std::optional<std::string>("Out"));
    // The clips begin at 1 s, so an end at 3.52 s is 2.52 s into the source. The last frame shown
    // begins one frame earlier, 1/25 = 0.04 s, at 2.48.
    EXPECT_NEAR(shown->time, 3.52 - 1 - 0.04, 1e-9);
    releaseAt(edge + QPointF(52, 0));
    EXPECT_FALSE(editor->sourcePreview().current());  // the player's frame again
    EXPECT_FALSE(canvas->bubble);
    EXPECT_DOUBLE_EQ(clip(0).duration, 2.52);
    EXPECT_EQ(undoSteps(), 1u);

    // The head: "In" at the new start.
    const QRectF again = rectOf(0);
    press({again.left() + 1, again.center().y()});
    dragTo({again.left() + 53, again.center().y()});
    ASSERT_TRUE(editor->sourcePreview().current());
    EXPECT_EQ(editor->sourcePreview().current()->note, std::optional<std::string>("In"));
    // The head moves by 52 points from 1 to 1.52 s. For a start the frame at that very time is
    // shown, with nothing taken off: 0.52 s into the source.
    EXPECT_NEAR(editor->sourcePreview().current()->time, 0.52, 1e-9);
    releaseAt({again.left() + 53, again.center().y()});
    ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
}

TEST_F(GestureTest, ASnapBeyondALimitShowsNoLine) {
    addClip(project, video(0), ClipKind::text, 1, 1);
    addClip(project, video(0), ClipKind::solid, 3, 1);
    addClip(project, video(1), ClipKind::solid, 2.05, 1);  // starts at 2.05 and ends at 3.05
    open();
    editor->setSnapping(true);
    const QRectF title = rectOf(0);
    const QPointF edge(title.right() - 1, title.center().y());
    press(edge);
    // The end would be at 2.06. The target at 2.05 is 51.25 frames and so not on the 25 fps grid;
    // the snap goes before the grid.
    dragTo(edge + QPointF(6, 0));  // near 2.05: snaps, inside the limit
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).end(), 2.05);
    // The end would be at 3.03, nearer to 3.05 than to 3. The snap picks 3.05, the next clip stops
    // the edge at 3, and a line at a time the edge did not reach would mislead.
    dragTo(edge + QPointF(103, 0));  // near 3.05, beyond the next clip at 3
    EXPECT_FALSE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(0).id).end(), 3);
    releaseAt(edge + QPointF(103, 0));
    EXPECT_DOUBLE_EQ(clip(0).end(), 3);  // a title grows up to the next clip
}

TEST_F(GestureTest, StickyEdgesRippleButtingEdgesAndTrimGappedOnes) {
    addClip(project, video(0), ClipKind::solid, 0, 2);
    addClip(project, video(0), ClipKind::solid, 2, 1);
    addClip(project, video(0), ClipKind::solid, 4, 1);  // a 1 s gap before it
    addClip(project, video(0), ClipKind::solid, 5, 1);
    open();
    editor->setSticky(true);

    // The butting clip's head: it keeps its start and the clips after it come earlier.
    QRectF r = rectOf(1);
    // The clip touches the one before it, so sticky editing must open no gap: 40 points shorten it
    // from 1 s to 0.6 s and the start stays at 2.
    press({r.left() + 1, r.center().y()});
    dragTo({r.left() + 41, r.center().y()});
    releaseAt({r.left() + 41, r.center().y()});
    EXPECT_DOUBLE_EQ(clip(1).start, 2);
    EXPECT_DOUBLE_EQ(clip(1).duration, 0.6);
    EXPECT_DOUBLE_EQ(clip(2).start, 4);  // the next clip touched only the old end: a gap stays
    EXPECT_EQ(undoSteps(), 1u);

    // The head after a gap trims normally.
    pass();
    r = rectOf(2);
    press({r.left() + 1, r.center().y()});
    // 52 points to the left: the start goes from 4 to 3.48 into the gap, and no other clip is
    // carried along.
    dragTo({r.left() - 51, r.center().y()});
    releaseAt({r.left() - 51, r.center().y()});
    EXPECT_DOUBLE_EQ(clip(2).start, 3.48);
    EXPECT_DOUBLE_EQ(clip(3).start, 5);

    // A right edge ripples the clip after it.
    pass();
    r = rectOf(2);
    press({r.right() - 1, r.center().y()});
    dragTo({r.right() + 51, r.center().y()});
    // The following clip already moves in the preview, by the same 0.52 s as the edge.
    EXPECT_DOUBLE_EQ(canvas->overrides.at(clip(3).id).start, 5.52);
    releaseAt({r.right() + 51, r.center().y()});
    EXPECT_DOUBLE_EQ(clip(2).end(), 5.52);
    EXPECT_DOUBLE_EQ(clip(3).start, 5.52);
}

TEST_F(GestureTest, AnUnplaceableStickyTrimStopsShortWithoutALine) {
    addClip(project, video(0), ClipKind::solid, 0, 2);
    Clip& b = addClip(project, video(0), ClipKind::solid, 2, 1);
    Clip& c = addClip(project, video(1), ClipKind::solid, 2, 1);
    b.linkID = c.linkID = Uuid::random();
    // Blocks the way of the linked partner, not of the clip being trimmed or the one after it.
    addClip(project, video(1), ClipKind::solid, 3.5, 1);
    project.videoTracks.edit(1).locked = true;  // the partner is carried along, what lies after it is not
    open();
    editor->setSticky(true);
    editor->setSnapping(true);
    const QRectF r = rectOf(0);
    press({r.right() - 1, r.center().y()});
    dragTo({r.right() + 149, r.center().y()});  // the end near 3.5, a snap target
    EXPECT_FALSE(canvas->snapLine);
    // Lengthening the first clip pushes its neighbour, and the neighbour pulls its partner on V2
    // along. The partner ends at 3 and the next clip there starts at 3.5, so 0.5 s is the most: 2
    // + 0.5 = 2.5. The snap at 3.5 is not reached, hence no line.
    EXPECT_NEAR(canvas->overrides.at(clip(0).id).duration, 2.5, 1e-6);
    EXPECT_LE(canvas->overrides.at(clip(0).id).duration, 2.5 + 1e-6);
    releaseAt({r.right() + 149, r.center().y()});
}

TEST_F(GestureTest, MidTrimPicture) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        // A new project for each theme, so the clips of the first round do not pile up. It
        // replaces the one from SetUp(), so the frame rate has to be set again.
        project = Project();
        project.fps = 25;
        addClip(project, video(0), ClipKind::solid, 0.5, 2);
        addClip(project, video(1), ClipKind::text, 4, 1.5);
        addClip(project, audio(0), ClipKind::audio, 0.5, 2);
        // The old canvas goes before open() loads another project into the editor it refers to.
        canvas.reset();
        open();
        editor->setSnapping(true);
        const QRectF r = rectOf(0);
        press({r.right() - 1, r.center().y()});
        // The end would be at 2.5 + 1.47 = 3.97 s, within reach of the title's start.
        dragTo({r.right() + 146, r.center().y()});  // snaps to the title at 4 s
        ASSERT_TRUE(canvas->snapLine);
        ASSERT_TRUE(canvas->bubble);
        // Rendered while the button is still down, since the bubble and the snap line belong to
        // the running drag.
        const QImage shown = testsupport::renderAlone(*canvas);
        const auto file = testsupport::saveScreen(
            shown, theme == AppTheme::dark ? "timeline-trim" : "timeline-trim-light");
        EXPECT_FALSE(file.empty());
        releaseAt({r.right() + 146, r.center().y()});
    }
}

// --- Value drags ------------------------------------------------------------------------------------------------

TEST_F(GestureTest, FadeDragsLandOnFramesAndNeverOverlap) {
    Clip& c = addClip(project, video(0), ClipKind::solid, 1, 4);
    c.fadeIn = 0.5;
    c.fadeOut = 1;
    open();
    const QRectF r = rectOf(0);
    // The handle sits where the current fade ends, so its x is asked from the canvas. A point near
    // the clip's top edge hits it.
    const QPointF handle(canvas->fadeHandleX(clip(0), true, r), r.top() + 2);
    press(handle);
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Fade>());
    dragTo({canvas->xForTime(1.51), handle.y()});
    // 1.51 s is 0.51 s into the clip: 12.75 frames round to 13, or 0.52 s. A value drag writes
    // into the project at each step, yet the history gets a single step at the release.
    EXPECT_DOUBLE_EQ(clip(0).fadeIn, 0.52);
    ASSERT_TRUE(canvas->bubble);
    EXPECT_EQ(canvas->bubble->text, "0.52s");
    // Left of the clip's start the fade is held at 0.
    dragTo({canvas->xForTime(0.5), handle.y()});
    EXPECT_DOUBLE_EQ(clip(0).fadeIn, 0);
    dragTo({canvas->xForTime(4.8), handle.y()});
    // The pointer asks for 3.8 s, but the fade-out needs the last second of the four.
    EXPECT_DOUBLE_EQ(clip(0).fadeIn, 3);  // duration − fade-out
    releaseAt({canvas->xForTime(4.8), handle.y()});
    EXPECT_EQ(undoSteps(), 1u);

    // Released where it started: no step.
    pass();
    const QPointF same(canvas->fadeHandleX(clip(0), true, rectOf(0)), rectOf(0).top() + 2);
    press(same);
    dragTo(same - QPointF(30, 0));
    // The project did change on the way; what counts for the history is that the value at the
    // release equals the one at the press.
    dragTo(same);
    releaseAt(same);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(GestureTest, GainDragsFollowTheLine) {
    addClip(project, audio(0), ClipKind::audio, 1, 4);
    open();
    const QRectF r = rectOf(0);
    // 0 dB is drawn three tenths down from the clip's top, and a clip without any gain has its
    // line there.
    const QPointF line(r.center().x(), r.top() + r.height() * 0.3);
    struct Case {
        double fraction;  // of the clip's height from its top
        double dB;
    };
    press(line);
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Gain>());
    // A tenth of the height above the line is 6 dB, and the top is held at 12. Below it, 60 dB
    // spread over 0.62 of the height, so 0.3 + 0.31 gives −30. What would come to −59.6 goes to
    // the bottom value of −60, and so does a pointer far below the clip.
    for (const Case& c : {Case{0.0, 12}, Case{0.3, 0}, Case{5, -60}, Case{0.3 + 59.6 * 0.62 / 60, -60},
                          Case{0.3 + 30 * 0.62 / 60, -30}, Case{0.2, 6}}) {
        dragTo({line.x(), r.top() + r.height() * c.fraction});
        EXPECT_NEAR(clip(0).gainDB, c.dB, 1e-9) << c.fraction;
    }
    releaseAt(line);
    // Six different values during one press still make one step.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_FALSE(canvas->bubble);

    // A double click on the line: one commit back to 0 dB.
    pass();
    // The line moves with the gain, so the point to hit is worked out from the current value.
    const QPointF at(r.center().x(), r.top() + r.height() * gainPosition(clip(0).gainDB));
    doubleClick(at);
    EXPECT_DOUBLE_EQ(clip(0).gainDB, 0);
    // The single click that comes before the double click must not add a step of its own.
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(GestureTest, MarkersMoveFromThreePointsSnapAndLandOnFrames) {
    addClip(project, video(0), ClipKind::solid, 3, 1);
    Marker m;
    m.id = Uuid::random();
    m.time = 2;
    project.markers = SharedList<Marker>{m};
    open();
    // Grabs the marker 5 points beside its time, on the ruler.
    const double x = canvas->xForTime(2) + 5;
    press({x, 10});
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::Marker>());
    // 2 points do not make a drag, so the release counts as a click.
    dragTo({x + 2, 10});
    releaseAt({x + 2, 10});
    EXPECT_EQ(editor->editingMarker(), m.id);  // a click opens the editor
    EXPECT_EQ(undoSteps(), 0u);
    editor->setEditingMarker(std::nullopt);

    press({x, 10});
    dragTo({x + 3, 10});
    // 3 points are enough here. The marker goes to the pointer's own time and the grab offset is
    // not kept: 5 + 3 = 8 points give 2.08 s, which is frame 52.
    EXPECT_DOUBLE_EQ((*editor->project().markers)[0].time, 2.08);
    editor->setSnapping(true);
    dragTo({canvas->xForTime(3.05), 10});  // 5 points from the clip's start
    EXPECT_DOUBLE_EQ((*editor->project().markers)[0].time, 3);
    releaseAt({canvas->xForTime(3.05), 10});
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_FALSE(editor->editingMarker());
}

TEST_F(GestureTest, RangeEdgesMayCrossAndTheRangeStaysOrdered) {
    project.inPoint = 1;
    project.outPoint = 2;
    open();
    const double x = canvas->xForTime(1);
    // The reach of an edge is just under 5 points; at exactly 5 the press is a scrub, as the end
    // of this test shows.
    press({x + 4.9, 10});
    ASSERT_TRUE(canvas->drag.is<TimelineDrag::RangeEdge>());
    dragTo({canvas->xForTime(3.01), 10});
    // The in point may pass the out point at 2 during the drag. inOutRange() puts the two in
    // order, so the range reads 2 to 3 afterwards.
    EXPECT_DOUBLE_EQ(*editor->project().inPoint, 3.0);
    ASSERT_TRUE(canvas->scrubReadout);
    releaseAt({canvas->xForTime(3.01), 10});
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(inOutRange(editor->project()), (TimeRange{2, 3}));

    // 5 points from an edge is a scrub.
    press({canvas->xForTime(2) + 5, 10});
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::Scrub>());
    // 2.05 s lies between two frames; the tolerance is a little over half a frame, so either way
    // of rounding passes.
    EXPECT_NEAR(editor->playhead, 2.05, 0.021);
    releaseAt({canvas->xForTime(2) + 5, 10});
}

TEST_F(GestureTest, TheRulerPrefersThePlayheadThenMarkers) {
    Marker m;
    m.id = Uuid::random();
    m.time = 1;
    m.name = "Intro";
    project.markers = SharedList<Marker>{m};
    open();
    editor->playhead = 0.96;
    const double x = canvas->xForTime(0.96);
    // This is 1.02 s, only 2 points from the marker and 6 from the playhead. The playhead still
    // wins, because it is asked first within its reach.
    press({x + 6, 10});
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::Scrub>());
    releaseAt({x + 6, 10});
    // The scrub moved the playhead to the pointer, so it is put back before the press one point
    // further out.
    editor->seek(0.96);
    press({x + 7, 10});
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::Marker>());
    releaseAt({x + 7, 10});
    // The flag reaches over the marker's name.
    editor->setEditingMarker(std::nullopt);
    EXPECT_EQ(canvas->markerAt(canvas->xForTime(1) + 20), m.id);
    EXPECT_EQ(canvas->markerAt(canvas->xForTime(1) + 200), std::nullopt);
}

// --- Presses and marquees -----------------------------------------------------------------------------------------

TEST_F(GestureTest, PressesSelectGroupsAndLockedClipsActAsEmptySpace) {
    Clip& pic = addClip(project, video(0), ClipKind::video, 1, 1);
    Clip& sound = addClip(project, audio(0), ClipKind::audio, 1, 1);
    pic.linkID = sound.linkID = Uuid::random();
    addClip(project, video(1), ClipKind::solid, 3, 1);
    project.videoTracks.edit(1).locked = true;
    MediaAsset media = testsupport::assetAt("/media/picked.mov");
    project.assets.push_back(media);
    open();
    editor->setMediaSelection({media.id});
    ASSERT_FALSE(editor->mediaSelection().empty());

    press(rectOf(0).center());
    releaseAt(rectOf(0).center());
    EXPECT_EQ(editor->selection(), (UuidSet{clip(0).id, clip(1).id}));
    // Picking a clip in the timeline ends the selection among the media, so the two do not stand
    // side by side.
    EXPECT_TRUE(editor->mediaSelection().empty());

    // Shift on a selected clip takes its group out and starts nothing.
    press(rectOf(0).center(), Qt::ShiftModifier);
    // The press hit the picture only, but its linked sound leaves the selection with it.
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_TRUE(canvas->drag.isNone());
    releaseAt(rectOf(0).center());

    // A locked clip is empty space: the selection goes and a marquee begins.
    editor->setSelection({clip(0).id});
    press(rectOf(2).center());
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::Marquee>());
    releaseAt(rectOf(2).center());
}

TEST_F(GestureTest, MarqueesTakePartnersLeaveLockedClipsAndGrowWhileScrolling) {
    Clip& pic = addClip(project, video(0), ClipKind::video, 1, 1);
    Clip& sound = addClip(project, audio(0), ClipKind::audio, 1, 1);
    pic.linkID = sound.linkID = Uuid::random();
    addClip(project, video(1), ClipKind::solid, 1, 1);
    addClip(project, video(0), ClipKind::solid, 9, 1);  // off screen to the right
    project.videoTracks.edit(1).locked = true;
    open();
    const double y0 = rowY(video(1)) - 20;
    press({50, y0});
    dragTo({250, rowY(video(0))});
    ASSERT_TRUE(canvas->marquee);
    // The band runs from 0.5 to 2.5 s over V2 and V1 and does not touch A1. The sound is selected
    // because its picture is.
    EXPECT_EQ(editor->selection(), (UuidSet{clip(0).id, clip(1).id}));  // the locked solid stays out
    // Held at the right edge the view scrolls and the band grows from its anchor.
    dragTo({795, rowY(video(0))});
    const double width = canvas->marquee->width();
    // Ten ticks by hand stand for the pointer being held still at the edge.
    for (int i = 0; i < 10; ++i) canvas->autoscrollTick();
    EXPECT_GT(canvas->marquee->width(), width);
    // The band's first corner is tied to the content, so it moves left in the view as the content
    // scrolls.
    EXPECT_LT(canvas->marquee->left(), 50);
    // The clip starts at 900 points, outside the 800 of the view; the band reaches it only through
    // scrolling.
    EXPECT_TRUE(editor->selection().count(clip(3).id));
    releaseAt({795, rowY(video(0))});
    EXPECT_FALSE(canvas->marquee);
    EXPECT_FALSE(canvas->autoscrollTimer);

    // Empty space with nothing held and nothing covered: the selection stays empty.
    editor->setViewport(std::nullopt, 0.0);
    pass();
    press({700, rowY(audio(1))});
    dragTo({750, rowY(audio(1)) + 5});
    releaseAt({750, rowY(audio(1)) + 5});
    EXPECT_TRUE(editor->selection().empty());
}

// Three caption blocks (0.5–1.5 s, 2–3 s, 4–4.4 s) handed in without a transcript, over a video clip at 5–6 s.
struct CaptionGestureTest : GestureTest {
    // keys[i] is the key of caption block i. The editor's caption selection is a set of such keys.
    std::vector<std::string> keys;

    // The block maker is replaced before open(), so the first blocks the canvas asks for are
    // already these. It captures the vector by value because the editor keeps calling it after
    // this function has returned.
    void openWithCaptions() {
        addClip(project, video(0), ClipKind::video, 5, 1);
        // Even an empty caption track gives the layout a caption lane; captionY has no value
        // otherwise, and laneY() reads it unchecked.
        project.captions = CaptionTrack{};
        const Uuid clipID = Uuid::random(), assetID = Uuid::random();
        const std::vector<CaptionBlock> blocks{
            {clipID, assetID, 0.5, 1.5, {{0.5, 1.5, "Hello", 0.5, {}}}},
            {clipID, assetID, 2, 3, {{2, 3, "there", 2, {}}}},
            {clipID, assetID, 4, 4.4, {{4, 4.4, "friend", 4, {}}}},
        };
        editor->captionBlockMaker = [blocks](const Project&, MediaStore&) { return blocks; };
        open();
        for (const CaptionBlock& b : editor->captionBlocks()) keys.push_back(b.key());
        ASSERT_EQ(keys.size(), 3u);
        ASSERT_TRUE(canvas->layout.captionY);
    }
    double laneY() const {
        return canvas->coordinates().viewY(*canvas->layout.captionY + TimelineLayout::captionLaneDrawn / 2);
    }
    QPointF lane(double t) const { return {canvas->xForTime(t), laneY()}; }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(at, modifiers);
        releaseAt(at);
    }
    // Writes an expected selection as block numbers, so {0, 2} means the first and the third
    // block.
    std::set<std::string> captions(std::initializer_list<std::size_t> which) const {
        std::set<std::string> out;
        for (std::size_t i : which) out.insert(keys[i]);
        return out;
    }
};

TEST_F(CaptionGestureTest, LanePressesSelectToggleWithShiftAndDoubleClickAsksForAnEdit) {
    openWithCaptions();
    const Uuid picture = clip(0).id;
    editor->setSelection({picture});
    const std::size_t steps = undoSteps();

    press(lane(1));
    EXPECT_EQ(editor->captionSelection(), captions({0}));
    EXPECT_TRUE(editor->selection().empty());  // captions and clips are never selected together
    // A press on a block selects it and also begins a marquee, so a drag can start on a block as
    // well as in a gap.
    EXPECT_TRUE(canvas->drag.is<TimelineDrag::CaptionMarquee>());
    releaseAt(lane(1));

    struct Step {
        const char* name;
        double t;
        Qt::KeyboardModifiers modifiers;
        std::set<std::string> expected;
    };
    // The order matters: each step starts from the selection the one before it left, beginning
    // with block 0 alone.
    for (const Step& step : {
             Step{"shift adds a block", 2.5, Qt::ShiftModifier, captions({0, 1})},
             Step{"shift on a selected block takes it out", 1, Qt::ShiftModifier, captions({1})},
             Step{"shift in the lane's gap keeps the selection", 3.5, Qt::ShiftModifier, captions({1})},
             Step{"within 2 pt past a block's end still hits it", 4.4 + 0.015, Qt::NoModifier, captions({2})},
             Step{"a plain press in the gap clears", 3.5, Qt::NoModifier, {}},
         }) {
        click(lane(step.t), step.modifiers);
        EXPECT_EQ(editor->captionSelection(), step.expected) << step.name;
    }
    EXPECT_FALSE(editor->captionEditRequest());

    // A double click selects that block alone, puts the playhead in its middle and asks for its editor.
    click(lane(0.7), Qt::ShiftModifier);
    doubleClick(lane(4.1));
    EXPECT_EQ(editor->captionSelection(), captions({2}));
    // The middle of the block from 4 to 4.4 s, not the 4.1 s that was clicked.
    EXPECT_NEAR(editor->playhead, 4.2, 1e-9);
    EXPECT_EQ(editor->captionEditRequest(), keys[2]);
    EXPECT_TRUE(canvas->drag.isNone());
    EXPECT_EQ(editor->project().clips[0].id, picture);  // the clip below was not touched
    // Selecting captions and asking for the editor change nothing in the project.
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(CaptionGestureTest, CaptionMarqueesGatherBlocksAndClipMarqueesTakeCaptionsOnlyWhenNoClipIsCovered) {
    openWithCaptions();
    // From the lane's gap: the band selects what it covers now, plus what Shift held at the press.
    press(lane(0.2));
    dragTo(lane(2.5) + QPointF(0, 5));
    EXPECT_EQ(editor->captionSelection(), captions({0, 1}));
    // Drawing the band back drops block 1 again: what it selects is worked out from its present
    // extent and does not pile up.
    dragTo(lane(1) + QPointF(0, 5));
    EXPECT_EQ(editor->captionSelection(), captions({0}));
    releaseAt(lane(1) + QPointF(0, 5));
    // Shift keeps block 0 from the gesture before, and the band from 3.5 to 4.2 s adds block 2.
    press(lane(3.5), Qt::ShiftModifier);
    dragTo(lane(4.2) + QPointF(0, -5));
    EXPECT_EQ(editor->captionSelection(), captions({0, 2}));
    releaseAt(lane(4.2) + QPointF(0, -5));

    // From empty space among the rows, reaching up into the lane over block 2 and no clip.
    const double rows = rowY(video(0));
    press({canvas->xForTime(3.5), rows});
    EXPECT_TRUE(editor->captionSelection().empty());  // a plain press in empty space clears
    // The band runs from 3.5 back to 2.2 s, so it meets the block from 2 to 3 s and ends before
    // the one at 4.
    dragTo(lane(2.2));
    EXPECT_EQ(editor->captionSelection(), captions({1}));
    EXPECT_TRUE(editor->selection().empty());
    // Once it also covers a clip, clips win and the captions go.
    dragTo(lane(5.5));
    EXPECT_EQ(editor->selection(), UuidSet{clip(0).id});
    EXPECT_TRUE(editor->captionSelection().empty());
    releaseAt(lane(5.5));

    // With Shift the captions selected before the press stay in.
    editor->selectCaptions(captions({0}));
    press({canvas->xForTime(3.5), rows}, Qt::ShiftModifier);
    dragTo(lane(4.2));
    EXPECT_EQ(editor->captionSelection(), captions({0, 2}));
    releaseAt(lane(4.2));
    EXPECT_FALSE(canvas->marquee);
}

TEST_F(GestureTest, TheBladeCutsNothingWithinHalfAFrameOfAnEnd) {
    addClip(project, video(0), ClipKind::solid, 1, 2);
    open();
    editor->setTool(Tool::cut);
    const double y = rectOf(0).center().y();
    // 0.01 s from the clip's start is less than half a frame, 0.02 s at 25 fps. A cut there would
    // leave a piece shorter than a frame, so the press does nothing.
    press({canvas->xForTime(1.01), y});
    releaseAt({canvas->xForTime(1.01), y});
    EXPECT_EQ(editor->project().clips.size(), 1u);
    press({canvas->xForTime(2), y});
    releaseAt({canvas->xForTime(2), y});
    EXPECT_EQ(editor->project().clips.size(), 2u);
    // The blade acts on the press alone and begins no drag.
    EXPECT_TRUE(canvas->drag.isNone());
}

}  // namespace
}  // namespace lumivane
