#pragma once

#include <QMainWindow>

#include <functional>

#include "app/ScreenFit.h"

namespace lumivane {

class Preferences;

// The one main window, titled "Lumivane", named "main": 1480 × 940 at first, at least 1080 × 680. Its
// frame is kept in the preference "mainWindowGeometry" when it closes and the program quits (the desktop
// restores no window frames), and restored at the next launch, kept inside the available area of the
// screen it lands on (a frame kept on a larger or a departed monitor moves and shrinks to fit).
//
// It is made with a bare pane that takes the keyboard focus; the shell then installs the real content
// (ContentView) and its timeline pane. The shell plugs in through onShown (attach the editor, install
// the keyboard dispatcher) and canClose (closing the window quits the program, after the editor's close
// check).
//
// Thread contract: main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1480;
    static constexpr int defaultHeight = 940;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 680;
    static constexpr const char* geometryKey = "mainWindowGeometry";

    // screens: where the window may go (none: the window system's screens and frames).
    explicit MainWindow(Preferences& preferences, QWidget* parent = nullptr, ScreenSource screens = {});
    ~MainWindow() override;

    // The pane that holds the timeline.
    QWidget* timelinePane() const { return timelinePane_; }
    // Replaces the content; `timelinePane` (inside it) takes the focus.
    void installContent(QWidget* content, QWidget* timelinePane);

    // Runs every time the window is shown.
    std::function<void()> onShown;
    // Asked when the window is about to close; false keeps it open. Empty: it closes.
    std::function<bool()> canClose;

    // Keeps the frame in the preference / takes it back from there (false when none was kept or it
    // could not be used); either way the frame is then kept inside the screen's available area.
    void saveFrame();
    bool restoreFrame();
    const ScreenSource& screens() const { return screens_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Preferences& preferences_;
    const ScreenSource screens_;
    QWidget* timelinePane_;
};

}  // namespace lumivane
