#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppHooks.h"

namespace lumivane {

class AppDelegate;
class AppMenus;
class ContentView;
class MainToolbar;
class ViewerFullScreen;
class DocumentChannel;
class EditorModel;
class MainWindow;
class Preferences;
class ShortcutDispatcher;
class ShortcutStore;
class TerminationSignals;

// The application: what start-up makes and in which order, and how the program quits. Main thread only.
//
// Start-up, after main() has run the earlier-product migration and handed the documents to an already
// running copy when there is one: a self-check mode asked for on the command line starts (startSelfCheck,
// which main() gives: it starts the mode the launch asks for and says whether one runs) and no window
// is shown; otherwise the delegate is made and given the launch's documents (every argument, made
// absolute, when none begins with "--"), then the editor (which starts its launch routine), the main
// window with its menus and the keyboard dispatcher, and the theme is applied. When the event loop runs,
// launching finishes:
//   1. (posted) later launches' documents are listened for (DocumentChannel)
//   2. (posted) the delegate is no longer launching
//   3. the main window fills its screen on the very first launch
//   4. (posted) the menus are pruned
//   5. with "--dump-menu": 4 s later, the menu dump on standard error
//   6. 1 s later, software updates start, unless an argument begins with "--"
//
// Quitting: closing the main window or File ▸ Quit asks the editor's close check (which autosaves, or
// asks about unsaved changes with autosave off; Cancel keeps the program running); on the way out the
// editor autosaves and the window's frame is kept. SIGTERM and SIGINT autosave and quit without asking;
// once the event loop has ended after one, the rest of the end is bounded (QuitDeadline).
// A desktop logout asks like a quit when it lets the program ask, and otherwise autosaves.
class LumivaneApp : public QObject {
    Q_OBJECT

public:
    using Path = std::filesystem::path;

    explicit LumivaneApp(const std::function<bool()>& startSelfCheck, AppHooks hooks = programHooks(),
                         QStringList arguments = {});
    ~LumivaneApp() override;

    // Shows the main window and runs the event loop; returns the exit code.
    int run();

    // The documents of a launch: every argument after the program made absolute, or none when an
    // argument begins with "--" (a scripted or self-check run).
    static std::optional<std::vector<Path>> documentArguments(const QStringList& arguments);

    // File ▸ Quit: quits when the editor's close check lets it.
    void quit();
    // File ▸ Settings…: the one settings window, made on first use and brought to the front.
    void openSettings();

    AppDelegate* delegate() const { return delegate_.get(); }
    EditorModel* editor() const { return editor_.get(); }
    MainWindow* window() const { return window_.get(); }
    AppMenus* menus() const { return menus_; }
    ShortcutDispatcher* dispatcher() const { return dispatcher_; }
    QWidget* settingsWindow() const { return settings_; }
    ContentView* content() const { return content_; }
    MainToolbar* toolbar() const { return toolbar_; }

private:
    void finishLaunching();
    void listenForDocuments();
    void dumpMenu();
    void tellSettingsProblem(const std::string& message);
    void makeContent(Preferences& preferences, ShortcutStore& keys);

    AppHooks hooks_;
    QStringList arguments_;
    bool selfCheckRunning_ = false;
    bool endedBySignal_ = false;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<EditorModel> editor_;
    std::unique_ptr<MainWindow> window_;
    AppMenus* menus_ = nullptr;
    ShortcutDispatcher* dispatcher_ = nullptr;
    DocumentChannel* documents_ = nullptr;
    TerminationSignals* termination_ = nullptr;
    QPointer<QWidget> settings_;
    ContentView* content_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    std::unique_ptr<ViewerFullScreen> fullScreen_;
};

}  // namespace lumivane
