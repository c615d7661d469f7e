// The application as the program makes it: its window, menus and settings window, and the About panel.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AboutPanel.h"
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "app/LumivaneApp.h"
#include "app/MainWindow.h"
#include "editor/EditorModel.h"
#include "settings/Palette.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

TEST(LumivaneApp, TheDocumentsOfALaunchAreItsArgumentsUnlessItIsScripted) {
    const auto documents = LumivaneApp::documentArguments({"lumivane", "a.lumi", "/b/c.mov"});
    ASSERT_TRUE(documents);
    ASSERT_EQ(documents->size(), 2u);
    EXPECT_TRUE((*documents)[0].is_absolute());
    EXPECT_EQ((*documents)[0].filename(), "a.lumi");
    EXPECT_EQ((*documents)[1], "/b/c.mov");
    EXPECT_EQ(LumivaneApp::documentArguments({"lumivane"}), std::vector<std::filesystem::path>{});
    EXPECT_EQ(LumivaneApp::documentArguments({"lumivane", "a.lumi", "--dump-menu"}), std::nullopt);
}

TEST(LumivaneApp, SettingsOpensOneWindowTitledSettings) {
    AppHooks hooks;
    hooks.startUpdates = [] {};
    LumivaneApp app({}, hooks, {"lumivane"});
    app.window()->show();
    EXPECT_EQ(app.window()->windowTitle(), "Lumivane");
    EXPECT_EQ(app.delegate()->model(), app.editor());  // attached as it was shown

    QAction* settings = app.menus()->action("openSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+,"));
    settings->trigger();
    QWidget* window = app.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Settings");
    EXPECT_TRUE(window->isVisible());
    settings->trigger();
    EXPECT_EQ(app.settingsWindow(), window);
    int settingsWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Settings") ++settingsWindows;
    EXPECT_EQ(settingsWindows, 1);
}

TEST(AboutPanel, CreditsLinkFFmpegAndTheLicence) {
    EXPECT_EQ(AboutPanel::credits(),
              "Uses <a href=\"https://ffmpeg.org/\">FFmpeg</a>, licensed under the "
              "<a href=\"https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html\">LGPL 2.1</a>");
    QString plain;
    AboutPanel::appendCredit(plain, "FFmpeg", "not a url");
    AboutPanel::appendCredit(plain, " & more", "");
    EXPECT_EQ(plain, "FFmpeg &amp; more");

    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        AboutPanel panel;
        panel.show();
        QApplication::processEvents();
        EXPECT_EQ(panel.windowTitle(), "About Lumivane");
        auto* credits = panel.findChild<QLabel*>("credits");
        ASSERT_NE(credits, nullptr);
        EXPECT_TRUE(credits->openExternalLinks());
        testsupport::saveScreen(panel, "about-" + std::string(rawValue(theme)));
    }
}

}  // namespace
}  // namespace lumivane
