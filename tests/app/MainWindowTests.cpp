// The main window: its size, its frame kept across launches, the first launch's fill and closing it.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/FirstLaunchFill.h"
#include "app/MainWindow.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    testsupport::TempFolder home;
    Preferences prefs{home / "preferences.json"};
};

TEST_F(MainWindowTest, ItOpensAtItsDefaultSizeAndKeepsItsFrameForTheNextLaunch) {
    {
        MainWindow window(prefs);
        EXPECT_EQ(window.objectName(), "main");
        EXPECT_EQ(window.size(), QSize(1480, 940));
        EXPECT_EQ(window.minimumSize(), QSize(1080, 680));
        EXPECT_FALSE(window.restoreFrame());  // nothing kept yet
        window.setGeometry(40, 30, 1200, 800);
        window.show();
        window.close();
    }
    MainWindow next(prefs);
    EXPECT_TRUE(next.restoreFrame());
    EXPECT_EQ(next.geometry().size(), QSize(1200, 800));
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

}  // namespace
}  // namespace lumivane
