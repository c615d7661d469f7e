// The thinking overlay on an offscreen editor window: its life, stages, dim, hint, lock, targets,
// scans, ghosts and dot field, on a manual clock with a seeded random source.
#include "ThinkingFixture.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>

#include "support/TestScreens.h"

namespace lumivane::testsupport {
namespace {

using Stage = MagicThinking::Stage;

// Adds the shared library and timeline to the fixture. The tests move time by hand, with frames or
// clock.advance, so an expected value follows from the seconds stepped since beginOverlay.
struct ThinkingTest : ThinkingFixture {
    // Three videos in the library, the first two on V1 (0–4 s and 4–8 s).
    void openWithMedia(bool show = true) {
        // Tests pick these by index, so the order matters. The third asset gets no clip, which
        // lets a test aim a focus at something that exists only as a library tile.
        for (const char* name : {"Beach", "Dunes", "Harbour"}) asset(name, MediaKind::video, 6);
        project.clips.push_back(clipOn(project.videoTracks[0].id, 0, 4, project.assets[0].id));
        project.clips.push_back(clipOn(project.videoTracks[0].id, 4, 4, project.assets[1].id));
        open({"lumivane"}, show);
        // At 60 points per second a 4 s clip is 240 points wide. Tests that need clips cut off or
        // resized set another zoom afterwards.
        editor->setViewport(60.0, 0.0);
    }
    // The anchor lookup is dereferenced unchecked, so call this only for a tile that is on screen
    // with a known frame.
    QRectF tileRect(std::size_t i) const { return QRectF(*MagicAnchors::frame(itemKeyOf(project.assets[i].id))); }
};

TEST_F(ThinkingTest, BeginMakesNoOverlayWhereNoneMayBeAndTheOldOneGoesAllTheSame) {
    openWithMedia();
    // Held through QPointer because the next begin deletes this overlay, and the test has to see
    // the pointer turn null.
    QPointer<MagicThinking> first = beginOverlay();
    ASSERT_TRUE(first);
    EXPECT_EQ(MagicThinking::current(), first.data());
    EXPECT_EQ(MagicState::shared().stage(), QStringLiteral("Looking"));
    EXPECT_TRUE(first->monitoring());
    // The library items on screen are its first targets, in asset order.
    ASSERT_EQ(first->targets.size(), 3u);
    EXPECT_EQ(first->targets[0], tileRect(0));

    // A second begin replaces it at once.
    QPointer<MagicThinking> second = beginOverlay();
    // The old overlay is deleted through a posted event, which does not run by itself while the
    // test body holds the thread. Sending the deferred deletes here makes the deletion observable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(second);

    // "Show Magic at work" off: none, and the current one is gone.
    prefs->set("magicShowWork", false);
    // A refused begin still has the side effect of removing the running overlay, so a null result
    // does not mean that nothing changed.
    EXPECT_EQ(beginOverlay(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_FALSE(MagicState::shared().stage());
    prefs->set("magicShowWork", true);

    // A hidden window: none.
    window->hide();
    EXPECT_EQ(beginOverlay(), nullptr);
    window->show();
    // No canvas of this editor: none.
    auto other = makeEditor();
    EXPECT_EQ(MagicThinking::begin(*other, QStringLiteral("Local"), Qt::white, clock.clock()), nullptr);
}

TEST_F(ThinkingTest, StagesMoveOnlyForwardAndAQuietSpellStartsThinking) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    // With nullopt both timeline clips become targets, which gives the two in the sum below.
    overlay->markAnalyzing(std::nullopt);
    EXPECT_EQ(overlay->stage, Stage::analyzing);
    EXPECT_EQ(MagicState::shared().stage(), QStringLiteral("Analyzing"));
    // Clips, library items and the viewer are the targets now.
    ASSERT_EQ(overlay->targets.size(), 2u + 3u + 1u);
    EXPECT_EQ(overlay->targets.back(), QRectF(300, 80, 560, 360));
    // Asking for an earlier stage is ignored rather than treated as an error, so late callers
    // cannot pull the overlay back.
    overlay->advanceStage(Stage::looking);
    EXPECT_EQ(overlay->stage, Stage::analyzing);

    // 2.5 s without an outside event: thinking, and the field rises to about half in 0.6 s.
    frames(overlay, 2.5);
    EXPECT_EQ(overlay->stage, Stage::analyzing);
    frames(overlay, 1.0 / 30);
    ASSERT_EQ(overlay->stage, Stage::thinking);
    EXPECT_EQ(MagicState::shared().stage(), QStringLiteral("Thinking"));
    frames(overlay, 0.6);
    EXPECT_NEAR(overlay->fieldAlpha, 0.5, 0.05);
    EXPECT_GT(overlay->fieldDraws, 0);
    EXPECT_EQ(overlay->fieldFrame, QRectF(300, 80, 560, 360));

    // Marking analysis again changes neither the stage nor the targets.
    const auto targets = overlay->targets;
    // An empty set is a different argument from the earlier nullopt, so the call is not just a
    // repeat. It must still be ignored once the stage has passed analyzing.
    overlay->markAnalyzing(std::set<Uuid>{});
    EXPECT_EQ(overlay->stage, Stage::thinking);
    EXPECT_EQ(overlay->targets, targets);
}

TEST_F(ThinkingTest, TheDimLeavesTheMagicButtonClearAndTheHintFadesIn) {
    openWithMedia();
    // The baseline has to be grabbed before the overlay exists, since both later comparisons are
    // against the undimmed window.
    const QImage before = window->grab().toImage();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    // Half a second is enough for the dim to be complete but is still short of the 0.6 s at which
    // the hint starts.
    frames(overlay, 0.5);
    EXPECT_DOUBLE_EQ(overlay->dimOpacity, 1);
    EXPECT_DOUBLE_EQ(overlay->hintOpacity, 0);
    const QImage after = window->grab().toImage();
    // These are window positions used directly as image pixels, which match only at a device pixel
    // ratio of 1. The first lies over the Magic button, the second well away from it.
    const QPoint inHole(1322, 25), outside(1150, 300);
    EXPECT_EQ(after.pixelColor(inHole), before.pixelColor(inHole));
    const QColor was = before.pixelColor(outside), now = after.pixelColor(outside);
    // A full dim keeps 55 percent of each channel, so 0.80 becomes 0.44. The tolerance of 0.01
    // leaves room for 8-bit rounding, where one step is about 0.004.
    EXPECT_NEAR(now.redF(), was.redF() * 0.55, 0.01);
    EXPECT_NEAR(now.greenF(), was.greenF() * 0.55, 0.01);
    EXPECT_NEAR(now.blueF(), was.blueF() * 0.55, 0.01);
    // The hint comes in between 0.6 s and 1 s.
    frames(overlay, 0.3);
    // The overlay is now 0.8 s old, halfway from 0.6 s to 1 s, hence 0.5. The next 0.25 s takes it
    // to 1.05 s, past the end of the fade.
    EXPECT_NEAR(overlay->hintOpacity, 0.5, 0.05);
    frames(overlay, 0.25);
    EXPECT_DOUBLE_EQ(overlay->hintOpacity, 1);
}

TEST_F(ThinkingTest, TheLockSwallowsAndNudgesLetsSpaceByAndEscapeStops) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    frames(overlay, 0.3);
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(viewer->presses, 0);
    // A swallowed click leaves its overlay time in nudged, and the hint's pop is timed from there.
    EXPECT_NEAR(overlay->nudged, overlay->overlayTime(), 1e-9);
    frames(overlay, 0.2);
    EXPECT_GT(overlay->hintScale, 1.03);
    EXPECT_GT(overlay->hintOpacity, 0.4);  // before its own fade-in, the pop shows it

    viewer->setFocus();
    // Only the plain Space gets through. With Shift held it is swallowed like other input, so the
    // key count stays at 1.
    QTest::keyClick(viewer, Qt::Key_Space);
    EXPECT_EQ(viewer->keys, 1);
    QTest::keyClick(viewer, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(viewer->keys, 1);

    // The generation is a counter shared by the whole process, so the test compares it with its
    // value just before Escape and not with a fixed number.
    const int generation = MagicShow::runGeneration();
    // Set by hand so that the check after Escape shows the flag being cleared, not merely never
    // having been set.
    MagicState::shared().setBusy(true);
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_EQ(MagicShow::runGeneration(), generation + 1);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_TRUE(overlay->fading());
    // Escape gives input back at once, while the overlay is still fading. Leaving with a
    // completion behaves differently and holds the lock to the end.
    EXPECT_FALSE(overlay->monitoring());
    // It stays current while it fades, and goes after 0.6 s.
    QPointer<MagicThinking> held = overlay;
    frames(overlay, 0.7);
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_FALSE(MagicState::shared().stage());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(viewer->presses, 1);
}

TEST_F(ThinkingTest, AFocusAimsAtAClipMostlyOnScreenElseAtItsTile) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    overlay->markAnalyzing(std::nullopt);
    // At 300 points per second each clip is 1200 points wide, so the first fits on the canvas and
    // the second is mostly cut off at the right.
    editor->setViewport(300.0, 0.0);
    // The first clip is on the canvas in full.
    overlay->focus(project.assets[0].id);
    // Before the thinking stage a focus only joins the queue, and a later step turns it into a
    // scan. No step runs in this test, so the queue keeps its entries.
    ASSERT_EQ(overlay->focusQueue.size(), 1u);
    const Clip& first = editor->project().clips[0];
    EXPECT_EQ(overlay->focusQueue[0], *canvas->clipRectInWindow(first, editor->project()));
    // Most of the second clip runs past the canvas's right edge: its tile.
    const QRectF second = *canvas->clipRectInWindow(editor->project().clips[1], editor->project());
    const QRectF seen = second & canvas->visibleRectInWindow();
    // Checks the premise, not the overlay: less than 0.6 of the second clip's area may be visible.
    // If a layout change showed more of it, the tile expectation below would no longer apply.
    ASSERT_LT(seen.width() * seen.height(), 0.6 * second.width() * second.height());
    overlay->focus(project.assets[1].id);
    ASSERT_EQ(overlay->focusQueue.size(), 2u);
    EXPECT_EQ(overlay->focusQueue[1], tileRect(1));
    // An asset with neither on screen: nothing.
    tiles[2]->hide();
    overlay->focus(project.assets[2].id);
    EXPECT_EQ(overlay->focusQueue.size(), 2u);
    // In the thinking stage a focus scans at once.
    overlay->advanceStage(Stage::thinking);
    overlay->focus(project.assets[1].id);
    // No frame has been stepped, so this scan was started by the focus call itself and did not
    // wait for the usual spacing.
    ASSERT_EQ(overlay->scans.size(), 1u);
    EXPECT_EQ(overlay->scans[0].rect, tileRect(1));
}

TEST_F(ThinkingTest, ScansAreAdmittedByTheirTargetsCountAndSpacedInTime) {
    openWithMedia();
    struct Case {
        int targets;
        std::size_t mostAtOnce;
    };
    // Each case pairs a number of targets with the most scans that may be sweeping together.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{10, 6}}) {
        SCOPED_TRACE(c.targets);
        MagicThinking* overlay = beginOverlay();
        ASSERT_TRUE(overlay);
        overlay->markAnalyzing(std::nullopt);
        // Replaces the targets that markAnalyzing gathered. The new ones are 80 wide and 90 apart,
        // so each rectangle is distinct and can stand for its target when picks are compared.
        overlay->targets.clear();
        for (int i = 0; i < c.targets; ++i) overlay->targets.push_back(QRectF(20 + 90 * i, 700, 80, 40));
        std::size_t most = 0;
        std::vector<double> starts;
        std::vector<QRectF> picks;
        // Six seconds at 60 frames a second.
        for (int f = 0; f < 60 * 6; ++f) {
            clock.advance(1.0 / 60);
            overlay->lastEvent = clock.now();  // no quiet spell: it stays analyzing
            const std::size_t before = overlay->scans.size();
            const double lastBefore = overlay->lastScan;
            overlay->step();
            // A changed lastScan marks a new scan. Comparing list sizes could miss one that was
            // added in the same step that removed another.
            if (overlay->lastScan != lastBefore) {
                starts.push_back(overlay->lastScan);
                picks.push_back(overlay->scans.back().rect);
                static_cast<void>(before);
            }
            const double t = overlay->overlayTime();
            // Counts only scans still in their sweep, because the limit applies to those and the
            // list can also hold scans whose sweep is over.
            most = std::max<std::size_t>(most, static_cast<std::size_t>(std::count_if(
                                                   overlay->scans.begin(), overlay->scans.end(),
                                                   [&](const MagicThinking::Scan& s) { return s.start + s.sweep > t; })));
        }
        EXPECT_LE(most, c.mostAtOnce);
        // Small cases must reach their limit as well as respect it. With ten targets, reaching
        // five of the permitted six is enough, since scan starts are spread out in time.
        if (c.targets <= 3) { EXPECT_EQ(most, c.mostAtOnce); }
        if (c.targets == 10) { EXPECT_GE(most, 5u); }
        if (!starts.empty()) { EXPECT_GT(starts.front(), 0.25); }
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i] - starts[i - 1], 0.18);
        // With three targets the last two picks are remembered and avoided, so after A and B only
        // C is left.
        if (c.targets == 3) {
            EXPECT_EQ(overlay->recent.size(), 2u);
            for (std::size_t i = 2; i < picks.size(); ++i) {
                EXPECT_NE(picks[i], picks[i - 1]);
                EXPECT_NE(picks[i], picks[i - 2]);
            }
        }
        // Without this, a case in which no scan ever started would pass the spacing checks, whose
        // loops would have nothing to compare.
        if (c.targets > 0) { EXPECT_FALSE(starts.empty()); }
    }
}

TEST_F(ThinkingTest, AQueuedFocusIsScannedFirst) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    overlay->focus(project.assets[2].id);
    // Scans start later than 0.25 s, so 0.3 s leaves time for the first one, and it must come from
    // the queue rather than from a random pick.
    frames(overlay, 0.3);
    ASSERT_FALSE(overlay->scans.empty());
    EXPECT_EQ(overlay->scans.front().rect, tileRect(2));
    EXPECT_TRUE(overlay->focusQueue.empty());
}

TEST_F(ThinkingTest, GhostsKeyTheirClipsKeepTheirPaceAndShareALinkedPairsBirth) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    Clip odd = clipOn(project.videoTracks[0].id, 1.239, 2.5);
    // Start and duration are keyed in whole hundredths of a second, cut off and not rounded: 1.239
    // gives 123, and 2.5 gives 250.
    EXPECT_TRUE(MagicThinking::ghostKey(odd).ends_with("|123|250"));
    // The key opens with the track's id in upper case, 36 characters long, so the case must be
    // kept for keys to match.
    EXPECT_EQ(MagicThinking::ghostKey(odd).substr(0, 36), QString::fromStdString(odd.trackID.string()).toUpper().toStdString());
    // With no ghost yet, the wait is the full drawing time of 0.7 s.
    EXPECT_DOUBLE_EQ(overlay->ghostWait(), 0.7);

    Project final = editor->project();
    const Uuid link = Uuid::random();
    Clip picture = clipOn(project.videoTracks[0].id, 8, 3);
    picture.linkID = link;
    Clip sound = clipOn(project.audioTracks[0].id, ClipKind::audio, 8, 3);
    sound.linkID = link;
    final.clips.push_back(sound);  // listed first, ghosted after the pictures
    final.clips.push_back(picture);
    final.clips.push_back(clipOn(project.videoTracks[0].id, 11, 0.02));  // about a point wide: none
    final.clips.push_back(clipOn(project.videoTracks[0].id, 12, 3));
    // Moves the overlay to 0.2 s, past the earliest permitted birth of 0.12 s, so the first ghost
    // is born at the current time.
    frames(overlay, 0.2);
    overlay->showGhosts(final);
    // Showing ghosts moves the stage on by itself, here straight from looking to thinking without
    // passing through analyzing.
    EXPECT_EQ(overlay->stage, Stage::thinking);
    // The two clips already on the timeline get none: only what the plan adds.
    ASSERT_EQ(overlay->ghosts.size(), 3u);
    EXPECT_EQ(overlay->ghosts[0].clip.id, picture.id);
    EXPECT_NEAR(overlay->ghosts[0].born, 0.2, 1e-9);
    // Births are staggered by 0.12 s, so the first two fall at 0.2 s and 0.32 s.
    EXPECT_NEAR(overlay->ghosts[1].born - overlay->ghosts[0].born, 0.12, 1e-9);
    EXPECT_EQ(overlay->ghosts[2].clip.id, sound.id);
    // The sound is third in the list but takes its linked picture's birth of 0.2 s instead of the
    // next staggered slot, so both halves of the pair draw together.
    EXPECT_DOUBLE_EQ(overlay->ghosts[2].born, overlay->ghosts[0].born);
    // The same project again adds none.
    overlay->showGhosts(final);
    EXPECT_EQ(overlay->ghosts.size(), 3u);
    // The newest was born at 0.32 s: 0.7 s to draw from then.
    EXPECT_NEAR(overlay->ghostWait(), 0.32 + 0.7 - 0.2, 1e-9);
    frames(overlay, 2);
    EXPECT_DOUBLE_EQ(overlay->ghostWait(), 0);
    // Laid out once each: the outline is rebuilt only on a new size.
    for (const auto& g : overlay->ghosts) {
        EXPECT_EQ(g.rebuilds, 1);
        EXPECT_DOUBLE_EQ(g.progress, 1);
        EXPECT_DOUBLE_EQ(g.fillOpacity, 1);
    }
    // The new zoom widens a 3 s ghost from 180 to 270 points, so the next frame has to rebuild its
    // outline exactly once.
    editor->setViewport(90.0, 0.0);
    frames(overlay, 1.0 / 60);
    EXPECT_EQ(overlay->ghosts[0].rebuilds, 2);
}

// A plan that moves and trims the clips of the edit and adds one: only the added clip is outlined, at its
// place in the planned project.
TEST_F(ThinkingTest, GhostsOutlineOnlyTheClipsThePlanAdds) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    Project final = editor->project();
    // Moving the clips changes their ghost keys, and trimming changes one further. A clip of the
    // edit must therefore be recognised by something other than a key built from its new place.
    final.clips.editEach([](Clip& c) { c.start += 6; });
    final.clips.edit(1).duration = 2;
    // In the planned project 0 to 5 s is free, because the other clips have moved to 6 s and
    // later. In the current edit the same span is occupied.
    const Clip added = clipOn(project.videoTracks[0].id, 0, 5, project.assets[2].id);
    final.clips.push_back(added);
    overlay->showGhosts(final);
    frames(overlay, 1);
    ASSERT_EQ(overlay->ghosts.size(), 1u);
    const MagicThinking::Ghost& ghost = overlay->ghosts[0];
    EXPECT_EQ(ghost.clip.id, added.id);
    // The layout is built from the planned project, as the added clip is not in the editor's own.
    const auto place = canvas->clipRectInWindow(added, TimelineLayout(final, editor->view().rowHeight()));
    ASSERT_TRUE(place);
    // The outline sits inside the clip's rectangle, 1 point in at the sides and 3 at the top and
    // bottom.
    EXPECT_EQ(ghost.frame, place->adjusted(1, 3, -1, -3));
    EXPECT_DOUBLE_EQ(ghost.strokeOpacity, 1);
    EXPECT_FALSE(saveScreen(*window, "thinking-ghost-of-an-added-clip", 1).empty());
}

TEST_F(ThinkingTest, TheFirstGhostIsBornNoEarlierThanAnEighthOfASecondAndWaitsFollowIt) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    Project final = editor->project();
    while (!final.clips.empty()) final.clips.erase(0);
    final.clips.push_back(clipOn(project.videoTracks[0].id, 8, 3));
    overlay->showGhosts(final);
    ASSERT_EQ(overlay->ghosts.size(), 1u);
    // No time has passed, so the birth would be 0 without the lower bound of 0.12 s.
    EXPECT_DOUBLE_EQ(overlay->ghosts[0].born, 0.12);
    // Born at 0.2 s: at 0.5 s the wait is 0.4 s, at 1.2 s none.
    overlay->ghosts[0].born = 0.2;
    // Only the clock moves and no step runs, so ghostWait must work from the present time and not
    // from the last frame. The sums are 0.2 + 0.7 - 0.5 = 0.4, then a negative result held at 0.
    clock.advance(0.5);
    EXPECT_NEAR(overlay->ghostWait(), 0.4, 1e-9);
    clock.advance(0.7);
    EXPECT_DOUBLE_EQ(overlay->ghostWait(), 0);
}

TEST_F(ThinkingTest, AfterHandOverClipLessGhostsStayUntilTheShowEndsThenFade) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    Project final = editor->project();
    while (!final.clips.empty()) final.clips.erase(0);
    final.clips.push_back(clipOn(project.videoTracks[0].id, 20, 3));  // never appears
    overlay->showGhosts(final);
    frames(overlay, 1);
    // The show's plan only changes a gain and keeps the editor's current clips, so the ghost's
    // clip at 20 s never arrives to replace it.
    MagicPlan plan{editor->project(), {{MagicEdit::gain(project.clips[0].id, 0, -4), {}, 0}}};
    auto* show = new MagicShow(*editor, plan, window.get(), canvas, std::nullopt, std::nullopt, clock.clock());
    // The show is made current and started before the hand-over, so the overlay leaves while a
    // show is running, and that show's end is what releases the ghost.
    MagicShow::setCurrent(show);
    show->start();
    overlay->handOver();
    EXPECT_EQ(MagicThinking::current(), nullptr);
    // After the hand-over the overlay is no longer current but can still be reached as the leaving
    // one, and input is free at once.
    EXPECT_EQ(MagicThinking::leaving(), overlay);
    EXPECT_FALSE(overlay->monitoring());
    frames(overlay, 2);
    EXPECT_FALSE(overlay->ghosts[0].landed);
    EXPECT_DOUBLE_EQ(overlay->ghosts[0].strokeOpacity, 1);
    EXPECT_DOUBLE_EQ(overlay->dimOpacity, 0);
    EXPECT_EQ(MagicThinking::leaving(), overlay);

    // Ends the show. The next frame marks the ghost as landed, which starts its fade.
    show->revert();
    QPointer<MagicThinking> held = overlay;
    frames(overlay, 1.0 / 60);
    ASSERT_TRUE(overlay->ghosts[0].landed);
    frames(overlay, 0.15);
    // Halfway through a fade of about 0.3 s. The further 0.2 s takes it past the end, and the
    // overlay then goes.
    EXPECT_NEAR(overlay->ghosts[0].strokeOpacity, 0.5, 0.06);
    frames(overlay, 0.2);
    EXPECT_EQ(MagicThinking::leaving(), nullptr);
    EXPECT_FALSE(MagicState::shared().stage());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(held.isNull());
}

TEST_F(ThinkingTest, AClosedWindowTakesTheOverlayDownAtTheNextFrame) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    window->close();
    // Closing alone is not checked for any effect; the step that follows notices it. The overlay
    // is read afterwards, so deferred deletes must not be sent before these checks.
    frames(overlay, 1.0 / 60);
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_FALSE(overlay->monitoring());
    EXPECT_FALSE(MagicState::shared().stage());
}

TEST_F(ThinkingTest, LeavingWithACompletionKeepsTheLockUntilItHasGone) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay();
    ASSERT_TRUE(overlay);
    int done = 0;
    overlay->leave([&] { ++done; });
    // The first call to leave wins. If this completion ran too, done would end at 11, and if it
    // replaced the first, at 10.
    overlay->leave([&] { done += 10; });
    overlay->handOver();
    // A hand-over during a leave is ignored, so the lock and the current overlay stay until the
    // fade has finished.
    EXPECT_FALSE(overlay->handedOver);
    EXPECT_TRUE(overlay->monitoring());
    EXPECT_EQ(MagicThinking::current(), overlay);
    frames(overlay, 0.7);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(MagicThinking::current(), nullptr);
}

TEST(DotFieldTest, ASmallFieldStaysEmptyAndDotsFollowTheirEnergy) {
    DotField field;
    const QImage flat = field.image(QSizeF(200, 10), 1);
    EXPECT_EQ(flat.pixelColor(100, 5).alpha(), 0);
    // A single pixel could fall between two dots, so the whole row is searched. Even the dark fill
    // of a larger panel is absent here.
    for (int x = 0; x < flat.width(); ++x) ASSERT_EQ(qAlpha(flat.pixel(x, 5)), 0);

    // No glows: the energy is the wave's brightness, never above 0.65.
    const QSizeF size(560, 360);
    const double s = DotField::spacing(size);
    EXPECT_NEAR(s, 360.0 / 55, 1e-12);
    double most = 0;
    // Samples the dot centres, which start half a spacing in from the edges.
    for (double y = s / 2; y < size.height(); y += s)
        for (double x = s / 2; x < size.width(); x += s) most = std::max(most, field.energy(x, y, size));
    EXPECT_LE(most, 0.65);
    EXPECT_GT(most, 0.5);
    // The radius grows with the spacing. At about 6.55 the bound comes to roughly 1.03.
    EXPECT_LE(DotField::radius(most, s), 0.35 + 0.104 * s + 1e-12);
    // The spacing never drops below 6 here: neither 200 nor 100 divided by 55 comes near it.
    EXPECT_DOUBLE_EQ(DotField::spacing(QSizeF(200, 100)), 6);
    // A glow lights the dots under it.
    field.glows = {QPointF(280, 180)};
    // Above the 0.65 that the wave alone can reach, so the glow must have added to it.
    EXPECT_GT(field.energy(280, 180, size), 0.69);

    // An invalid tint is black: dots run from black towards red 0.5, green 0.4, blue 0.3.
    field.tint = QColor();
    const QColor dim = field.dotColor(0), bright = field.dotColor(1);
    EXPECT_NEAR(dim.redF(), 0, 1e-6);
    // Energy drives opacity as well as colour, from 0.05 at rest to 0.65 at full.
    EXPECT_NEAR(dim.alphaF(), 0.05, 1e-3);
    EXPECT_NEAR(bright.redF(), 0.5, 1e-3);
    EXPECT_NEAR(bright.greenF(), 0.4, 1e-3);
    EXPECT_NEAR(bright.blueF(), 0.3, 1e-3);
    EXPECT_NEAR(bright.alphaF(), 0.65, 1e-3);
    // White blends to white.
    field.tint = Qt::white;
    EXPECT_NEAR(field.dotColor(0).greenF(), 1, 1e-3);

    // At scale 2 the picture has twice the pixels and the panel's dark fill.
    const QImage sharp = field.image(size, 2);
    EXPECT_EQ(sharp.size(), QSize(1120, 720));
    // The first dot centre lies about 6.5 pixels in at this scale, so the corner pixel shows only
    // the fill, with an alpha of about 56.
    EXPECT_NEAR(qAlpha(sharp.pixel(1, 1)), 0.22 * 255, 2);
}

TEST(ThinkingShapesTest, VisiblePartsAndBrackets) {
    const QRectF container(0, 0, 100, 100);
    // The last argument is the least share of the rectangle that must be visible. Half of this one
    // is, so it passes at 0 and fails at 0.6 on the next line.
    EXPECT_EQ(MagicThinking::visiblePart(QRectF(50, 50, 100, 20), container, 0), QRectF(50, 50, 50, 20));
    EXPECT_FALSE(MagicThinking::visiblePart(QRectF(50, 50, 100, 20), container, 0.6));
    EXPECT_FALSE(MagicThinking::visiblePart(QRectF(95, 10, 20, 20), container, 0));  // 5 wide: too thin
    EXPECT_FALSE(MagicThinking::visiblePart(QRectF(200, 10, 20, 20), container, 0));
    const QPainterPath brackets = MagicThinking::bracketsPath(QRectF(10, 10, 30, 60), 6);
    // Four corners with three points each: the end of one arm, the corner, and the end of the
    // other arm.
    EXPECT_EQ(brackets.elementCount(), 12);
    // The brackets stand 1.5 outside the rectangle, so 10 becomes 8.5, and the first arm starts 6
    // below that corner.
    EXPECT_EQ(QPointF(brackets.elementAt(0)), QPointF(8.5, 8.5 + 6));
    EXPECT_EQ(QPointF(brackets.elementAt(2)), QPointF(8.5 + 6, 8.5));
    // Short sides shorten the arms to a third.
    EXPECT_EQ(QPointF(MagicThinking::bracketsPath(QRectF(0, 0, 9, 60), 6).elementAt(0)), QPointF(-1.5, 1.5));
}

TEST_F(ThinkingTest, PicturesOfTheStages) {
    openWithMedia();
    MagicThinking* overlay = beginOverlay(QColor(217, 119, 87));
    ASSERT_TRUE(overlay);
    frames(overlay, 1.5);
    ASSERT_FALSE(overlay->scans.empty());
    EXPECT_FALSE(saveScreen(*window, "thinking-looking", 1).empty());

    overlay->markAnalyzing(std::nullopt);
    for (int i = 0; i < 2 * 60; ++i) {
        clock.advance(1.0 / 60);
        // Refreshing the last event each frame keeps the quiet spell from starting, so the picture
        // shows analyzing.
        overlay->lastEvent = clock.now();
        overlay->step();
    }
    EXPECT_FALSE(saveScreen(*window, "thinking-analyzing", 1).empty());

    overlay->advanceStage(Stage::thinking);
    frames(overlay, 3);
    EXPECT_GT(overlay->fieldAlpha, 0.9);
    EXPECT_FALSE(saveScreen(*window, "thinking-thinking", 1).empty());

    Project final = editor->project();
    for (int i = 0; i < 6; ++i) final.clips.push_back(clipOn(project.videoTracks[0].id, 8 + 2.5 * i, 2.5, project.assets[2].id));
    overlay->showGhosts(final);
    // At 0.45 s the first four ghosts have been born, at 0, 0.12, 0.24 and 0.36 s, and none has
    // had its full 0.7 s, so the picture catches them partly drawn.
    frames(overlay, 0.45);
    EXPECT_FALSE(saveScreen(*window, "thinking-ghosts", 1).empty());
}

}  // namespace
}  // namespace lumivane::testsupport
