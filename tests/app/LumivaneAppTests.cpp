// The application as the program makes it: its window, menus and settings window, and the About panel.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "app/AboutPanel.h"
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "app/ContentView.h"
#include "app/LumivaneApp.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "editor/EditorModel.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/FullDisk.h"
#include "platform/TempFolder.h"
#include "platform/files/ProjectFile.h"
#include "platform/prefs/Preferences.h"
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

// F makes the window the full-screen viewer; the window system then takes full screen away (its own key,
// or a message to the window): the viewer-only layout ends and the window comes back as it was, its menu
// bar, toolbar, library, inspector and timeline with it. Leaves window-after-full-screen-left.png.
TEST(LumivaneApp, FullScreenTakenAwayByTheWindowSystemBringsTheWholeWindowBack) {
    AppHooks hooks;
    hooks.startUpdates = [] {};
    LumivaneApp app({}, hooks, {"lumivane"});
    MainWindow& window = *app.window();
    window.resize(1100, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize before = window.size();
    ContentView& content = *app.content();

    app.editor()->toggleViewerOnly();
    QApplication::processEvents();
    ASSERT_TRUE(app.editor()->viewerOnly());
    ASSERT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(window.menuWidget()->isVisible());
    EXPECT_FALSE(app.toolbar()->isVisible());
    EXPECT_FALSE(content.timeline()->isVisible());

    window.windowHandle()->setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !app.editor()->viewerOnly(); }));
    QApplication::processEvents();
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.size(), before);
    EXPECT_TRUE(window.menuWidget()->isVisible());
    EXPECT_TRUE(app.toolbar()->isVisible());
    for (QWidget* pane : {content.library(), content.inspector(), content.timeline()}) EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(testsupport::saveScreen(window.grab().toImage(), "window-after-full-screen-left").empty());

    // F again makes it the viewer again, and leaves it as before.
    app.editor()->toggleViewerOnly();
    QApplication::processEvents();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(content.timeline()->isVisible());
    app.editor()->toggleViewerOnly();
    QApplication::processEvents();
    EXPECT_EQ(window.size(), before);
    EXPECT_TRUE(content.timeline()->isVisible());
}

TEST(WindowPlacement, AWindowSitsOverTheMiddleOfAnotherInsideTheScreen) {
    const QRect screen(0, 30, 1920, 1050);  // a panel across the top
    struct Case {
        const char* name;
        QRect over;
        QSize frame;
        QPoint place;
    };
    const Case cases[] = {
        {"centred", {100, 100, 1480, 940}, {600, 640}, {540, 250}},
        {"kept off the left edge", {-900, 100, 1000, 700}, {600, 640}, {0, 130}},
        {"kept above the bottom", {900, 700, 1200, 900}, {600, 640}, {1200, 440}},
        {"kept below the panel", {200, 0, 1000, 200}, {600, 640}, {400, 30}},
        {"too tall keeps its top on the screen", {0, 0, 1920, 1080}, {600, 1200}, {660, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredPlace(c.frame, c.over, screen), c.place);
    }
    EXPECT_EQ(centredPlace({600, 640}, QRect(100, 100, 1480, 940), QRect()), QPoint(540, 250)) << "no screen: centred";
}

TEST(LumivaneApp, SettingsOpensCentredOnTheMainWindowEachTimeItOpens) {
    AppHooks hooks;
    hooks.startUpdates = [] {};
    LumivaneApp app({}, hooks, {"lumivane"});
    MainWindow& main = *app.window();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect usable = main.screen()->availableGeometry();
    const auto expected = [&](const QWidget& settings) {
        return centredPlace(settings.frameGeometry().size(), main.frameGeometry(), usable);
    };

    main.move(usable.topLeft() + QPoint(120, 0));
    app.openSettings();
    QWidget* settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->pos(), usable.topLeft()) << "not in the corner";
    EXPECT_EQ(settings->pos(), expected(*settings));

    // Moved while it is open, it stays where the person put it; closed and opened again, it is centred.
    settings->move(usable.topLeft());
    app.openSettings();
    EXPECT_EQ(settings->pos(), usable.topLeft());
    settings->close();
    main.move(usable.topLeft() + QPoint(40, 0));
    app.openSettings();
    EXPECT_EQ(settings->pos(), expected(*settings));
}

// A document "Film.lumi" of an empty project at 30 frames a second in the folder.
std::filesystem::path filmAt30(const testsupport::TempFolder& folder) {
    const std::filesystem::path document = folder / "Film.lumi";
    Project project;
    project.fps = 30;
    EXPECT_TRUE(writeProjectFile(document, project, SavedDocument::Style::document).ok());
    return document;
}

TEST(LumivaneApp, SigtermWithASaveThatFailsKeepsTheChangesAndEndsWithoutAsking) {
    testsupport::TempFolder folder;
    const std::filesystem::path document = filmAt30(folder);
    std::error_code ignored;
    std::filesystem::remove(EditorModel::recoveryURL(), ignored);

    QEventLoop loop;
    std::vector<int> exits;
    AppHooks hooks;
    hooks.startUpdates = [] {};
    hooks.exit = [&](int status) {
        exits.push_back(status);
        loop.quit();
    };
    LumivaneApp app({}, hooks, {"lumivane"});
    app.window()->show();
    app.editor()->open(document);
    app.editor()->commit([](Project& p) { p.fps = 25; });
    testsupport::FullDisk full(document);

    // A question would wait for a person who isn't there: each one is noted and dismissed.
    QStringList questions;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            questions.push_back(modal->windowTitle());
            modal->close();
            loop.quit();
        }
    });
    watch.start(10);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    loop.exec();

    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(exits, std::vector<int>{0});
    auto recovered = readProjectFile(EditorModel::recoveryURL());
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(recovered.value().fps, 25);
    EXPECT_EQ(readProjectFile(document).value().fps, 30);
    std::filesystem::remove(EditorModel::recoveryURL(), ignored);
}

// SIGTERM while a worker is caught in long work that no stop reaches (a picture being drawn, say): the
// change is saved first, and the end of the program doesn't wait for the worker: the deadline ends it,
// saying so, with a status that is no success. Tried in a child process, which the program's end leaves;
// the worker there is let go only by a guard against hanging, after which a program that waited for it
// ends with status 9. The deadline's wait is the test's own: it tells how long it was asked to wait and
// returns at once.
TEST(LumivaneApp, SigtermSavesAndEndsWhileAWorkerIsCaughtInLongWork) {
    // The child runs this test from its start: it takes the document the parent made.
    const char* const handedKey = "LUMIVANE_TEST_SIGTERM_DOCUMENT";
    const char* handed = std::getenv(handedKey);
    testsupport::TempFolder folder;
    const std::filesystem::path document = handed ? std::filesystem::path(handed) : filmAt30(folder);
    ::setenv(handedKey, document.c_str(), 1);

    const auto endWithAWorkerCaught = [&document] {
        struct Latch {
            std::mutex lock;
            std::condition_variable opened;
            bool open = false;
        };
        auto latch = std::make_shared<Latch>();
        auto busy = DispatchQueue::serial("lumivane.caught");
        busy->async([latch] {
            std::unique_lock hold(latch->lock);
            latch->opened.wait_for(hold, std::chrono::seconds(60), [&] { return latch->open; });
        });
        {
            AppHooks hooks;
            hooks.startUpdates = [] {};
            hooks.signalEndWait = [](std::chrono::milliseconds grace) {
                const std::string line = "The deadline waits " + std::to_string(grace.count()) + " ms.\n";
                [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
            };
            LumivaneApp app({}, hooks, {"lumivane"});
            app.editor()->open(document);
            app.editor()->commit([](Project& p) { p.fps = 25; });
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            if (app.run() != 0) std::_Exit(8);
        }
        busy.reset();  // waits for its worker, as the services' queues do for theirs
        DispatchQueue::finishAll();
        std::_Exit(9);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWithAWorkerCaught(), ::testing::ExitedWithCode(1),
                "The deadline waits 3000 ms\\.\nLumivane: background work did not stop; ending without it\\.");
    ::unsetenv(handedKey);
    const auto saved = readProjectFile(document);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(saved.value().fps, 25);
}

TEST(LumivaneApp, SettingsThatCantBeSavedAreToldOnceInTheProgramAlert) {
    AppHooks hooks;
    hooks.startUpdates = [] {};
    LumivaneApp app({}, hooks, {"lumivane"});
    app.window()->show();
    Preferences& preferences = Preferences::shared();

    QStringList told;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QStringList texts;
            for (const QLabel* label : modal->findChildren<QLabel*>()) texts << label->text();
            told << texts.join(" | ");
            modal->close();
        }
    });
    watch.start(10);
    {
        testsupport::FullDisk full(preferences.file());
        preferences.set("testSetting", 1);
        preferences.set("testSetting", 2);
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return !told.isEmpty(); }, 30000));
    preferences.remove("testSetting");  // saved again: nothing more to tell
    QApplication::processEvents();
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told[0].contains("There is a problem with your settings.")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("No space left on device")) << told[0].toStdString();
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
