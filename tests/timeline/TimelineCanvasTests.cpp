#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

#include "assistant/MagicState.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"
#include "media/ThumbKey.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "support/Clips.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "timeline/CutCursor.h"
#include "timeline/PlayheadView.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// A pointer move without buttons (offscreen there is no real pointer to move).
void moveTo(QWidget& widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void wheel(QWidget& widget, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QPointF at = {200, 100}) {
    QWheelEvent event(at, widget.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

void pinch(QWidget& widget, double magnification, QPointF at = {200, 100}) {
    QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              widget.mapToGlobal(at), magnification, {});
    QApplication::sendEvent(&widget, &event);
}

// An editor holding V1: a clip at 1 to 3 s and one at 3 to 5 s, A1: sound at 0 to 4 s; and a canvas of
// 800 × 300 showing it at 100 points per second, shown offscreen.
struct CanvasTest : testsupport::EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;
    Project project;

    void SetUp() override {
        EditorTest::SetUp();
        testsupport::useTheme(AppTheme::dark);
        editor = makeEditor({"lumivane", "--selftest"});
        addClip(project, project.videoTracks[0].id, ClipKind::video, 1, 2);
        addClip(project, project.videoTracks[0].id, ClipKind::video, 3, 2);
        addClip(project, project.audioTracks[0].id, ClipKind::audio, 0, 4);
        editor->load(project, std::nullopt, false);
        editor->setSkimming(false);
    }

    void TearDown() override {
        canvas.reset();
        editor.reset();
    }

    void makeCanvas(QSize size = {800, 300}) {
        canvas = std::make_unique<TimelineCanvas>(*editor);
        canvas->resize(size);
        canvas->show();
        runFor(10);  // the view learns its size a turn later
        editor->setViewport(100, 0.0);
        pass();
    }

    // A pass now, so that the layout is the one of the current project and zoom.
    void pass() {
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas->drawPass(painter);
    }

    const Clip& clip(std::size_t i) const { return editor->project().clips[i]; }
    QRectF rectOf(std::size_t i) const { return *canvas->clipRect(clip(i)); }
};

TEST_F(CanvasTest, HoverSetsZoneAndCursorAndRedrawsOnlyWhenItChanges) {
    makeCanvas();
    const QRectF first = rectOf(0);
    moveTo(*canvas, first.center());
    ASSERT_TRUE(canvas->hover);
    EXPECT_EQ(canvas->hover->id, clip(0).id);
    EXPECT_EQ(canvas->hover->zone, ClipZone::body);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);

    const int requests = canvas->redrawRequests();
    moveTo(*canvas, first.center() + QPointF(30, 5));  // the same zone of the same clip
    EXPECT_EQ(canvas->redrawRequests(), requests);

    moveTo(*canvas, {first.left() + 2, first.center().y()});
    EXPECT_EQ(canvas->hover->zone, ClipZone::left);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);

    moveTo(*canvas, {first.center().x(), 10});  // the ruler
    EXPECT_FALSE(canvas->hover);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);

    // The gain line of the sound clip.
    const QRectF sound = rectOf(2);
    moveTo(*canvas, {sound.center().x(), sound.top() + sound.height() * 0.3});
    EXPECT_EQ(canvas->hover->zone, ClipZone::gain);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeVerCursor);

    // A locked track's clips are never hovered.
    editor->commit([&](Project& p) { p.audioTracks.edit(0).locked = true; });
    pass();
    moveTo(*canvas, {sound.center().x(), sound.top() + sound.height() * 0.3});
    EXPECT_FALSE(canvas->hover);
}

TEST_F(CanvasTest, TheBladeShowsWhereItWouldCut) {
    makeCanvas();
    editor->setTool(Tool::cut);
    editor->playhead = 1.5;
    const QRectF first = rectOf(0);
    // 4 points from the playhead: the cut snaps to it.
    moveTo(*canvas, {canvas->xForTime(1.5) + 4, first.center().y()});
    ASSERT_TRUE(canvas->cutHover);
    EXPECT_EQ(canvas->cutHover->id, clip(0).id);
    EXPECT_DOUBLE_EQ(canvas->cutHover->time, 1.5);
    EXPECT_EQ(canvas->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(canvas->hover);  // the blade never hovers
    EXPECT_FALSE(cutCursor().pixmap().isNull());
    EXPECT_EQ(cutCursor().hotSpot(), QPoint(12, 12));
    // Off the playhead, on a frame; within half a frame of the clip's start: no cut.
    moveTo(*canvas, {canvas->xForTime(2.3) + 0.4, first.center().y()});
    EXPECT_NEAR(canvas->cutHover->time, std::round(2.304 * 30) / 30, 1e-12);
    editor->playhead = 0;
    moveTo(*canvas, {canvas->xForTime(1.01), first.center().y()});
    EXPECT_FALSE(canvas->cutHover);
}

TEST_F(CanvasTest, SkimmingFollowsThePointerAndLeavingEndsIt) {
    editor->setSkimming(true);
    makeCanvas();
    moveTo(*canvas, {canvas->xForTime(2.5), 200});
    ASSERT_TRUE(editor->skimTime);
    EXPECT_NEAR(*editor->skimTime, 2.5, 1e-9);
    const int requests = canvas->redrawRequests();
    moveTo(*canvas, {canvas->xForTime(2.5) + 10, 200});  // every move redraws: the skim line follows
    EXPECT_NEAR(*editor->skimTime, 2.6, 1e-9);
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);

    testsupport::leave(*canvas);
    EXPECT_FALSE(editor->skimTime);
    EXPECT_FALSE(canvas->hover);
    EXPECT_GT(canvas->redrawRequests(), requests + 1);
    // Leaving with nothing to end asks for nothing.
    const int after = canvas->redrawRequests();
    testsupport::leave(*canvas);
    EXPECT_EQ(canvas->redrawRequests(), after);
}

TEST_F(CanvasTest, TheAgentShowsStageEndsTheHover) {
    makeCanvas();
    moveTo(*canvas, rectOf(0).center());
    ASSERT_TRUE(canvas->hover);
    MagicState::shared().setStage(QStringLiteral("Thinking"));
    runUntil([&] { return !canvas->hover; });
    EXPECT_FALSE(canvas->hover);
    moveTo(*canvas, {rectOf(0).left() + 1, rectOf(0).center().y()});
    EXPECT_FALSE(canvas->hover);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    MagicState::shared().setStage(std::nullopt);
}

TEST_F(CanvasTest, WheelPansAndZooms) {
    makeCanvas();
    editor->setViewport(100, 100.0);
    wheel(*canvas, {0, 120});  // one notch up: earlier times
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 88);
    wheel(*canvas, {0, -240});
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 112);
    wheel(*canvas, {-120, 60});  // a sideways wheel pans by its own delta; only the larger axis moves
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 124);

    const double y = editor->view().scrollY();
    wheel(*canvas, {}, {3, -10});  // a trackpad, mostly vertical: rows only
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 124);
    EXPECT_NE(editor->view().scrollY(), y);

    editor->playhead = 2;
    wheel(*canvas, {0, 120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(editor->view().pps(), 100 * std::exp(0.096), 1e-9);  // about 1.10
    const double before = editor->view().pps();
    wheel(*canvas, {120, 0}, {}, Qt::AltModifier);  // X11 turns Alt+wheel sideways
    EXPECT_NEAR(editor->view().pps(), before * std::exp(0.096), 1e-9);
    const double beforePinch = editor->view().pps();
    pinch(*canvas, 0.5);
    EXPECT_NEAR(editor->view().pps(), beforePinch * 1.5, 1e-9);
}

// A counting stand-in for the track headers beside the canvas.
class Headers : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

TEST_F(CanvasTest, WheelOverTheTrackHeadersScrollsTheTimelineAndGoesNoFurther) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* headers = new Headers;
    headers->setFixedWidth(176);
    auto* elsewhere = new Headers;
    elsewhere->setFixedWidth(100);
    row->addWidget(elsewhere);
    row->addWidget(headers);
    auto owned = std::make_unique<TimelineCanvas>(*editor);
    row->addWidget(owned.get());
    window.resize(1077, 300);
    window.show();
    runFor(10);
    editor->setViewport(100, 100.0);

    wheel(*headers, {0, 120}, {}, Qt::NoModifier, {50, 100});
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 88);
    // The agent show finds clips in window coordinates, from the project as it is now.
    const Clip& first = editor->project().clips[0];
    const auto inWindow = owned->clipRectInWindow(first);
    ASSERT_TRUE(inWindow);
    EXPECT_DOUBLE_EQ(inWindow->left(), 100 + 1 + 176 + 1 + owned->xForTime(first.start));
    const QRectF visible = owned->visibleRectInWindow();
    EXPECT_DOUBLE_EQ(visible.left(), 100 + 1 + 176 + 1);
    EXPECT_EQ(visible.size(), QSizeF(owned->size()));
    // In another project's layout: a track only that project has gets a row there, and none here.
    Project other = editor->project();
    const Track extra = Track::make(TrackKind::video);
    other.videoTracks.push_back(extra);
    Clip onExtra = first;
    onExtra.trackID = extra.id;
    const auto there = owned->clipRectInWindow(onExtra, other);
    ASSERT_TRUE(there);
    EXPECT_DOUBLE_EQ(there->left(), inWindow->left());
    EXPECT_LT(there->top(), inWindow->top());  // the new video track's row lies above V1's
    EXPECT_FALSE(owned->clipRectInWindow(onExtra));
    EXPECT_EQ(owned->clipRectInWindow(first, editor->project()), inWindow);
    EXPECT_EQ(headers->wheels, 0);
    pinch(*headers, 0.5, {50, 100});
    EXPECT_NEAR(editor->view().pps(), 150, 1e-9);
    // Further left the wheel is someone else's.
    wheel(*elsewhere, {0, 120}, {}, Qt::NoModifier, {50, 100});
    EXPECT_EQ(elsewhere->wheels, 1);
    owned.release()->deleteLater();  // the window owns it now
}

TEST_F(CanvasTest, EditActionsFollowTheSelectionAndTheClipboard) {
    makeCanvas();
    EXPECT_FALSE(canvas->canCopy());
    EXPECT_FALSE(canvas->canCut());
    EXPECT_FALSE(canvas->canPaste());
    EXPECT_TRUE(canvas->canSelectAll());
    editor->select({clip(0).id});
    EXPECT_TRUE(canvas->canCopy());
    EXPECT_TRUE(canvas->canCut());
    canvas->copy();
    EXPECT_TRUE(canvas->canPaste());

    // Cut: copied, then gone without closing the gap, one undo step.
    const Uuid second = clip(1).id;
    const std::size_t steps = editor->history().undoStack().size();
    canvas->cut();
    EXPECT_EQ(editor->project().clips.size(), 2u);
    EXPECT_DOUBLE_EQ(lumivane::clip(editor->project(), second)->start, 3);
    EXPECT_EQ(editor->history().undoStack().size(), steps + 1);
    EXPECT_EQ(editor->clipboard.size(), 1u);
    canvas->selectAll();
    EXPECT_EQ(editor->selection().size(), 2u);
    canvas->deleteSelection();
    EXPECT_TRUE(editor->project().clips.empty());
    editor->playhead = 10;
    canvas->paste();
    ASSERT_EQ(editor->project().clips.size(), 1u);
    EXPECT_DOUBLE_EQ(clip(0).start, 10);
}

TEST_F(CanvasTest, ScrubbingSnapsAndTicksOncePerNewTarget) {
    makeCanvas();
    const int start = canvas->alignmentTicks();
    canvas->scrubStep(canvas->xForTime(2.96));  // 4 points before the clip edge at 3 s
    EXPECT_DOUBLE_EQ(editor->playhead, 3);
    EXPECT_EQ(canvas->lastScrubSnap, 3.0);
    EXPECT_EQ(canvas->scrubReadout, 3.0);
    EXPECT_EQ(canvas->alignmentTicks() - start, 1);
    canvas->scrubStep(canvas->xForTime(3.03));  // still within reach of the same target
    EXPECT_EQ(canvas->alignmentTicks() - start, 1);
    canvas->scrubStep(canvas->xForTime(3.5));  // away
    EXPECT_FALSE(canvas->lastScrubSnap);
    EXPECT_DOUBLE_EQ(editor->playhead, 3.5);
    canvas->scrubStep(canvas->xForTime(2.97));  // and back
    EXPECT_EQ(canvas->alignmentTicks() - start, 2);
    // Left of the start: 0, still snapped to the project's start.
    canvas->scrubStep(canvas->xForTime(-1));
    EXPECT_DOUBLE_EQ(editor->playhead, 0);
    EXPECT_EQ(canvas->lastScrubSnap, 0.0);
    // Without snapping the time lands on a frame.
    editor->setSnapping(false);
    canvas->scrubStep(canvas->xForTime(2.98));
    EXPECT_FALSE(canvas->lastScrubSnap);
    EXPECT_NEAR(editor->playhead, std::round(2.98 * 30) / 30, 1e-12);
    EXPECT_FALSE(editor->lastScrubSound);  // audio scrubbing is off
    editor->setAudioScrub(true);
    canvas->scrubStep(canvas->xForTime(1.5));
    ASSERT_TRUE(editor->lastScrubSound);
    EXPECT_DOUBLE_EQ(editor->lastScrubSound->first, editor->playhead);
    EXPECT_DOUBLE_EQ(editor->lastScrubSound->second, hostSeconds);
}

TEST_F(CanvasTest, CtrlTurnsSnappingAround) {
    makeCanvas();
    EXPECT_TRUE(canvas->snappingActive());
    EXPECT_TRUE(canvas->snap({2.96}, {3.0}, 6));
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    EXPECT_FALSE(canvas->snap({2.96}, {3.0}, 6));
    editor->setSnapping(false);
    EXPECT_TRUE(canvas->snap({2.96}, {3.0}, 6));
    QTest::keyRelease(canvas.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(canvas->snap({2.96}, {3.0}, 6));
}

TEST_F(CanvasTest, ThePlayheadSitsOnHalfPointsAndPagesWhilePlaying) {
    makeCanvas();
    PlayheadView& view = canvas->playheadView();
    EXPECT_EQ(view.height(), 300);
    editor->playhead = 1.003;  // x 100.3
    canvas->updatePlayhead();
    EXPECT_DOUBLE_EQ(view.originX(), 92.5);
    EXPECT_EQ(view.pos(), QPoint(92, 0));
    editor->playhead = 1.002;  // x 100.2
    canvas->updatePlayhead();
    EXPECT_DOUBLE_EQ(view.originX(), 92);
    EXPECT_TRUE(view.isVisible());

    editor->playhead = 8.16;  // x 816: over the edge but within 16 points
    canvas->updatePlayhead();
    EXPECT_TRUE(view.isVisible());
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 0);  // not playing: no paging
    editor->playhead = 8.17;
    canvas->updatePlayhead();
    EXPECT_FALSE(view.isVisible());

    editor->setIsPlaying(true);  // as the playing tick would leave it
    editor->playhead = 9;
    canvas->updatePlayhead();
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 900 - 48);
    EXPECT_DOUBLE_EQ(view.originX(), 40);
    EXPECT_TRUE(view.isVisible());
    editor->setIsPlaying(false);

    // With the time shown, each new time redraws the ruler once.
    editor->setShowPlayheadTime(true);
    canvas->updatePlayhead();
    const int requests = canvas->redrawRequests();
    canvas->updatePlayhead();
    EXPECT_EQ(canvas->redrawRequests(), requests);
    editor->playhead = 9.5;
    canvas->updatePlayhead();
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
    EXPECT_EQ(canvas->lastShownTime, 9.5);
}

// The canvas as a person sees it: a pass with the playhead view over it.
QImage withPlayhead(TimelineCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    canvas.drawPass(painter);
    PlayheadView& playhead = canvas.playheadView();
    playhead.render(&painter, playhead.pos(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(CanvasTest, ThePlayheadAtTheStartLeavesTheFirstRulerLabelClear) {
    makeCanvas();
    editor->playhead = 0;
    canvas->updatePlayhead();
    const QImage image = withPlayhead(*canvas);
    EXPECT_FALSE(testsupport::saveScreen(image.copy(0, 0, 240, 60).scaled(960, 240), "timeline-ruler-start").empty());
    // In the label band above the ticks: where the head ends and where the label's ink begins.
    int headRight = -1;
    int labelLeft = image.width();
    const QColor panel = Palette::panelColor();
    for (int y = 5; y < 17; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool grey = std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12;
            if (c.red() - c.green() > 30) headRight = std::max(headRight, x);  // the head, edges included
            else if (grey && std::abs(c.lightness() - panel.lightness()) > 24) labelLeft = std::min(labelLeft, x);
        }
    ASSERT_GE(headRight, 4) << "the head shows";
    ASSERT_LT(labelLeft, 60) << "the label shows";
    EXPECT_GE(labelLeft - headRight, 2);
}

TEST_F(CanvasTest, AClipsLabelStartsBeyondTheTransitionThatReachesOverItsStart) {
    Project p;
    p.fps = 25;
    const Uuid v1 = p.videoTracks[0].id;
    addClip(p, v1, ClipKind::text, 0, 4).text.string = "Alpha";
    Clip& second = addClip(p, v1, ClipKind::text, 4, 4);
    second.text.string = "Bravo";
    second.transitionIn = Transition{TransitionKind::dipToBlack, 1};  // 3.5 to 4.5: over both clips
    editor->load(p, std::nullopt, false);
    makeCanvas();
    const QImage image = withPlayhead(*canvas);
    const QRectF body = *canvas->clipRect(editor->project().clips[1]);
    const double boxRight = canvas->xForTime(4.5);
    EXPECT_FALSE(testsupport::saveScreen(image.copy(QRectF(body.left() - 150, body.top() - 4, 300, body.height() + 8).toRect())
                                             .scaled(1200, int(body.height() + 8) * 4),
                                         "timeline-dip-and-label")
                     .empty());
    // The label's white ink lies only right of the hatched box, and there is some.
    int inkInBox = 0;
    int inkBeyond = 0;
    for (int y = int(body.top() + 3); y < int(body.top() + 16); ++y)
        for (int x = int(body.left()); x < int(body.left() + 160); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 215 || c.green() < 215 || c.blue() < 215) continue;
            ++(x <= boxRight ? inkInBox : inkBeyond);
        }
    EXPECT_EQ(inkInBox, 0);
    EXPECT_GT(inkBeyond, 10);
}

TEST_F(CanvasTest, APlayheadMoveRepaintsTwoStripsWithoutAPass) {
    makeCanvas();
    editor->playhead = 2;
    canvas->updatePlayhead();
    // Every paint asked for so far has come (on a loaded machine they come late).
    ASSERT_TRUE(runUntil([&] { return !canvas->passPending(); }));
    runFor(30);
    ASSERT_TRUE(runUntil([&] { return !canvas->passPending(); }));
    canvas->takePaintedRegion();
    const int passes = canvas->passes();
    const QRect before = canvas->playheadView().geometry();
    editor->playhead = 3;
    canvas->updatePlayhead();
    const QRect after = canvas->playheadView().geometry();
    // The canvas painted only under the strip the playhead left and the one it went to, from its
    // kept image.
    QRegion painted;
    ASSERT_TRUE(runUntil([&] {
        painted += canvas->takePaintedRegion();
        return (QRegion(before).united(after) - painted).isEmpty();
    }));
    runFor(30);
    painted += canvas->takePaintedRegion();
    EXPECT_TRUE((painted - QRegion(before) - QRegion(after)).isEmpty()) << painted.boundingRect().x() << " "
                                                                        << painted.boundingRect().width();
    EXPECT_EQ(canvas->passes(), passes);
}

TEST_F(CanvasTest, TheViewSizeComesATurnLaterAndTheRowsAreFittedOnce) {
    editor->view().needsInitialCentering = true;
    canvas = std::make_unique<TimelineCanvas>(*editor);
    canvas->resize(700, 0);
    canvas->show();
    EXPECT_NE(editor->view().viewWidth(), 700);  // not at once
    runFor(10);
    EXPECT_EQ(editor->view().viewWidth(), 700);
    EXPECT_TRUE(editor->view().needsInitialCentering);  // not at height 0
    canvas->resize(700, 200);
    runFor(10);
    EXPECT_EQ(editor->view().viewHeight(), 200);
    EXPECT_FALSE(editor->view().needsInitialCentering);
    editor->setViewport(std::nullopt, std::nullopt, std::nullopt, 44);
    canvas->resize(700, 260);
    runFor(10);
    EXPECT_EQ(editor->view().rowHeight(), 44);  // no second fit
}

TEST_F(CanvasTest, OnlyTheLiveCanvasKeepsItsHandlers) {
    auto first = std::make_unique<TimelineCanvas>(*editor);
    auto second = std::make_unique<TimelineCanvas>(*editor);
    auto third = std::make_unique<TimelineCanvas>(*editor);
    EXPECT_EQ(TimelineCanvas::shared(), third.get());
    const std::size_t handlers = editor->tickHandlerCount();
    first.reset();
    second.reset();
    EXPECT_EQ(editor->tickHandlerCount(), handlers - 2);
    EXPECT_EQ(TimelineCanvas::shared(), third.get());
    const int updates = third->playheadUpdates();
    editor->tick();
    EXPECT_EQ(third->playheadUpdates(), updates + 1);
    // The newest canvas's visual-update handler survives the older ones going, and goes with it.
    ASSERT_TRUE(editor->media().onVisualUpdate);
    const int requests = third->redrawRequests();
    editor->media().onVisualUpdate();
    EXPECT_EQ(third->redrawRequests(), requests + 1);
    third.reset();
    EXPECT_FALSE(editor->media().onVisualUpdate);
    EXPECT_EQ(TimelineCanvas::shared(), nullptr);
}

TEST_F(CanvasTest, EveryPublishedChangeAsksForAPass) {
    makeCanvas();
    int requests = canvas->redrawRequests();
    editor->setShowExport(true);  // nothing the timeline shows
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
    requests = canvas->redrawRequests();
    editor->view().setRowHeight(50);
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
    requests = canvas->redrawRequests();
    emit ThemeStore::shared().redrawNeeded();
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
}

TEST_F(CanvasTest, MagicMarksRedrawOnlyWhenTheyChange) {
    makeCanvas();
    MagicMarks marks;
    marks.selected = {clip(0).id};
    marks.snaps = {{1, clip(0).id}, {2, clip(1).id}};
    int requests = canvas->redrawRequests();
    canvas->setMagicMarks(marks);
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
    canvas->setMagicMarks(marks);
    EXPECT_EQ(canvas->redrawRequests(), requests + 1);
    std::swap(marks.snaps[0], marks.snaps[1]);  // the same lines in another order
    canvas->setMagicMarks(marks);
    EXPECT_EQ(canvas->redrawRequests(), requests + 2);
    EXPECT_EQ(canvas->magicZone(clip(0)), std::nullopt);
    marks.gain = {clip(0).id};
    marks.left = {clip(0).id};
    canvas->setMagicMarks(marks);
    EXPECT_EQ(canvas->magicZone(clip(0)), ClipZone::left);
}

TEST_F(CanvasTest, TheTimelineTakesFocusFromATextFieldAfterAWhile) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit;
    row->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    auto* timeline = new TimelineCanvas(*editor);
    row->addWidget(timeline);
    timeline->show();
    runFor(100);
    EXPECT_TRUE(field->hasFocus());  // the first claim leaves a text field alone
    EXPECT_TRUE(runUntil([&] { return timeline->hasFocus(); }, 60000));
}

TEST_F(CanvasTest, DraggedCaptionBlocksAreMadeOncePerDragStep) {
    int made = 0;
    editor->captionBlockMaker = [&](const Project& project, MediaStore&) {
        ++made;
        const Clip& c = project.clips[0];
        return std::vector<CaptionBlock>{{c.id, Uuid(), c.start, c.start + 1, {{c.start, c.start + 0.5, "Hello", 0, {}}}}};
    };
    editor->commit([](Project& p) {
        p.captions = CaptionTrack{};
        p.clips.edit(0).captioned = true;
    });
    makeCanvas();
    const int before = made;
    Clip moved = clip(0);
    moved.start = 2.5;
    canvas->overrides = {{moved.id, moved}};
    ASSERT_EQ(canvas->displayedCaptionBlocks().size(), 1u);
    EXPECT_DOUBLE_EQ(canvas->displayedCaptionBlocks()[0].start, 2.5);  // the dragged place
    pass();
    pass();
    EXPECT_EQ(made, before + 1);  // once for the step, not per paint
    moved.start = 3;
    canvas->overrides = {{moved.id, moved}};
    EXPECT_DOUBLE_EQ(canvas->displayedCaptionBlocks()[0].start, 3);
    EXPECT_EQ(made, before + 2);
    canvas->overrides.clear();
    EXPECT_DOUBLE_EQ(canvas->displayedCaptionBlocks()[0].start, 1);  // the editor's own again
}

TEST_F(CanvasTest, ARampedClipShowsACachedNeighbourWhileItsFrameIsMissing) {
    makeCanvas();
    MediaAsset media = testsupport::assetAt("/media/ramp.mov");
    QImage neighbour(16, 9, QImage::Format_RGB32);
    neighbour.fill(Qt::green);
    editor->media().thumbs[*ThumbKey::at(media.id, 1.5)] = neighbour;  // the grid point after 1.0
    Clip ramped = clip(0);
    ramped.ramp = SpeedRamp{0, 0.5, 1, 1.5, 0.5, 1};
    const auto shown = canvas->rampThumbnail(0.5, ramped, media, 1.1);  // nearest grid point: 1.0
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->cacheKey(), neighbour.cacheKey());
    EXPECT_FALSE(canvas->rampThumbnail(0.5, ramped, media, 3.0));  // nothing near
    EXPECT_TRUE(editor->media().pendingThumbs.empty());  // no file: nothing was asked for
}

TEST(DroppedFilesTest, OnlyLocalFilesInTheirOrder) {
    QMimeData data;
    EXPECT_TRUE(TimelineCanvas::droppedFileURLs(&data).empty());
    data.setUrls({QUrl::fromLocalFile("/media/a.mov"), QUrl("https://example.com/b.mov"),
                  QUrl::fromLocalFile("/media/c.wav")});
    data.setText("lumivane:text");
    EXPECT_EQ(TimelineCanvas::droppedFileURLs(&data), (std::vector<std::string>{"/media/a.mov", "/media/c.wav"}));
    QMimeData library;
    library.setText("lumivane:solid");
    EXPECT_TRUE(TimelineCanvas::droppedFileURLs(&library).empty());
}

}  // namespace
}  // namespace lumivane
