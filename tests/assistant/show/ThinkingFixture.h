#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicRun.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "settings/Palette.h"
#include "support/ManualClock.h"
#include "support/ViewTestSupport.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane::testsupport {

// Everything written to standard error while it lives.
class CapturedErrors {
public:
    CapturedErrors() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(::fileno(file_), 2);
    }
    ~CapturedErrors() { restore(); }
    std::string text() {
        restore();
        std::rewind(file_);
        std::string out;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, n);
        return out;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};


// A view that counts the presses and keys that reach it.
class CountingView : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

inline QString itemKeyOf(const Uuid& id) { return QString::fromStdString(id.string()).toUpper(); }

// A 1480 × 940 editor window laid out like the main window: the library with one tile per asset on the
// left, the viewer in the middle, the Magic button in the title strip on the right, and the timeline
// canvas in the lower part, each registered under its anchor. The run's waits are collected for the
// test to fire; its clock and the overlay's are a manual clock.
struct ThinkingFixture : EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<QWidget> window;
    TimelineCanvas* canvas = nullptr;
    CountingView* viewer = nullptr;
    QWidget* magicButton = nullptr;
    QWidget* libraryList = nullptr;
    std::vector<QWidget*> tiles;
    ManualClock clock;
    Project project;
    struct Wait {
        double seconds;
        std::function<void()> work;
    };
    std::vector<Wait> waits;
    int beeps = 0;

    void SetUp() override {
        EditorTest::SetUp();
        useTheme(AppTheme::dark);
        MagicState::shared().setStage(std::nullopt);
        MagicState::shared().setBusy(false);
        MagicState::shared().setStatus(std::nullopt);
        MagicRun::Hooks& hooks = MagicRun::hooks();
        hooks.clock = clock.clock();
        hooks.after = [this](double seconds, std::function<void()> work) { waits.push_back({seconds, std::move(work)}); };
        hooks.beep = [this] { ++beeps; };
        hooks.date = [] { return 700000000.0; };
    }
    void TearDown() override {
        if (MagicShow::current()) MagicShow::current()->revert();
        if (MagicThinking::current()) MagicThinking::current()->dismiss();
        if (MagicThinking::leaving()) MagicThinking::leaving()->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MagicRun::resetHooks();
        window.reset();
        editor.reset();
    }

    // The editor over the project, and the window (shown unless `show` is false); `setup` as makeEditor's.
    void open(std::vector<std::string> arguments = {"lumivane"}, bool show = true, EditorSetup setup = {}) {
        editor = makeEditor(std::move(arguments), std::move(setup));
        editor->load(project, std::nullopt, false);
        project = editor->project();
        window = std::make_unique<QWidget>();
        window->resize(1480, 940);
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, Palette::bgColor());
        window->setPalette(palette);
        const auto panel = [&](QWidget* w, QRect at, QColor color) {
            w->setGeometry(at);
            w->setAutoFillBackground(true);
            QPalette p = w->palette();
            p.setColor(QPalette::Window, color);
            w->setPalette(p);
            return w;
        };
        QWidget* library = panel(new QWidget(window.get()), QRect(8, 52, 260, 520), Palette::panelColor());
        MagicAnchors::put(QStringLiteral("library"), library);
        libraryList = panel(new QWidget(library), QRect(0, 40, 260, 480), Palette::panelColor());
        MagicAnchors::put(QStringLiteral("libraryList"), libraryList);
        tiles.clear();
        for (std::size_t i = 0; i < project.assets.size(); ++i) {
            const QRect at(12 + static_cast<int>(i % 2) * 122, 12 + static_cast<int>(i / 2) * 84, 112, 72);
            QWidget* tile = panel(new QWidget(libraryList), at, Palette::raisedColor());
            MagicAnchors::put(itemKeyOf(project.assets[i].id), tile);
            tiles.push_back(tile);
        }
        viewer = static_cast<CountingView*>(panel(new CountingView(window.get()), QRect(300, 80, 560, 360), QColor(12, 12, 14)));
        viewer->setFocusPolicy(Qt::StrongFocus);
        MagicAnchors::put(QStringLiteral("viewer"), viewer);
        magicButton = panel(new QWidget(window.get()), QRect(1320, 12, 84, 26), Palette::accentColor());
        MagicAnchors::put(QStringLiteral("magicButton"), magicButton);
        canvas = new TimelineCanvas(*editor, window.get());
        canvas->setGeometry(0, 600, 1480, 340);
        if (show) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    // Steps the overlay through `seconds` of frames at 60 a second.
    static void frames(MagicThinking* overlay, ManualClock& clock, double seconds) {
        const int n = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < n && overlay; ++i) {
            clock.advance(1.0 / 60);
            overlay->step();
        }
    }
    void frames(MagicThinking* overlay, double seconds) { frames(overlay, clock, seconds); }

    MagicThinking* beginOverlay(const QColor& color = QColor::fromRgbF(0.95f, 0.95f, 0.95f)) {
        MagicThinking* overlay = MagicThinking::begin(*editor, QStringLiteral("Local"), color, clock.clock());
        if (overlay) overlay->random.seed(7);
        return overlay;
    }

    // Fires the collected waits in order until none is left or `until` says stop; answers how many ran.
    int fireWaits(const std::function<bool()>& until = {}) {
        int fired = 0;
        while (!waits.empty() && !(until && until())) {
            Wait next = std::move(waits.front());
            waits.erase(waits.begin());
            clock.advance(next.seconds);
            next.work();
            ++fired;
        }
        return fired;
    }

    MediaAsset asset(const std::string& name, MediaKind kind, double duration) {
        MediaAsset a = assetAt("/media/" + name);
        a.name = name;
        a.kind = kind;
        a.endSecond = duration;
        project.assets.push_back(a);
        return a;
    }
    // The media store has opened the asset (a runtime without tracks, or its still, is there).
    void opened(const MediaAsset& a) {
        if (a.kind == MediaKind::image) {
            editor->media().stills[a.id] = QImage(8, 8, QImage::Format_RGB32);
        } else {
            editor->media().runtimes[a.id] = std::make_shared<MediaRuntime>(std::make_shared<av::MediaFileInfo>());
        }
    }
};

}  // namespace lumivane::testsupport
