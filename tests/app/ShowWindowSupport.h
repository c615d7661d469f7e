#pragma once

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/LumivaneApp.h"
#include "app/MainWindow.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "support/ViewTestSupport.h"

namespace lumivane::testsupport {

// The program's main window, asked for 1480 × 940 (it keeps inside the offscreen screen, so it may get
// less), over a project of six library items ("Shot 0" … "Shot 5", 10 s of video without sound) and
// one 4 s clip of the first on V1; shown, active and exposed, in the dark theme.
struct ShowWindow : ::testing::Test {
    std::unique_ptr<LumivaneApp> app;
    QWidget* window = nullptr;
    // Changes the program's hooks before the window is made (empty: the program's own).
    std::function<void(AppHooks&)> adjustHooks;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void open() {
        useTheme(AppTheme::dark);
        AppHooks hooks = programHooks();
        hooks.startUpdates = [] {};
        if (adjustHooks) adjustHooks(hooks);
        app = std::make_unique<LumivaneApp>(std::function<bool()>{}, hooks, QStringList{"lumivane"});
        Project project;
        for (int i = 0; i < 6; ++i) project.assets.push_back(assetAt("/nowhere/Shot " + std::to_string(i) + ".mov"));
        project.clips.push_back(clipOn(project.videoTracks[0].id, 0, 4, project.assets[0].id));
        app->editor()->load(project, std::nullopt, false);
        window = app->window();
        window->resize(1480, 940);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
    }
    void TearDown() override {
        if (MagicShow::current()) MagicShow::current()->revert();
        app.reset();
    }
};

}  // namespace lumivane::testsupport
