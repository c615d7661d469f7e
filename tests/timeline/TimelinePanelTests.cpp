// The timeline panel offscreen at 1480 × 360: its arrangement, the bars under the pointer, the toolbar,
// the in/out readout, the track and caption headers, the gain pill and the meters' repaints.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/PreferenceKeys.h"
#include "model/ProjectQueries.h"
#include "playback/MeterState.h"
#include "settings/ActionItem.h"
#include "settings/IconButton.h"
#include "settings/ThemeStore.h"
#include "support/Clips.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "timeline/AddTrackButton.h"
#include "timeline/CaptionHeader.h"
#include "timeline/GainPill.h"
#include "timeline/LevelMeter.h"
#include "timeline/MiniKey.h"
#include "timeline/RangeReadout.h"
#include "timeline/RowScaleBar.h"
#include "timeline/TextAction.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelinePanel.h"
#include "timeline/TimelineToolbar.h"
#include "timeline/ToggleChip.h"
#include "timeline/ToolKey.h"
#include "timeline/TrackHeader.h"
#include "timeline/TrackHeaders.h"
#include "timeline/ZoomScrollBar.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// Sends one event straight to the widget and returns once it is handled. As Qt expects, a move
// names no changed button, while buttons holds what is down after the event: Left for a press,
// none for a release.
void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
void press(QWidget& w, QPointF at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
// Differs from hover() only in the held button, which is how a widget tells a drag from a pointer
// passing over.
void moveWhileDown(QWidget& w, QPointF at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void hover(QWidget& w, QPointF at) { mouse(w, QEvent::MouseMove, at, Qt::NoButton); }
void release(QWidget& w, QPointF at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
// A single move covers the whole distance, so a widget must work from the position and not count
// on small steps.
void drag(QWidget& w, QPointF from, QPointF to) {
    press(w, from);
    moveWhileDown(w, to);
    release(w, to);
}
// Clicks the centre of the widget, since no position is given.
void click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton); }

// The titles of a menu's items, "-" for a divider.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* action : menu.actions()) out.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return out;
}
// Returns the first match at the top level, or null. Submenus are not searched; reach them through
// the action's menu().
QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title) return action;
    return nullptr;
}

// An editor with clips on V1 and A1 (0…20 s) and a panel of 1480 × 360 over it, shown offscreen.
struct PanelTest : testsupport::EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelinePanel> panel;
    // The starting state that makePanel() loads into the editor. Tests shape it before that call
    // and afterwards go through the editor.
    Project project;

    void SetUp() override {
        EditorTest::SetUp();
        testsupport::useTheme(AppTheme::dark);
        editor = makeEditor({"lumivane", "--selftest"});
        // The order matters to the tests: clips 0 and 1 are the video clips on V1, clip 2 is the
        // sound on A1, ending at 20 s.
        addClip(project, project.videoTracks[0].id, ClipKind::video, 0, 8);
        addClip(project, project.videoTracks[0].id, ClipKind::video, 8, 12);
        addClip(project, project.audioTracks[0].id, ClipKind::audio, 0, 20);
    }
    void TearDown() override {
        // The panel is built over a reference to the editor, so it has to go first.
        panel.reset();
        editor.reset();
        // The theme is shared by the process, and Picture ends in the light one.
        testsupport::useTheme(AppTheme::dark);
    }

    void makePanel(QSize size = {1480, 360}) {
        // The project is loaded and skimming switched off before the panel exists, so it starts
        // from the final state.
        editor->load(project, std::nullopt, false);
        editor->setSkimming(false);
        panel = std::make_unique<TimelinePanel>(*editor);
        panel->resize(size);
        panel->show();
        runFor(20);  // the canvas learns its size a turn later
    }

    TimelineToolbar& toolbar() { return panel->toolbar(); }
    // Dereferences the lookup, so the track must have a header. Where one may be gone, ask
    // headers().header() and test for null.
    TrackHeader& header(const Uuid& track) { return *panel->headers().header(track); }
    // Looks the track up at each call, so after a click or an undo it shows the editor's current
    // project.
    const Track& audio(std::size_t i) { return editor->project().audioTracks[i]; }
    const Track& video(std::size_t i) { return editor->project().videoTracks[i]; }
    double barY() { return panel->zoomBar().height() / 2.0; }
};

// --- Arrangement -------------------------------------------------------------------------------------------

TEST_F(PanelTest, FixedSizesHoldInNarrowAndShortPanels) {
    for (const QSize size : {QSize(1480, 360), QSize(300, 360), QSize(1480, 90), QSize(200, 70)}) {
        // Packs both sides into one number for the failure message: 1480 × 360 reads 14800360.
        SCOPED_TRACE(size.width() * 10000 + size.height());
        // One panel serves all four sizes, so the later rounds test resizing rather than a fresh
        // layout.
        if (!panel) makePanel(size);
        panel->resize(size);
        runFor(10);
        EXPECT_EQ(panel->objectName(), QStringLiteral("timeline"));
        EXPECT_EQ(panel->toolbar().height(), 44);
        EXPECT_EQ(panel->headers().width(), 176);
        EXPECT_EQ(panel->zoomBar().height(), 15);
        EXPECT_EQ(panel->rowScaleBar().width(), 15);
        EXPECT_EQ(panel->corner().size(), QSize(15, 15));
        // The corner lies under the row bar, the zoom bar ends at its left edge.
        const QRect corner = panel->corner().geometry();
        // QRect::right() is the last column inside the rectangle, one less than left plus width;
        // hence the 1 here and in the checks below.
        EXPECT_EQ(corner.right(), panel->width() - 1);
        EXPECT_EQ(panel->zoomBar().geometry().right() + 1, corner.left());
        // Mapped to the panel because a plain geometry() would be relative to whatever parent the
        // bar sits in.
        EXPECT_EQ(panel->rowScaleBar().mapTo(panel.get(), QPoint()).x(), corner.left());
        // One point past the 176-point headers.
        EXPECT_EQ(panel->canvas().mapTo(panel.get(), QPoint()).x(), 177);
        EXPECT_EQ(corner.bottom(), panel->height() - 1);
    }
}

TEST(ActionItemTest, ADisabledItemStaysInItsMenuAndAnEnabledOneRunsOnce) {
    int runs = 0;
    QMenu menu;
    auto* off = new ActionItem(QStringLiteral("Off"), false, false, [&] { ++runs; }, &menu);
    auto* on = new ActionItem(QStringLiteral("On"), true, true, [&] { ++runs; }, &menu);
    menu.addAction(off);
    menu.addAction(on);
    EXPECT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(off->isVisible());
    // QAction ignores trigger() while disabled, so the callback must not run.
    off->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
    on->trigger();
    EXPECT_EQ(runs, 1);
}

// --- Zoom and scroll bar -------------------------------------------------------------------------------------

TEST_F(PanelTest, ZoomBarPressBesideTheThumbCentresItAndBodyDragsFollowThePointer) {
    makePanel();
    // 200 points per second, scrolled to the left end, which leaves empty bar to the right of the
    // thumb.
    editor->setViewport(200.0, 0.0);
    ZoomScrollBar& bar = panel->zoomBar();
    const auto before = bar.metrics();
    // The thumb has to be longer than its two 14-point grips so that a body remains, and short
    // enough to leave room beside it.
    ASSERT_GT(before.length, 28);
    ASSERT_LT(before.length, 400);

    const double x = before.start + before.length + 300;
    press(bar, {x, barY()});
    // Checked before any move: the press alone centres the thumb and begins a body drag.
    EXPECT_NEAR(bar.metrics().start + bar.metrics().length / 2, x, 0.5);
    ASSERT_TRUE(bar.drag());
    EXPECT_EQ(bar.drag()->part, BarZone::body);
    // Dragging on scrolls point for point from the press.
    const double start = bar.metrics().start;
    moveWhileDown(bar, {x + 40, barY()});
    EXPECT_NEAR(bar.metrics().start, start + 40, 0.5);
    // Measured from the press, not from the previous move: going from +40 to −25 must end at start
    // − 25.
    moveWhileDown(bar, {x - 25, barY()});
    EXPECT_NEAR(bar.metrics().start, start - 25, 0.5);
    release(bar, {x - 25, barY()});
    EXPECT_FALSE(bar.drag());
    EXPECT_FALSE(bar.hot());
}

TEST_F(PanelTest, ZoomBarEndGripKeepsThePlayheadAQuarterIn) {
    makePanel();
    editor->setViewport(100.0, 200.0);
    const double viewWidth = editor->view().viewWidth();
    // The time whose view position is a quarter of the width. With a view 1200 points wide it is
    // (200 + 300) / 100 = 5 s, and 5 × 100 − 200 = 300.
    editor->playhead = (200 + viewWidth / 4) / 100;  // a quarter across the view
    ZoomScrollBar& bar = panel->zoomBar();
    const auto g = bar.metrics();
    // One point inside the thumb's end, so the press takes the end grip.
    const double end = g.start + g.length - 1;
    drag(bar, {end, barY()}, {end - 60, barY()});
    const TimelineViewState& view = editor->view();
    EXPECT_GT(view.pps(), 100);  // a shorter thumb zooms in
    // The playhead's share of the view width after the zoom; the same expression gave exactly 0.25
    // before it.
    EXPECT_NEAR((editor->playhead * view.pps() - view.scrollX()) / viewWidth, 0.25, 0.01);
}

TEST_F(PanelTest, ZoomBarGripsAndSlack) {
    makePanel();
    editor->setViewport(100.0, 200.0);
    ZoomScrollBar& bar = panel->zoomBar();
    const auto g = bar.metrics();
    // Long enough for both grips and a body between them, so the points below fall in distinct
    // zones.
    ASSERT_GE(g.length, 42);
    // 2 points past the end still takes the end grip; hovering 14 points in is the body.
    press(bar, {g.start + g.length + 2, barY()});
    ASSERT_TRUE(bar.drag());
    EXPECT_EQ(bar.drag()->part, BarZone::endGrip);
    release(bar, {g.start + g.length + 2, barY()});
    hover(bar, {g.start + 13, barY()});
    EXPECT_EQ(bar.hot(), BarZone::startGrip);
    hover(bar, {g.start + 15, barY()});
    EXPECT_EQ(bar.hot(), BarZone::body);
    // Leaving the bar must clear the highlight, as no further move will arrive to do it.
    testsupport::leave(bar);
    EXPECT_FALSE(bar.hot());
}

// --- Row scale bar ---------------------------------------------------------------------------------------------

struct RowCase {
    // Whether the project has a caption track during the drag, which adds a part to the content
    // that does not grow with the row height.
    bool captions;
    // True drags the lower end of the thumb, false the upper.
    bool endGrip;
    // Points the pointer travels; positive is down. Down on the end grip lengthens the thumb and
    // makes rows lower, down on the start grip shortens it and makes them higher.
    double translation;
};

TEST_F(PanelTest, RowGripsChooseWholeHeightsAndKeepTheMiddleRow) {
    // With the two of each kind already there, this makes twelve rows.
    for (int i = 0; i < 4; ++i) project.videoTracks.push_back(Track::make(TrackKind::video));
    for (int i = 0; i < 4; ++i) project.audioTracks.push_back(Track::make(TrackKind::audio));
    makePanel();
    RowScaleBar& bar = panel->rowScaleBar();
    for (const RowCase& c : {RowCase{false, true, 30}, RowCase{false, false, 25}, RowCase{true, true, -20},
                             RowCase{true, false, -35}, RowCase{false, true, 400}, RowCase{true, false, 400}}) {
        SCOPED_TRACE(std::to_string(c.captions) + " " + std::to_string(c.endGrip) + " " + std::to_string(c.translation));
        editor->commit([&](Project& p) {
            p.clips.edit(2).captioned = c.captions;  // a caption track stays only with a captioned clip
            if (c.captions) p.captions = CaptionTrack{};
            else p.captions.reset();
        });
        ASSERT_EQ(editor->project().captions.has_value(), c.captions);
        // Each case starts again from 62, which the check that the height changed relies on.
        editor->setViewport(std::nullopt, std::nullopt, std::nullopt, 62);
        editor->centreRows();
        // The height left for rows below the top 26 points, taken as at least 40.
        const double V = std::max(editor->view().viewHeight() - 26, 40.0);
        // Describes the content at the middle of the view as a fixed part (first) and a number of
        // row heights (second), so the same spot can be found again at another height.
        const auto anchor = editor->rowUnits(editor->view().scrollY() + V / 2);
        const auto g = bar.metrics();
        // The thumb's metrics start below the top 26 points of the bar, so 26 is added; 3 points
        // inward lands on the grip.
        const double y = 26 + (c.endGrip ? g.start + g.length - 3 : g.start + 3);
        drag(bar, {7, y}, {7, y + c.translation});
        const double row = editor->view().rowHeight();
        EXPECT_EQ(row, std::round(row));
        EXPECT_GE(row, 30);
        EXPECT_LE(row, 110);
        EXPECT_NE(row, 62);
        // The scroll position that keeps the anchor in the middle. With a fixed part of 40, 3.5
        // rows, a new height of 50 and V = 300, it is 3.5 × 50 + 40 − 150 = 65.
        const double wanted = anchor.second * row + anchor.first - V / 2;
        // Near the top or bottom the scroll range does not reach that position, so the anchor is
        // compared only where it can be kept.
        if (wanted >= editor->minScrollY() && wanted <= editor->maxScrollY().first) {
            const auto after = editor->rowUnits(editor->view().scrollY() + V / 2);
            EXPECT_NEAR(after.first, anchor.first, 1e-6);
            EXPECT_NEAR(after.second, anchor.second, 1e-6);
        }
    }
    // Far past either end the heights stop at 30 and 110.
    editor->setViewport(std::nullopt, std::nullopt, std::nullopt, 62);
    editor->centreRows();
    auto g = bar.metrics();
    drag(bar, {7, 26 + g.start + g.length - 3}, {7, 26 + g.start + g.length + 2000});
    EXPECT_EQ(editor->view().rowHeight(), 30);
    g = bar.metrics();
    // The last drag changed the height and so the thumb; the rows are centred and the thumb
    // measured again before the opposite drag.
    editor->centreRows();
    g = bar.metrics();
    drag(bar, {7, 26 + g.start + g.length - 3}, {7, 26 + g.start - 2000});
    EXPECT_EQ(editor->view().rowHeight(), 110);
}

TEST_F(PanelTest, RowBarPressInItsTopJumpsAndBodyDragsScroll) {
    for (int i = 0; i < 6; ++i) project.audioTracks.push_back(Track::make(TrackKind::audio));
    makePanel();
    // Scrolled to the bottom, so the thumb lies well below the press at y = 10.
    editor->setViewport(std::nullopt, std::nullopt, editor->maxScrollY().first, 62);
    RowScaleBar& bar = panel->rowScaleBar();
    ASSERT_GT(bar.metrics().start, 30);
    // This point is within the top 26 points, above where the thumb's track begins, and must still
    // act as a press on the bar.
    press(bar, {7, 10});
    ASSERT_TRUE(bar.drag());
    EXPECT_EQ(bar.drag()->part, BarZone::body);
    EXPECT_EQ(bar.hot(), BarZone::body);
    EXPECT_NEAR(editor->view().scrollY(), editor->minScrollY(), 1e-9);  // centred above the track: held at the top
    const double start = bar.metrics().start;
    moveWhileDown(bar, {7, 30});
    // From y = 10 to y = 30 is 20 points, counted from where the thumb landed after the jump.
    EXPECT_NEAR(bar.metrics().start, start + 20, 0.5);
    release(bar, {7, 30});
    EXPECT_FALSE(bar.drag());
    // A body drag only scrolls; the row height is left to the grips.
    EXPECT_EQ(editor->view().rowHeight(), 62);
}

TEST_F(PanelTest, WheelOverTheHeadersScrollsTheTimeline) {
    for (int i = 0; i < 6; ++i) project.audioTracks.push_back(Track::make(TrackKind::audio));
    makePanel();
    editor->setViewport(100.0, 100.0);
    editor->centreRows();
    TrackHeader& h = header(audio(0).id);
    const QPointF at(60, 10);
    // A mouse wheel turn of one notch down, given both as pixels and as an angle, sent to a header
    // and not to the canvas.
    QWheelEvent down(at, h.mapToGlobal(at), QPoint(0, -60), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    const double before = editor->view().scrollY();
    QApplication::sendEvent(&h, &down);
    // Asks only that the view moved, not how far.
    EXPECT_NE(editor->view().scrollY(), before);
}

// --- Toolbar -----------------------------------------------------------------------------------------------------

TEST_F(PanelTest, DeleteIsInertWithNothingPickedAndNeverRipples) {
    makePanel();
    TextAction& del = toolbar().deleteAction();
    EXPECT_FALSE(del.isEnabled());
    click(del);
    EXPECT_EQ(editor->project().clips.size(), 3u);

    // A folder picked in place of a clip enables the button too, and clearing that selection
    // disables it again.
    editor->setFolderSelection({"/media/Footage"});
    EXPECT_TRUE(del.isEnabled());
    editor->setFolderSelection({});
    EXPECT_FALSE(del.isEnabled());

    // A copy, because the click below removes the clip from the project.
    const Clip first = editor->project().clips[0];
    editor->setSelection({first.id});
    ASSERT_TRUE(del.isEnabled());
    click(del);
    ASSERT_EQ(editor->project().clips.size(), 2u);
    // The gap stays: the clip after it keeps its start.
    const Clip* later = editor->project().clips.find([&](const Clip& c) { return c.kind == ClipKind::video; });
    ASSERT_TRUE(later);
    // The first clip covered 0…8 s. A delete that closed the gap would have moved this one to 0.
    EXPECT_EQ(later->start, 8);
}

TEST_F(PanelTest, TogglesStoreWhatTheyShouldAndToolKeysAreNeverBothOn) {
    makePanel();
    TimelineToolbar& bar = toolbar();
    EXPECT_TRUE(bar.selectKey().on());
    EXPECT_FALSE(bar.cutKey().on());
    click(bar.cutKey());
    EXPECT_EQ(editor->tool(), Tool::cut);
    EXPECT_FALSE(bar.selectKey().on());
    EXPECT_TRUE(bar.cutKey().on());
    click(bar.selectKey());
    // The second click on the active key must leave it on: these keys choose a tool and do not
    // toggle.
    click(bar.selectKey());
    EXPECT_EQ(editor->tool(), Tool::move);
    EXPECT_TRUE(bar.selectKey().on() && !bar.cutKey().on());

    // Read first, so the test holds whichever way snapping starts.
    const bool snapping = editor->snapping();
    click(bar.snapChip());
    EXPECT_EQ(editor->snapping(), !snapping);
    EXPECT_EQ(bar.snapChip().on(), !snapping);
    // Snapping is not written to the preferences, unlike the thumbnail and sticky edge settings
    // below.
    EXPECT_FALSE(prefs->contains("snapping"));

    click(bar.stripChip());
    EXPECT_EQ(prefs->boolValue(PreferenceKeys::thumbnails), false);
    EXPECT_FALSE(bar.stripChip().on());
    click(bar.stickyChip());
    EXPECT_EQ(prefs->boolValue(PreferenceKeys::stickyEdges), true);
    EXPECT_TRUE(bar.stickyChip().on());

    // makePanel() switched skimming off, so it is switched on to get a skim time that the chip
    // must then clear.
    editor->setSkimming(true);
    editor->skim(4.0);
    ASSERT_TRUE(editor->skimTime);
    click(bar.skimChip());
    EXPECT_FALSE(editor->skimming());
    EXPECT_FALSE(editor->skimTime);

    click(bar.audioChip());
    EXPECT_TRUE(editor->audioScrub());
    // Moves away from the fitted zoom first, so the button has something to do.
    editor->setViewport(500.0);
    click(bar.zoomToFitButton());
    // Fitting leaves 80 points free beside the 20 s of clips: a view 1280 points wide gives 1200 /
    // 20 = 60 points per second.
    EXPECT_NEAR(editor->view().pps(), (editor->view().viewWidth() - 80) / 20, 1e-9);
    // The list type is spelled out because the controls are of different classes and only share
    // QWidget.
    for (QWidget* control : std::initializer_list<QWidget*>{&bar.selectKey(), &bar.splitAction(), &bar.snapChip(),
                                                            &bar.zoomToFitButton()})
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.splitAction().toolTip(), QStringLiteral("Split at Playhead (Ctrl+K)"));
}

// --- In/out readout ------------------------------------------------------------------------------------------

TEST_F(PanelTest, ReadoutShowsThePointsAndTheLength) {
    makePanel();
    // The time style belongs to a shared store that outlives the test, so the last line sets it
    // back to timecode.
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);
    RangeReadout& readout = toolbar().readout();
    EXPECT_FALSE(toolbar().showsReadout());

    struct Case {
        std::optional<double> in, out;
        const char *inText, *outText, *length;
    };
    // A missing in point reads as 0 and a missing out point as the end of the last clip, 20 s.
    // Crossed points such as 8 and 5 still give a positive length, 3.0 s. Where the points are
    // only 0.01 s apart, as in the last two cases, no length is shown.
    const Case cases[] = {
        {std::nullopt, 12, "0:00.00", "0:12.00", "\u00B7 12s"},
        {3, std::nullopt, "0:03.00", "0:20.00", "\u00B7 17s"},
        {8, 5, "0:08.00", "0:05.00", "\u00B7 3.0s"},
        {5, 5.01, "0:05.00", "0:05.01", ""},
        {19.99, std::nullopt, "0:19.99", "0:20.00", ""},
    };
    for (const Case& c : cases) {
        // Sets both points each time, so nothing carries over from the case before.
        editor->commit([&](Project& p) {
            p.inPoint = c.in;
            p.outPoint = c.out;
        });
        EXPECT_TRUE(toolbar().showsReadout());
        EXPECT_EQ(readout.inText().toStdString(), c.inText);
        EXPECT_EQ(readout.outText().toStdString(), c.outText);
        EXPECT_EQ(readout.lengthText().toStdString(), c.length);
    }

    // The time style redraws the times at once.
    ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
    EXPECT_EQ(readout.inText(), QStringLiteral("00:00:20:00"));
    ThemeStore::shared().setTimeStyle(TimeStyle::simple);

    // Moving the last clip moves a missing out point; the out button seeks there.
    editor->commit([](Project& p) { p.clips.edit(2).start = 4; });
    EXPECT_EQ(readout.outText(), QStringLiteral("0:24.00"));
    click(readout.outButton());
    EXPECT_EQ(editor->playhead, 24);
    EXPECT_EQ(readout.outButton().toolTip(), QStringLiteral("Go to Out (O sets it)"));
    EXPECT_EQ(readout.inButton().toolTip(), QStringLiteral("Go to In (I sets it)"));

    click(readout.clearButton());
    EXPECT_FALSE(editor->project().inPoint || editor->project().outPoint);
    EXPECT_FALSE(toolbar().showsReadout());
    // One undo brings the readout back, so clearing counts as a single step. The in point is that
    // of the last case above.
    editor->undo();
    EXPECT_TRUE(toolbar().showsReadout());
    EXPECT_EQ(editor->project().inPoint, 19.99);
    ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
}

// --- Track headers ---------------------------------------------------------------------------------------------

TEST_F(PanelTest, HeaderMenusOfferWhatTheTracksAllow) {
    // Leaves one track of each kind, which is why neither menu below offers Delete Track.
    project.videoTracks.erase(1);
    project.audioTracks.erase(1);
    makePanel();
    ASSERT_EQ(editor->project().audioTracks.size(), 1u);
    EXPECT_EQ(header(video(0).id).label(), QStringLiteral("V1"));
    EXPECT_EQ(header(audio(0).id).label(), QStringLiteral("A1"));

    // makeMenu() hands over a new menu, which the unique_ptr deletes.
    std::unique_ptr<QMenu> videoMenu(header(video(0).id).makeMenu());
    EXPECT_EQ(titles(*videoMenu), (std::vector<std::string>{"Add Video Track", "Add Audio Track"}));
    std::unique_ptr<QMenu> audioMenu(header(audio(0).id).makeMenu());
    EXPECT_EQ(titles(*audioMenu), (std::vector<std::string>{"Duck Under", "-", "Add Video Track", "Add Audio Track"}));
    QMenu* duck = audioMenu->actions()[0]->menu();
    ASSERT_TRUE(duck);
    // The tracks to duck under go between the two dividers. With no other audio track there are
    // none, so the dividers meet.
    EXPECT_EQ(titles(*duck),
              (std::vector<std::string>{"None", "-", "-", "Down 6 dB", "Down 12 dB", "Down 18 dB", "Down 24 dB"}));
    // A new track: no source, 12 dB.
    EXPECT_TRUE(item(*duck, "None")->isChecked());
    EXPECT_TRUE(item(*duck, "Down 12 dB")->isChecked());
    EXPECT_FALSE(item(*duck, "Down 6 dB")->isChecked());

    // Adding a track from the menu: each of the kind may now be deleted, one undo step.
    item(*audioMenu, "Add Audio Track")->trigger();
    ASSERT_EQ(editor->project().audioTracks.size(), 2u);
    // A menu describes the tracks as they were when it was made, so it is made again after each
    // change that should show.
    std::unique_ptr<QMenu> again(header(audio(0).id).makeMenu());
    EXPECT_EQ(titles(*again).back(), "Delete Track");
    QMenu* duck2 = again->actions()[0]->menu();
    // Index 2 is the first entry after "None" and a divider, where the other audio track now
    // appears.
    EXPECT_EQ(titles(*duck2)[2], "A2");
    item(*duck2, "A2")->trigger();
    EXPECT_EQ(editor->project().audioTracks[0].duckUnder, audio(1).id);
    EXPECT_TRUE(header(audio(0).id).showsDuckArrow());
    std::unique_ptr<QMenu> deeper(header(audio(0).id).makeMenu());
    item(*deeper->actions()[0]->menu(), "Down 24 dB")->trigger();
    // The title says how far down; the track stores the same amount as a negative gain.
    EXPECT_EQ(editor->project().audioTracks[0].duckDB, -24);
    EXPECT_EQ(editor->project().audioTracks[0].duckUnder, audio(1).id);  // the source stays
    // Takes back only the level. The duck source was chosen in an earlier step.
    editor->undo();
    EXPECT_EQ(editor->project().audioTracks[0].duckDB, -12);
}

TEST_F(PanelTest, DeletingATrackTakesItsClipsInOneStep) {
    makePanel();
    // Copied, because the track leaves the project below and its id is needed to look for it again
    // after the undo.
    const Uuid v1 = video(0).id;
    ASSERT_EQ(panel->headers().headerCount(), 4u);
    std::unique_ptr<QMenu> menu(header(v1).makeMenu());
    item(*menu, "Delete Track")->trigger();
    EXPECT_EQ(editor->project().videoTracks.size(), 1u);
    // Both clips on V1 go with the track; only the sound on A1 is left.
    EXPECT_EQ(editor->project().clips.size(), 1u);
    EXPECT_EQ(panel->headers().headerCount(), 3u);
    // Asked of the headers directly, as the header() helper would dereference the null that is
    // expected here.
    EXPECT_FALSE(panel->headers().header(v1));
    editor->undo();
    EXPECT_EQ(editor->project().clips.size(), 3u);
    // One undo has to restore the track, its two clips and its header.
    EXPECT_EQ(panel->headers().headerCount(), 4u);
    EXPECT_EQ(header(v1).label(), QStringLiteral("V1"));
}

TEST_F(PanelTest, TogglesDimTheNamesAndEachIsOneStep) {
    makePanel();
    const Uuid a1 = audio(0).id, a2 = audio(1).id, v1 = video(0).id;
    click(header(a1).muteKey());
    EXPECT_TRUE(audio(0).muted);
    EXPECT_TRUE(header(a1).dimmed());
    EXPECT_FALSE(header(a2).dimmed());
    editor->undo();
    EXPECT_FALSE(audio(0).muted);

    click(header(a2).soloKey());
    // A solo dims the other audio track, though that one is not muted itself.
    EXPECT_TRUE(header(a1).dimmed());
    EXPECT_FALSE(header(a2).dimmed());
    EXPECT_TRUE(header(a2).soloKey().on());
    editor->undo();
    EXPECT_FALSE(header(a1).dimmed());

    click(header(v1).lockKey());
    EXPECT_TRUE(video(0).locked);
    EXPECT_TRUE(header(v1).dimmed());
    EXPECT_EQ(header(v1).lockKey().toolTip(), QStringLiteral("Unlock"));
    editor->undo();
    click(header(v1).hideKey());
    EXPECT_TRUE(header(v1).dimmed());
    EXPECT_EQ(header(v1).hideKey().symbol(), QStringLiteral("eye.slash"));
    // isHidden() tells whether the widget itself was hidden, whatever its parents show. A video
    // header has the eye but neither mute nor gain.
    EXPECT_FALSE(header(v1).hideKey().isHidden());
    EXPECT_TRUE(header(v1).muteKey().isHidden());
    EXPECT_TRUE(header(v1).gainPill().isHidden());
    editor->undo();
    // Four toggles and four undos: had any toggle recorded a second step, something would be left
    // to undo.
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(PanelTest, GainPillDragsAndTypesOneStepEach) {
    makePanel();
    const Uuid a1 = audio(0).id;
    GainPill& pill = header(a1).gainPill();
    ASSERT_TRUE(pill.isVisible());
    // Under 3 points it is still a click; a 100-point drag from 0 dB gives +12, one undo step.
    press(pill, {20, 10});
    moveWhileDown(pill, {22, 10});
    EXPECT_FALSE(pill.dragging());
    moveWhileDown(pill, {60, 10});
    // 40 points from the press give 6 dB, or 0.15 dB a point. At that rate the 100 points that
    // follow would give 15, but the gain stops at 12.
    EXPECT_NEAR(audio(0).gainDB, 6, 1e-9);
    moveWhileDown(pill, {120, 10});
    release(pill, {120, 10});
    EXPECT_EQ(audio(0).gainDB, 12);
    EXPECT_EQ(pill.text(), QStringLiteral("+12.0"));
    // A single undo returns to 0, so the moves between press and release share one step.
    editor->undo();
    EXPECT_EQ(audio(0).gainDB, 0);
    EXPECT_FALSE(editor->canUndo());

    // A click opens the field; Return takes "−3,5".
    click(pill);
    ASSERT_TRUE(pill.editing());
    EXPECT_EQ(pill.field().text(), QStringLiteral("0.0"));
    // Typed with a true minus sign and a decimal comma, both of which the field must understand.
    pill.field().setText(QStringLiteral("\u22123,5"));
    QTest::keyClick(&pill.field(), Qt::Key_Return);
    EXPECT_FALSE(pill.editing());
    EXPECT_EQ(audio(0).gainDB, -3.5);
    // One undo is enough, so Return and the closing of the field together record one change.
    editor->undo();
    EXPECT_EQ(audio(0).gainDB, 0);

    // Escape keeps the gain, and the focus loss after it takes nothing.
    click(pill);
    pill.field().setText(QStringLiteral("7"));
    QTest::keyClick(&pill.field(), Qt::Key_Escape);
    EXPECT_FALSE(pill.editing());
    // QLineEdit emits this when it loses focus. Sent by hand after Escape, with "7" typed before,
    // it must not set the gain.
    emit pill.field().editingFinished();
    EXPECT_EQ(audio(0).gainDB, 0);

    // Letters leave the gain and close the field.
    click(pill);
    pill.field().setText(QStringLiteral("abc"));
    emit pill.field().editingFinished();
    EXPECT_FALSE(pill.editing());
    EXPECT_EQ(audio(0).gainDB, 0);

    // At −59.5 dB it reads −∞ and opens with "-60".
    editor->commit([&](Project& p) { updateTrack(p, a1, [](Track& t) { t.gainDB = -59.5; }); });
    EXPECT_EQ(pill.text(), QStringLiteral("\u2212\u221E"));
    click(pill);
    // The field opens with a number that can be edited, not with the infinity sign the pill shows.
    EXPECT_EQ(pill.field().text(), QStringLiteral("-60"));
    QTest::keyClick(&pill.field(), Qt::Key_Escape);
}

TEST_F(PanelTest, CaptionHeaderFollowsTheCaptionTrack) {
    project.captions = CaptionTrack{};
    // Without a captioned clip the caption track would not be kept.
    project.clips.edit(2).captioned = true;
    makePanel();
    // This reference is used to the end of the test: the header is hidden and shown again with the
    // caption track, not replaced.
    CaptionHeader& caption = panel->headers().captionHeader();
    EXPECT_FALSE(caption.isHidden());
    EXPECT_FALSE(caption.active());
    click(caption.eyeKey());
    ASSERT_TRUE(editor->project().captions);
    EXPECT_TRUE(editor->project().captions->hidden);
    EXPECT_EQ(caption.eyeKey().symbol(), QStringLiteral("eye.slash"));
    // Made after the eye was clicked, so it offers to show the captions.
    std::unique_ptr<QMenu> menu(caption.makeMenu());
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Show Captions", "-", "Delete Caption Track"}));

    // The header goes by whether any key is selected, so the text need not name an existing block.
    editor->setCaptionSelection({"some block"});
    EXPECT_TRUE(caption.active());
    QTest::mouseClick(&caption, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));
    // The click empties the block selection but gives the captions the focus, and that alone keeps
    // the header active.
    EXPECT_TRUE(editor->captionSelection().empty());
    EXPECT_TRUE(editor->captionsFocused());
    EXPECT_TRUE(caption.active());

    item(*menu, "Delete Caption Track")->trigger();
    EXPECT_FALSE(editor->project().captions);
    EXPECT_TRUE(caption.isHidden());
    editor->undo();
    EXPECT_TRUE(editor->project().captions);
    EXPECT_FALSE(caption.isHidden());
}

TEST_F(PanelTest, RowsScrolledUpPassUnderTheCornerBlock) {
    makePanel();
    TrackHeaders& headers = panel->headers();
    // The same layout computed separately from the project and row height, to compare the widgets'
    // positions with.
    const TimelineLayout layout(editor->project(), editor->view().rowHeight());
    const double scrollY = editor->view().scrollY();
    for (const auto& row : layout.rows)
        EXPECT_NEAR(headers.header(row.track.id)->y(), row.y + 26 - scrollY, 0.5);
    EXPECT_NEAR(headers.addVideoButton().y(), layout.videoZoneY + 26 - scrollY, 0.5);
    // Scrolled 20 points past the top of the first row, which puts its header at 26 − 20 = 6,
    // partly behind the corner block.
    editor->setViewport(std::nullopt, std::nullopt, layout.rows[0].y + 20);
    EXPECT_LT(headers.header(layout.rows[0].track.id)->y(), 26);
    // The corner block is the topmost child, so it covers the row.
    EXPECT_EQ(headers.childAt(60, 10), &headers.corner());
}

// --- Meters --------------------------------------------------------------------------------------------------------

// Records which widgets paint, and where, in panel coordinates.
class PaintSpy : public QObject {
public:
    // Watches the widgets that exist now; children added later are not seen. The root must outlive
    // the spy, which keeps a reference to it.
    explicit PaintSpy(QWidget& root) : root_(root) {
        for (QWidget* w : root.findChildren<QWidget*>()) w->installEventFilter(this);
        root.installEventFilter(this);
    }
    std::vector<std::pair<QWidget*, QRect>> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // A paint region may consist of several rectangles. Each is kept separately, since one
            // box around them could cover places that were not painted.
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                paints.emplace_back(w, QRect(w->mapTo(&root_, r.topLeft()), r.size()));
        }
        // False lets the event go on, so the widgets paint as usual.
        return false;
    }

private:
    QWidget& root_;
};

TEST_F(PanelTest, AMeterChangeRepaintsOnlyTheMeters) {
    makePanel();
    // Lets the paints caused by showing the panel finish, so that the spy does not record them.
    runFor(50);
    std::vector<QRect> meters;
    for (LevelMeter* meter : panel->findChildren<LevelMeter*>())
        if (meter->isVisible()) meters.emplace_back(meter->mapTo(panel.get(), QPoint()), meter->size());
    // One visible meter for each of the two audio tracks.
    ASSERT_EQ(meters.size(), 2u);
    PaintSpy spy(*panel);
    // The signal is raised by hand, so no sound has to play.
    emit editor->meters().tracksChanged();
    // Qt gathers repaint requests and paints later, so the event loop has to run before the result
    // is read.
    runFor(50);
    // Without any paint the loop below would pass without checking anything.
    ASSERT_FALSE(spy.paints.empty());
    for (const auto& [widget, region] : spy.paints) {
        EXPECT_NE(widget, &panel->canvas());
        // A parent may have to paint behind a meter, so other widgets are allowed as long as they
        // stay within one meter's rectangle.
        const bool inside = std::any_of(meters.begin(), meters.end(), [&](const QRect& m) { return m.contains(region); });
        EXPECT_TRUE(inside) << widget->metaObject()->className() << " " << region.x() << "," << region.y();
    }
}

// --- Picture -----------------------------------------------------------------------------------------------------

// The panel over a busy timeline: tracks muted, soloed, locked, hidden and ducking, gains, captions, an
// in/out range, a picked clip. Leaves timeline-panel-dark.png and timeline-panel-light.png.
TEST_F(PanelTest, Picture) {
    // Built apart from the fixture's project and put in its place below, so the three standard
    // clips do not appear.
    Project p;
    addTrack(p, TrackKind::video);
    addTrack(p, TrackKind::audio);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, v3 = p.videoTracks[2].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id, a3 = p.audioTracks[2].id;
    addClip(p, v1, ClipKind::solid, 0, 4).color = RGBA{0.25, 0.45, 0.7, 1};
    addClip(p, v1, ClipKind::solid, 4, 5).color = RGBA{0.3, 0.6, 0.45, 1};
    // The reference is used up before the next addClip, as adding clips may move the list.
    Clip& title = addClip(p, v2, ClipKind::text, 1, 3);
    title.text.string = "Opening Title";
    addClip(p, v3, ClipKind::solid, 5, 3);
    addClip(p, a1, ClipKind::audio, 0, 9).captioned = true;
    addClip(p, a2, ClipKind::audio, 0.5, 7);
    addClip(p, a3, ClipKind::audio, 2, 3);
    p.videoTracks.edit(2).locked = true;
    p.videoTracks.edit(1).hidden = true;
    p.audioTracks.edit(0).gainDB = -3.5;
    p.audioTracks.edit(1).duckUnder = a1;
    p.audioTracks.edit(1).gainDB = 2;
    p.audioTracks.edit(2).muted = true;
    p.inPoint = 1.5;
    p.outPoint = 7.25;
    p.captions = CaptionTrack{};
    // Has to happen before makePanel(), which loads this member into the editor.
    project = p;
    makePanel();
    editor->setThumbnails(false);
    // 120 points per second, both scroll positions at 0, and rows 40 points high.
    editor->setViewport(120.0, 0.0, 0.0, 40);
    editor->setSelection({editor->project().clips[1].id});
    editor->playhead = 3.2;
    // The playhead is assigned directly, so the canvas is told to move its line.
    panel->canvas().updatePlayhead();
    runFor(50);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        // The canvas and the panel are both asked to redraw, and the loop runs before the picture
        // is taken, so that each file shows its own theme.
        panel->canvas().setNeedsDisplay();
        panel->update();
        runFor(20);
        // Checks only that a picture was saved; how it looks is left to whoever opens the files.
        EXPECT_FALSE(testsupport::saveScreen(*panel, std::string("timeline-panel-") + rawValue(theme).data()).empty());
    }
}

}  // namespace
}  // namespace lumivane
