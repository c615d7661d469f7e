/*
 * Drives the marker panel both through the canvas, as a user would, and as a widget built directly
 * on an editor. A flag click or a change of the editor's editing marker brings the panel up over
 * the ruler, and clearing that marker takes it down. Opening, closing and the end of a typed edit
 * come after some turns of the event loop, so the tests wait for them before they look. Markers
 * are put into the project before the editor gets it, and later state is read back from the
 * editor's own project.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "model/TimeText.h"
#include "settings/Palette.h"
#include "support/TestScreens.h"
#include "timeline/MarkerPanel.h"
#include "timeline/MarkerRow.h"

namespace lumivane {
namespace {

// Adds markers, flag clicks and waits to the canvas fixture. The usual order is addMarkers, then
// open or openActive, then an action, then the matching wait.
struct MarkerPanelTest : testsupport::CanvasFixture {
    // The markers as first made. Edits in the editor don't reach them, so tests take ids and times
    // from here and the present state from markerNow.
    std::vector<Marker> markers;

    // Markers named "M1"… at 1 s, 2 s, … (white).
    void addMarkers(int count) {
        // The project's list is replaced as a whole, while `markers` only grows: a test that calls
        // this twice clears `markers` first, or index 0 would still be a marker of the earlier
        // round.
        SharedList<Marker> list;
        for (int i = 0; i < count; ++i) {
            Marker m;
            m.id = Uuid::random();
            // Index i lies at i + 1 seconds, so markers[2] is "M3" at 3 s.
            m.time = i + 1;
            m.name = "M" + std::to_string(i + 1);
            markers.push_back(m);
            list.push_back(m);
        }
        project.markers = list;
    }
    // Opens the canvas and makes its window active, which keyboard focus needs. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void openActive() {
        open();
        canvas->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
    }
    // A click on a marker's flag in the ruler, as the pointer gives it.
    void clickFlag(const Marker& m) {
        // Four points in is the middle of the 8-point flag area: at 100 points a second M1 is
        // pressed at x = 104. A y of 10 lies within the ruler's 26 points.
        const QPoint at(static_cast<int>(canvas->xForTime(m.time)) + 4, 10);
        QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Null while no popover is up, so a test waits for it before using the result.
    MarkerPanel* panel() const { return qobject_cast<MarkerPanel*>(canvas->markerPopover.data()); }
    bool waitOpen() { return runUntil([&] { return panel() && panel()->isVisible(); }); }
    bool waitClosed() { return runUntil([&] { return !canvas->markerPopover; }); }
    // Null when the project has no marker list or the id is gone. The pointer leads into the
    // editor's project, so look it up again after an edit instead of keeping it.
    const Marker* markerNow(const Uuid& id) const {
        const auto& list = editor->project().markers;
        return list ? list->find([&](const Marker& m) { return m.id == id; }) : nullptr;
    }
    // Typing shows in the project at once but stays one live edit until its timer runs out; undo
    // steps are counted after that.
    bool waitLiveEditEnd() { return runUntil([&] { return !editor->liveTimerArmed(); }); }
};

TEST_F(MarkerPanelTest, AFlagClickOpensItOnTheNameTypingIsOneUndoStepAndReturnClosesIt) {
    addMarkers(1);
    openActive();
    clickFlag(markers[0]);
    ASSERT_TRUE(waitOpen());
    QLineEdit* name = panel()->nameField();
    EXPECT_EQ(name->text(), "M1");
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(panel()->timeLabel()->text().toStdString(), formatTimecode(1, 25));

    // The result is "Intro" and not "M1Intro", so the field must open with its old name selected.
    QTest::keyClicks(name, "Intro");
    EXPECT_EQ(markerNow(markers[0].id)->name, "Intro");  // at once, while typing
    ASSERT_TRUE(waitLiveEditEnd());
    EXPECT_EQ(undoSteps(), 1u);
    editor->undo();
    EXPECT_EQ(markerNow(markers[0].id)->name, "M1");
    editor->redo();

    // Return follows at once, with no wait for the live edit to end: closing must still keep the
    // last character.
    QTest::keyClicks(name, "!");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(editor->editingMarker());
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(markerNow(markers[0].id)->name, "Intro!");
    EXPECT_TRUE(canvas->hasFocus());  // shortcuts reach the timeline again
}

TEST_F(MarkerPanelTest, ASwatchIsOneCommitAndTheChosenOneNone) {
    addMarkers(1);
    openActive();
    // Setting the editing marker opens the panel without any click on the canvas.
    editor->setEditingMarker(markers[0].id);
    ASSERT_TRUE(waitOpen());
    QAbstractButton* green = panel()->swatch(MarkerTint::green);
    EXPECT_EQ(green->toolTip(), "Green");
    EXPECT_TRUE(panel()->swatch(MarkerTint::white)->isChecked());
    QTest::mouseClick(green, Qt::LeftButton);
    EXPECT_EQ(markerNow(markers[0].id)->tint, MarkerTint::green);
    EXPECT_TRUE(green->isChecked());
    EXPECT_FALSE(panel()->swatch(MarkerTint::white)->isChecked());
    EXPECT_EQ(undoSteps(), 1u);
    // A second click on the chosen swatch must neither uncheck it nor record a step.
    QTest::mouseClick(green, Qt::LeftButton);
    EXPECT_TRUE(green->isChecked());
    EXPECT_EQ(undoSteps(), 1u);
    QTest::keyClick(panel(), Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(editor->editingMarker());
}

TEST_F(MarkerPanelTest, TheListAppearsFromTwoMarkersAndScrollsBeyondSeven) {
    struct Case {
        int markers;
        // Rows are 28 points high: 2 give 56 and 7 give 196. Eight would need 224, but the height
        // stays at 196 and the list scrolls.
        int height;  // 0: no list
        bool scrolls;
    } cases[] = {{1, 0, false}, {2, 56, false}, {3, 84, false}, {7, 196, false}, {8, 196, true}};
    for (const Case& c : cases) {
        markers.clear();
        addMarkers(c.markers);
        editor->load(project, std::nullopt, false);
        MarkerPanel panel(*editor, markers[0].id);
        // The panel has to be shown, since a scroll bar inside a hidden parent never counts as
        // visible.
        panel.show();
        if (c.height == 0) {
            EXPECT_FALSE(panel.list()) << c.markers;
            continue;
        }
        ASSERT_TRUE(panel.list()) << c.markers;
        EXPECT_EQ(panel.list()->height(), c.height) << c.markers;
        EXPECT_EQ(panel.list()->verticalScrollBar()->isVisible(), c.scrolls) << c.markers;
        ASSERT_EQ(panel.rows().size(), static_cast<std::size_t>(c.markers));
        EXPECT_TRUE(panel.rows()[0]->current());
        EXPECT_FALSE(panel.rows()[1]->current());
    }
}

TEST_F(MarkerPanelTest, ARowSeeksAndMovesTheOpenPanelToItsMarker) {
    addMarkers(3);
    openActive();
    editor->setEditingMarker(markers[1].id);
    ASSERT_TRUE(waitOpen());
    MarkerPanel* open = panel();
    // Taken before the click, because the same panel object moves and its old place would be lost.
    const int x = open->x();
    QTest::mouseClick(open->rows()[2], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(editor->playhead, 3);
    EXPECT_EQ(editor->editingMarker(), markers[2].id);
    // The editor's marker changes with the click, the panel follows later, so the wait is on the
    // panel's own id.
    ASSERT_TRUE(runUntil([&] { return panel() && panel()->id() == markers[2].id; }));
    EXPECT_EQ(panel(), open);  // the same panel, never closed
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->nameField()->text(), "M3");
    EXPECT_EQ(open->x() - x, 100);  // a second further at 100 points a second
    EXPECT_TRUE(open->rows()[2]->current());
}

// The panel sits right above the ruler, over its marker's flag, with its bottom edge on the ruler's top.
// A click on another marker's row moves it sideways to that flag and never down over the ruler: its
// place is worked out from its whole size, list included. Leaves marker-panel-after-jump.png: the
// canvas with the panel where it stands.
TEST_F(MarkerPanelTest, AfterARowsJumpThePanelStillSitsOnTheRulersTop) {
    struct Case {
        int markers;
        // The list's height plus 142 for the rest: 56 + 142 = 198, 84 + 142 = 226, and with eight
        // markers 196 + 142 = 338.
        int height;  // the panel's whole height
    } cases[] = {{2, 198}, {3, 226}, {8, 338}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        markers.clear();
        addMarkers(c.markers);
        openActive();
        const QPoint first = canvas->mapToGlobal(QPoint(0, 0));
        canvas->move(200, 380);  // room above the canvas for the panel, and beside its first flag
        // The window system may carry out the move later, and places measured before that would be
        // wrong.
        ASSERT_TRUE(runUntil([&] { return canvas->mapToGlobal(QPoint(0, 0)).y() > first.y() + 300; }));
        const auto rulerTop = [&] { return canvas->mapToGlobal(QPoint(0, 0)).y(); };
        const auto flagX = [&](const Marker& m) {
            // QRectF keeps the true middle; the whole-number centre of an 8-point QRect falls half
            // a point or more to the left.
            return QRectF(canvas->markerAnchor(m.time)).center().x() + canvas->mapToGlobal(QPoint(0, 0)).x();
        };

        clickFlag(markers[0]);
        ASSERT_TRUE(waitOpen());
        MarkerPanel* open = panel();
        QApplication::processEvents();
        EXPECT_EQ(open->size(), QSize(270, c.height));
        // QRect's bottom() is the last row inside, top + height − 1, so one more gives the edge
        // that touches the ruler.
        EXPECT_EQ(open->geometry().bottom() + 1, rulerTop());
        EXPECT_NEAR(QRectF(open->geometry()).center().x(), flagX(markers[0]), 1);

        QTest::mouseClick(open->rows()[1], Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return panel() && panel()->id() == markers[1].id; }));
        // A late layout or resize could still shift the panel after its id has changed, so a few
        // turns pass before measuring.
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();  // what a turn later brings
        ASSERT_EQ(panel(), open);
        EXPECT_EQ(open->size(), QSize(270, c.height));
        EXPECT_EQ(open->geometry().bottom() + 1, rulerTop()) << "not over the ruler";
        EXPECT_NEAR(QRectF(open->geometry()).center().x(), flagX(markers[1]), 1);
        EXPECT_TRUE(open->rows()[1]->current());
        EXPECT_FALSE(open->rows()[0]->current());

        if (c.markers == 2) {
            // The canvas with the panel where it stands over it.
            const QPoint origin(canvas->mapToGlobal(QPoint(0, 0)).x(), open->geometry().top());
            // Reaches from the panel's top to the canvas's bottom. Both are drawn at their global
            // place less the origin, which puts the canvas 198 points down, right under the panel.
            QImage scene(canvas->width(), rulerTop() + canvas->height() - origin.y(), QImage::Format_ARGB32_Premultiplied);
            scene.fill(Qt::black);
            QPainter painter(&scene);
            painter.drawImage(canvas->mapToGlobal(QPoint(0, 0)) - origin, canvas->grab().toImage());
            painter.drawImage(open->geometry().topLeft() - origin, open->grab().toImage());
            painter.end();
            EXPECT_FALSE(testsupport::saveScreen(scene, "marker-panel-after-jump").empty());
        }
        editor->setEditingMarker(std::nullopt);
        ASSERT_TRUE(waitClosed());
        // The next round opens a new canvas on a new set of markers.
        canvas.reset();
    }
}

// However many markers, the panel is 270 wide; beyond seven the list scrolls with the theme's bar: no
// arrows, no groove, only a slim handle of ink on the panel's colour.
TEST_F(MarkerPanelTest, ThePanelKeeps270AndTheListScrollsWithTheThemesBar) {
    for (const int count : {2, 7, 8, 20}) {
        SCOPED_TRACE(count);
        markers.clear();
        addMarkers(count);
        editor->load(project, std::nullopt, false);
        MarkerPanel panel(*editor, markers[0].id);
        panel.show();
        QApplication::processEvents();
        EXPECT_EQ(panel.width(), MarkerPanel::panelWidth);
        ASSERT_TRUE(panel.list());
        EXPECT_EQ(panel.list()->width(), MarkerPanel::panelWidth - 28);
        QScrollBar* bar = panel.list()->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), count > 7);
        // Without a visible bar there is nothing more to check.
        if (count <= 7) continue;
        const QImage shown = panel.grab().toImage();
        const QRect barArea(bar->mapTo(&panel, QPoint(0, 0)), bar->size());
        // Where a plain bar has its arrows, at both ends, this one shows the panel's own colour.
        for (const int y : {barArea.top(), barArea.bottom()}) {
            const QColor seen = shown.pixelColor(barArea.center().x(), y);
            // The three channel differences are added up, and a sum of 3 still passes as the same
            // colour.
            EXPECT_LE(std::abs(seen.red() - Palette::panelColor().red()) + std::abs(seen.green() - Palette::panelColor().green()) +
                          std::abs(seen.blue() - Palette::panelColor().blue()),
                      3)
                << y << " " << seen.name().toStdString();
        }
        EXPECT_LE(bar->width(), 11);
        // The rows share the rest, their times whole.
        for (const MarkerRow* row : panel.rows()) EXPECT_EQ(row->width(), panel.list()->viewport()->width());
        if (count == 8) {
            EXPECT_FALSE(testsupport::saveScreen(panel, "marker-panel-eight").empty());
        }
    }
}

TEST_F(MarkerPanelTest, AnchorsStayFourPointsInsideTheCanvas) {
    addMarkers(1);
    open();
    struct Case {
        double time;
        int x;
    } cases[] = {{0, 4}, {0.02, 4}, {3, 300}, {7.99, 796}, {60, 796}};
    for (const Case& c : cases) {
        const QRect anchor = canvas->markerAnchor(c.time);
        EXPECT_EQ(anchor.x(), c.x) << c.time;
        EXPECT_EQ(anchor.size(), QSize(8, 26));
    }
}

TEST_F(MarkerPanelTest, DeleteClosesFirstAndAVanishedMarkerLeavesThePanelHarmless) {
    addMarkers(2);
    openActive();
    editor->setEditingMarker(markers[0].id);
    ASSERT_TRUE(waitOpen());
    EXPECT_EQ(panel()->deleteButton()->toolTip(), "Delete Marker");
    QTest::mouseClick(panel()->deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->editingMarker());
    EXPECT_FALSE(markerNow(markers[0].id));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(undoSteps(), 1u);
    editor->undo();
    EXPECT_TRUE(markerNow(markers[0].id));

    // The marker goes while its panel stays open: no time, no ring, and edits record nothing.
    editor->setEditingMarker(markers[1].id);
    ASSERT_TRUE(waitOpen());
    // Removes the marker behind the panel's back: the editing marker isn't cleared, so the panel
    // stays open.
    editor->commit([&](Project& p) { EditorModel::removeMarker(p, markers[1].id); });
    // Counted after the removal, which is a step of its own.
    const std::size_t steps = undoSteps();
    EXPECT_TRUE(panel()->timeLabel()->text().isEmpty());
    for (const MarkerTint tint : {MarkerTint::white, MarkerTint::red}) EXPECT_FALSE(panel()->swatch(tint)->isChecked());
    QTest::keyClicks(panel()->nameField(), "x");
    QTest::mouseClick(panel()->swatch(MarkerTint::red), Qt::LeftButton);
    // Gives a live edit, had the typing begun one, time to end and show up as a step.
    waitLiveEditEnd();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(panel()->list());  // one marker left
}

TEST_F(MarkerPanelTest, Pictures) {
    addMarkers(3);
    // Changes the project only, before open(); the id in `markers` still fits.
    project.markers.value().edit(1).tint = MarkerTint::green;
    project.markers.value().edit(1).name = "Chorus";
    open();
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        // The theme is set before the panel is built, so each picture comes from a new panel.
        testsupport::useTheme(theme);
        MarkerPanel panel(*editor, markers[1].id);
        panel.show();
        EXPECT_FALSE(testsupport::saveScreen(panel, theme == AppTheme::dark ? "marker-panel" : "marker-panel-light").empty());
    }
}

}  // namespace
}  // namespace lumivane
