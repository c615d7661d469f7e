// The main window: its size, its frame kept across launches and kept on screen, the first launch's fill
// and closing it.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/FirstLaunchFill.h"
#include "app/MainWindow.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    testsupport::TempFolder home;
    Preferences prefs{home / "preferences.json"};

    // Screens of the test's own; the window manager's frame appears once `framed` is set.
    std::vector<QRect> areas{QRect(0, 0, 1920, 1080)};
    QMargins frame{1, 24, 1, 1};
    bool framed = false;
    ScreenSource screens() {
        return {[this] { return areas; }, [this](const QWidget&) { return framed ? frame : QMargins(); }};
    }

    // The frame is put on as a window manager does it: the window moves by the frame's top left. Then
    // the window has seen its frame.
    static void putFrameOn(QWidget& window, MainWindowTest& test) {
        test.framed = true;
        window.setGeometry(window.geometry().translated(test.frame.left(), test.frame.top()));
        EXPECT_TRUE(testsupport::spinUntil([&] { return !screenFitPending(window); }));
    }
};

TEST_F(MainWindowTest, ItOpensAtItsDefaultSizeAndKeepsItsFrameForTheNextLaunch) {
    {
        MainWindow window(prefs, nullptr, screens());
        EXPECT_EQ(window.objectName(), "main");
        EXPECT_EQ(window.size(), QSize(1480, 940));
        EXPECT_EQ(window.minimumSize(), QSize(1080, 680));
        EXPECT_FALSE(window.restoreFrame());  // nothing kept yet
        window.setGeometry(40, 30, 1200, 800);
        window.show();
        window.close();
    }
    MainWindow next(prefs, nullptr, screens());
    EXPECT_TRUE(next.restoreFrame());
    EXPECT_EQ(next.geometry().size(), QSize(1200, 800));
}

TEST(ScreenFit, AFrameLandsOnTheScreenOfItsCentreAndMovesTheLeastWayInside) {
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 2560, 1440), laptop(0, 0, 1366, 740);
    struct Case {
        const char* name;
        QRect frame;
        std::vector<QRect> areas;
        QRect landing, fitted;
    };
    const std::vector<Case> cases = {
        {"inside its screen", QRect(100, 50, 800, 600), {left, right}, left, QRect(100, 50, 800, 600)},
        {"centre on the right-hand screen", QRect(1800, 100, 800, 600), {left, right}, right, QRect(1920, 100, 800, 600)},
        {"off every screen: the one it overlaps most", QRect(-700, 900, 800, 600), {left, right}, left,
         QRect(0, 480, 800, 600)},
        {"touching none: the primary", QRect(5000, 3000, 800, 600), {left, right}, left, QRect(1120, 480, 800, 600)},
        {"from a larger monitor", QRect(0, 20, 1920, 1080), {laptop}, laptop, laptop},
        {"from a departed monitor", QRect(2000, 100, 2400, 1300), {laptop}, laptop, laptop},
        {"taller only", QRect(300, -40, 900, 900), {laptop}, laptop, QRect(300, 0, 900, 740)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen_fit::landingArea(c.frame, c.areas), c.landing);
        EXPECT_EQ(screen_fit::fittedInto(c.frame, c.landing), c.fitted);
    }
    EXPECT_TRUE(screen_fit::landingArea(QRect(0, 0, 10, 10), {}).isEmpty());
}

// A frame kept on a 1920 × 1080 monitor comes back on a 1024 × 600 screen (smaller than the window's
// least size): the window and its frame fit the screen, before and after the window manager frames it.
TEST_F(MainWindowTest, ARestoredFrameIsKeptInsideTheScreenItLandsOnOnceItsFrameIsKnown) {
    struct Case {
        const char* name;
        QRect stored;
    };
    const std::vector<Case> cases = {
        {"filling the larger monitor", QRect(0, 20, 1920, 1080)},
        {"on a monitor to the right that is gone", QRect(2000, 100, 1600, 1000)},
    };
    const QRect netbook(0, 0, 1024, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framed = false;
        areas = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        {
            MainWindow before(prefs, nullptr, screens());
            before.setGeometry(c.stored);
            before.saveFrame();
        }
        areas = {netbook};
        MainWindow window(prefs, nullptr, screens());
        ASSERT_TRUE(window.restoreFrame());
        EXPECT_EQ(window.geometry(), netbook);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        putFrameOn(window, *this);
        EXPECT_EQ(window.geometry().marginsAdded(frame), netbook);
        EXPECT_EQ(window.minimumSize(), netbook.marginsRemoved(frame).size());

        // Once framed, the window is the person's to move.
        window.setGeometry(QRect(QPoint(300, 200), window.size()));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.geometry().topLeft(), QPoint(300, 200));
    }
}

TEST_F(MainWindowTest, AFrameThatFitsComesBackWhereItWas) {
    {
        MainWindow before(prefs, nullptr, screens());
        before.setGeometry(200, 150, 1200, 800);
        before.saveFrame();
    }
    MainWindow window(prefs, nullptr, screens());
    ASSERT_TRUE(window.restoreFrame());
    EXPECT_EQ(window.geometry(), QRect(200, 150, 1200, 800));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 680));

    // Nothing kept: the default size is kept inside a smaller screen too.
    Preferences fresh(home / "fresh.json");
    areas = {QRect(0, 0, 1366, 768)};
    MainWindow first(fresh, nullptr, screens());
    EXPECT_FALSE(first.restoreFrame());
    EXPECT_EQ(first.geometry(), QRect(0, 0, 1366, 768));
}

TEST_F(MainWindowTest, ClosingAsksFirstAndStaysOpenWhenRefused) {
    MainWindow window(prefs);
    bool allowed = false;
    int asked = 0;
    window.canClose = [&] {
        ++asked;
        return allowed;
    };
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    allowed = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(prefs.contains(MainWindow::geometryKey));
}

TEST_F(MainWindowTest, TheFirstLaunchFillsTheScreenOnceAndOnlyTheMainWindow) {
    QWidget settings;
    settings.setObjectName("settings");
    EXPECT_FALSE(fillScreenOnFirstLaunch(settings, prefs));
    EXPECT_FALSE(prefs.contains("filledScreenOnFirstLaunch"));

    QWidget window;  // a main window without the main window's minimum size
    window.setObjectName("main");
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(fillScreenOnFirstLaunch(window, prefs));
    EXPECT_EQ(window.frameGeometry(), window.screen()->availableGeometry());
    EXPECT_EQ(prefs.boolValue("filledScreenOnFirstLaunch"), true);

    // The next launch leaves the window as it is.
    window.resize(300, 200);
    EXPECT_FALSE(fillScreenOnFirstLaunch(window, prefs));
    EXPECT_EQ(window.size(), QSize(300, 200));
}

// The first launch fills a 1366 × 768 screen; the window manager's frame, put on after the window is
// shown, makes the window smaller so that the frame still fills the screen.
TEST_F(MainWindowTest, TheFirstLaunchFillsTheScreenWithTheFrameTheWindowManagerAddsLater) {
    const QRect laptop(0, 0, 1366, 768);
    areas = {laptop};
    MainWindow window(prefs, nullptr, screens());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(fillScreenOnFirstLaunch(window, prefs, window.screens()));
    EXPECT_EQ(window.geometry(), laptop);
    putFrameOn(window, *this);
    EXPECT_EQ(window.geometry(), QRect(1, 24, 1364, 743));
    EXPECT_EQ(window.geometry().marginsAdded(frame), laptop);
}

// Swallows the resize events of one window: the widget on it hears of moves only.
class ResizesLost : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Resize; }
};

// The order seen under openbox: the fill is under way with the window manager's frame known when the
// window manager, still placing the window, puts it where it meant to at the size it was mapped with. The
// widget hears only of the move and keeps the size it asked for, so asking for that size again would
// send only a move: the window would stay small while the content is laid out for the whole screen. The
// window itself must end up filling the frame.
TEST_F(MainWindowTest, TheFirstLaunchFillsTheWindowItselfWhenTheWidgetMissedTheWindowManagersSize) {
    frame = QMargins(4, 24, 4, 4);  // the offscreen platform itself keeps windows 2 points from the left edge
    MainWindow window(prefs, nullptr, screens());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(fillScreenOnFirstLaunch(window, prefs, window.screens()));
    const QRect filled = areas[0].marginsRemoved(frame);
    framed = true;
    window.setGeometry(window.geometry().translated(frame.left(), frame.top()));
    ASSERT_TRUE(testsupport::spinUntil([&] { return window.geometry() == filled; }));
    ASSERT_TRUE(screenFitPending(window));

    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    ResizesLost lost;
    handle->installEventFilter(&lost);
    handle->setGeometry(QRect(220, 77, MainWindow::defaultWidth, MainWindow::defaultHeight));
    QCoreApplication::processEvents();
    handle->removeEventFilter(&lost);
    ASSERT_EQ(window.size(), filled.size()) << "the widget kept the size it asked for";

    ASSERT_TRUE(testsupport::spinUntil([&] { return !screenFitPending(window); }));
    EXPECT_EQ(handle->geometry(), filled) << "the window itself fills the frame";
    EXPECT_EQ(window.geometry(), filled);
}

}  // namespace
}  // namespace lumivane
