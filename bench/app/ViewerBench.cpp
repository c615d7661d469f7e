// The viewer's paint of a 1080p frame, and the main window made from nothing to its first paint.
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/ContentView.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "app/PreviewSurface.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

EditorSetup quietSetup(Preferences& prefs) {
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.arguments = std::vector<std::string>{"lumivane"};
    return setup;
}

av::VideoFrame frame1080() {
    av::VideoFrame frame;
    frame.width = 1920;
    frame.height = 1080;
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(frame.width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(frame.bytesPerLine) * frame.height);
    for (std::size_t i = 0; i < frame.pixels->size(); ++i) (*frame.pixels)[i] = std::uint8_t(i * 31 % 251);
    for (std::size_t i = 3; i < frame.pixels->size(); i += 4) (*frame.pixels)[i] = 255;
    return frame;
}

// One paint of the surface showing a 1920 × 1080 frame, at 1000 × 563, 1280 × 720 and 1:1, into a
// target made once (the window's backing store in the program).
void BM_ViewerPaint(benchmark::State& state) {
    static const QSize sizes[] = {{1000, 563}, {1280, 720}, {1920, 1080}};
    const QSize size = sizes[state.range(0)];
    const benchsupport::BenchFolder home("lumivane-viewer-bench");
    Preferences prefs(home.path() / "prefs.json");
    EditorModel editor(quietSetup(prefs));
    PreviewSurface surface(editor);
    surface.resize(size);
    surface.showFrame(frame1080());
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        surface.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_ViewerPaint)->Name("BM_ViewerPaint/1080")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor, the main window with its content and toolbar made and shown until the first paint; nothing
// to restore.
void BM_FirstWindow(benchmark::State& state) {
    const benchsupport::BenchFolder home("lumivane-window-bench");
    for (auto _ : state) {
        Preferences prefs(home.path() / "prefs.json");
        ShortcutStore keys(prefs);
        MagicState magic;
        auto editor = std::make_unique<EditorModel>(quietSetup(prefs));
        MainWindow window(prefs);
        auto* content = new ContentView(*editor, prefs, magic, ContentView::Hooks{}, {"lumivane"});
        window.installContent(content, content->timeline());
        window.addToolBar(new MainToolbar(*editor, prefs, keys, new QWidget, MagicButton::Hooks{}, &window));
        window.show();
        QImage first(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&first);
        benchmark::DoNotOptimize(first.constBits());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace lumivane
