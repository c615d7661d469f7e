#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorTestSupport.h"
#include "model/ProjectQueries.h"
#include "support/Clips.h"
#include "support/ViewTestSupport.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane::testsupport {

// An 800 × 300 canvas at 100 points per second over a 25 fps project (V1, V2, A1, A2 unless the test
// changes them) that each test fills before open(). Live edits end 60 ms after their last step.
struct CanvasFixture : EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;
    Project project;

    void SetUp() override {
        EditorTest::SetUp();
        useTheme(AppTheme::dark);
        EditorSetup setup;
        setup.liveEditEndDelay = std::chrono::milliseconds(60);
        editor = makeEditor({"lumivane", "--selftest"}, setup);
        project.fps = 25;
    }
    void TearDown() override {
        canvas.reset();
        editor.reset();
    }

    Uuid video(std::size_t i) const { return project.videoTracks[i].id; }
    Uuid audio(std::size_t i) const { return project.audioTracks[i].id; }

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
    void pass() {
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas->drawPass(painter);
    }

    const Clip* byID(const Uuid& id) const { return lumivane::clip(editor->project(), id); }
    // The middle of a track's row, and a point there at a time.
    double rowY(const Uuid& track) const {
        const auto row = canvas->layout.row(track);
        return canvas->coordinates().viewY(row->y + row->height / 2);
    }
    QPointF at(const Uuid& track, double time) const { return {canvas->xForTime(time), rowY(track)}; }
    std::size_t undoSteps() const { return editor->history().undoStack().size(); }
};

// Menu lookups: the item titled `title` in the menu (submenus by their title too), none when absent.
inline QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->text() == title) return action;
    return nullptr;
}
inline QMenu* submenu(const QMenu& menu, const QString& title) {
    QAction* action = item(menu, title);
    return action ? action->menu() : nullptr;
}
// The titles in order, separators as "-".
inline std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions())
        out.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
    return out;
}

}  // namespace lumivane::testsupport
