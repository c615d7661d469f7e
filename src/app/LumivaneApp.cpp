/*
 * Builds the running program around one editor and one main window, and takes it from launch to
 * exit. The constructor makes the delegate, the editor, the window with its content, the menus and
 * the shortcut dispatcher, in an order where later parts use earlier ones; a self-check that
 * starts replaces all of this. run() shows the window and posts finishLaunching, which leaves most
 * of its work to later turns of the event loop. Closing the window, quit() and an interactive
 * session end ask the delegate's shouldTerminate first, while a signal asks nothing. AppHooks
 * supplies or replaces behaviour at many points, so an unset hook must be expected.
 */
#include "app/LumivaneApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include "app/AboutPanel.h"
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "app/ContentView.h"
#include "app/MainToolbar.h"
#include "app/ViewerFullScreen.h"
#include "app/WindowPlacement.h"
#include "assistant/MagicState.h"
#include "app/DocumentChannel.h"
#include "app/FirstLaunchFill.h"
#include "app/MainWindow.h"
#include "app/QuitDeadline.h"
#include "app/ShortcutDispatcher.h"
#include "app/TerminationSignals.h"
#include "editor/DisplayClock.h"
#include "editor/EditorModel.h"
#include "editor/LumivaneAlert.h"
#include "editor/EditorDialogs.h"
#include "editor/launch/LaunchReport.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// Both delays count from finishLaunching. A launch with --dump-menu doesn't start updates at all,
// since that is itself a dash argument.
constexpr int menuDumpDelayMilliseconds = 4000;
constexpr int updatesDelayMilliseconds = 1000;

bool anyDashArgument(const QStringList& arguments) {
    // Starts at 1 to pass over the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String("--"))) return true;
    return false;
}

// The settings window until the settings part provides its own.
QWidget* placeholderSettingsWindow() {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName("settings");
    window->setWindowTitle(QStringLiteral("Settings"));
    window->setFixedSize(600, 640);
    return window;
}

}  // namespace

// None means that a "--" argument is present, and an empty list means that no documents were
// named. Relative names are resolved against the current directory: started in /work, "a.lumi"
// becomes "/work/a.lumi".
std::optional<std::vector<LumivaneApp::Path>> LumivaneApp::documentArguments(const QStringList& arguments) {
    if (anyDashArgument(arguments)) return std::nullopt;
    std::vector<Path> documents;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        documents.emplace_back(QFile::encodeName(QDir::current().absoluteFilePath(arguments[i])).toStdString());
    return documents;
}

// With no arguments given, Qt's own list is used, which needs the application object to exist
// already.
LumivaneApp::LumivaneApp(const std::function<bool()>& startSelfCheck, AppHooks hooks, QStringList arguments)
    : hooks_(std::move(hooks)), arguments_(arguments.isEmpty() ? QCoreApplication::arguments() : std::move(arguments)) {
    selfCheckRunning_ = startSelfCheck && startSelfCheck();
    // From here on the delegate, editor, window and menus would be null, which is why run() and
    // the destructor test selfCheckRunning_ before touching what they share with a normal launch.
    if (selfCheckRunning_) return;

    Preferences& preferences = Preferences::shared();
    delegate_ = std::make_unique<AppDelegate>(preferences,
                                              AppDelegate::ToolServer{hooks_.attachToolServer, hooks_.startToolServer});
    // Documents go to the delegate before the editor is made, so that openedAtLaunch below can
    // already take them into account when the editor asks.
    if (const auto documents = documentArguments(arguments_); documents && !documents->empty()) delegate_->accept(*documents);

    // A copy, so that filling in the default below leaves hooks_.launch as the caller gave it.
    auto launch = std::make_shared<LaunchHooks>(hooks_.launch);
    if (!launch->launching)
        launch->launching = [] {
            const AppDelegate* delegate = AppDelegate::shared();
            return delegate && delegate->launching();
        };
    EditorSetup setup;
    // Looks the delegate up at each call and doesn't hold a pointer to it; without a delegate the
    // answer is no.
    setup.openedAtLaunch = [] {
        const AppDelegate* delegate = AppDelegate::shared();
        return delegate && delegate->openedAtLaunch();
    };
    setup.launch = std::move(launch);
    std::vector<std::string> editorArguments;
    for (const QString& argument : arguments_) editorArguments.push_back(argument.toStdString());
    setup.arguments = std::move(editorArguments);
    editor_ = std::make_unique<EditorModel>(std::move(setup));
    editor_->followApplicationState();

    ShortcutStore& keys = ShortcutStore::shared();
    window_ = std::make_unique<MainWindow>(preferences);
    window_->restoreFrame();
    makeContent(preferences, keys);
    menus_ = new AppMenus(*window_->menuBar(), *window_, *editor_, keys,
                          AppMenus::Shell{&AboutPanel::showPanel,
                                          [this] {
                                              if (hooks_.checkForUpdates) hooks_.checkForUpdates();
                                          },
                                          [this] { openSettings(); }, [this] { quit(); }},
                          this);
    ShortcutDispatcher::Hooks keyHooks{hooks_.timelineCanvas, hooks_.magicLocked};
    // The QPointer becomes null when the pane is destroyed, so the default hook then returns null
    // and not a dangling pointer.
    if (!keyHooks.timelineCanvas) keyHooks.timelineCanvas = [pane = QPointer<QWidget>(window_->timelinePane())] { return pane.data(); };
    dispatcher_ = new ShortcutDispatcher(*editor_, keys, std::move(keyHooks), this);

    // Each time the window is shown it attaches the editor; the dispatcher is installed once.
    window_->onShown = [this] {
        delegate_->setModel(editor_.get());
        dispatcher_->install();
        // An alert measures what was typed ahead of it on the display's clock, read from the input.
        DisplayClock::watch();
    };
    window_->canClose = [this] {
        if (!delegate_->shouldTerminate()) return false;
        // Quitting is posted, not called, so that the close now being decided can finish first. If
        // the delegate refuses, the window stays open and nothing is posted.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    };
    ThemeStore::shared().applyAppearance();

    // A damaged settings file set aside, or settings that can't be saved: the person hears of it once,
    // when the current work is done (a preference may be written in the middle of anything).
    preferences.setProblemHandler([this](const Error& error) {
        // The message is copied because error is only a reference and the alert comes later. With
        // this object as the timer's context, the alert is dropped if the object is gone by then.
        QTimer::singleShot(0, this, [this, message = error.message] { tellSettingsProblem(message); });
    });

    // Qt emits this as the event loop ends, so the frame and the delegate's last work are also
    // handled when QCoreApplication::exit ended it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        window_->saveFrame();
        delegate_->willTerminate();
    });
    // A signal ends the program whatever happens: quit() would close the windows first, and a failed save
    // would then ask its question to nobody. The changes are saved or kept in the recovery file.
    termination_ = new TerminationSignals(
        [this](int) {
            delegate_->terminateBySignal();
            // Read by run() after the event loop returns, so it is set before exit is asked for.
            endedBySignal_ = true;
            if (hooks_.exit) hooks_.exit(0);
            else QCoreApplication::exit(0);
        },
        this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        // Without interaction no question may be shown, so the delegate does its closing work at
        // once and the session goes on ending.
        if (!session.allowsInteraction()) {
            delegate_->willTerminate();
            return;
        }
        const bool mayQuit = delegate_->shouldTerminate();
        // allowsInteraction() gave this program the sole right to ask the person something. It is
        // released whatever the answer was, so that other programs get their turn, and only a
        // refusal cancels the session's end.
        session.release();
        if (!mayQuit) session.cancel();
    });
}

void LumivaneApp::makeContent(Preferences& preferences, ShortcutStore& keys) {
    MagicState& magic = MagicState::shared();
    content_ = new ContentView(*editor_, preferences, magic, ContentView::Hooks{[this] { openSettings(); }, hooks_.panes},
                               arguments_);
    window_->installContent(content_, content_->timeline());

    MagicButton::Hooks buttonHooks;
    // The inputs are gathered afresh at each call. The agentInputs hook comes last, so it sees the
    // values filled in above and can replace them.
    buttonHooks.inputs = [this, &magic] {
        MagicButtonInputs inputs;
        inputs.busy = magic.busy();
        inputs.status = magic.status();
        inputs.stage = magic.stage();
        inputs.activity = magic.activity();
        inputs.showRunning = hooks_.agentShowRunning && hooks_.agentShowRunning();
        inputs.hasMaterial = magic_button::hasMaterial(*editor_);
        if (hooks_.agentInputs) hooks_.agentInputs(inputs);
        return inputs;
    };
    buttonHooks.refreshConnections = hooks_.refreshConnections;
    // Without a stop hook, stopping only clears the stage.
    buttonHooks.stop = [this, &magic] {
        if (hooks_.stopMagic) hooks_.stopMagic();
        else magic.setStage(std::nullopt);
    };
    // toolbar_ is read when the button is used, not captured now, because it is assigned only
    // after these hooks have been moved into the new toolbar. The hook must therefore not be
    // called while MainToolbar is being constructed.
    buttonHooks.open = [this] {
        if (hooks_.openMagicPopover) hooks_.openMagicPopover(toolbar_->magicButton()->capsule());
    };
    toolbar_ = new MainToolbar(*editor_, preferences, keys, hooks_.panes.makeExportPill(*editor_, nullptr),
                               std::move(buttonHooks), window_.get());
    window_->addToolBar(Qt::TopToolBarArea, toolbar_);
    const auto refreshButton = [this] { toolbar_->magicButton()->refresh(); };
    // The signals can share one list only while they have the same signature. The toolbar is the
    // context of each connection, so refreshButton is no longer called once the toolbar is
    // destroyed.
    for (auto signal : {&MagicState::busyChanged, &MagicState::statusChanged, &MagicState::stageChanged,
                        &MagicState::activityChanged, &MagicState::showingChanged})
        connect(&magic, signal, toolbar_, refreshButton);
    if (hooks_.watchAgentInputs) hooks_.watchAgentInputs(toolbar_, refreshButton);
    if (hooks_.attachMagicPopover)
        hooks_.attachMagicPopover(*editor_, [toolbar = QPointer<MainToolbar>(toolbar_)]() -> QWidget* {
            return toolbar ? toolbar->magicButton()->capsule() : nullptr;
        });
    connect(qApp, &QGuiApplication::applicationStateChanged, toolbar_, [this] { toolbar_->refreshMagicItem(); });

    fullScreen_ = std::make_unique<ViewerFullScreen>();
    // A window that is not a QMainWindow is ignored, here and on leaving.
    editor_->enterViewerFullScreen = [this](QWidget* window) {
        if (auto* main = qobject_cast<QMainWindow*>(window)) fullScreen_->enter(*main);
    };
    editor_->exitViewerFullScreen = [this](QWidget* window) {
        if (auto* main = qobject_cast<QMainWindow*>(window)) fullScreen_->exit(*main);
    };
}

LumivaneApp::~LumivaneApp() {
    // The shared preferences outlive this object and the handler captures it, so the handler is
    // taken out first. A self-check run never set one.
    if (!selfCheckRunning_) Preferences::shared().setProblemHandler({});
    delete settings_.data();
    // The dispatcher and the menus hold the editor; they go before it.
    delete dispatcher_;
    // Both are children of this object, but QObject deletes children only after the members,
    // editor_ among them, have been destroyed; hence the explicit deletes.
    delete menus_;
}

int LumivaneApp::run() {
    if (!selfCheckRunning_) {
        window_->show();
        // Fires once exec() below is running, after the window has been told to show. A self-check
        // run gets the bare event loop.
        QTimer::singleShot(0, this, &LumivaneApp::finishLaunching);
    }
    const int status = QApplication::exec();
    // The work is saved and the children are ended: a worker caught in long work can't hold up the rest.
    if (endedBySignal_) QuitDeadline::arm(hooks_.signalEndWait);
    return status;
}

// The window is filled during this call, while the zero timers wait until it has returned, so
// documents and the menu refresh come after the window has its first size.
void LumivaneApp::finishLaunching() {
    QTimer::singleShot(0, this, &LumivaneApp::listenForDocuments);
    QTimer::singleShot(0, this, [this] { delegate_->finishLaunching(); });
    fillScreenOnFirstLaunch(*window_, Preferences::shared(), window_->screens());
    QTimer::singleShot(0, this, [this] { menus_->refreshAll(); });
    if (arguments_.contains(QStringLiteral("--dump-menu")))
        QTimer::singleShot(menuDumpDelayMilliseconds, this, &LumivaneApp::dumpMenu);
    QTimer::singleShot(updatesDelayMilliseconds, this, [this] {
        if (!anyDashArgument(arguments_) && hooks_.startUpdates) hooks_.startUpdates();
    });
    // What exports of a killed run left where untitled projects export to (a scripted run leaves the
    // person's folders alone).
    if (!anyDashArgument(arguments_)) editor_->removeExportLeftovers(true);
}

void LumivaneApp::listenForDocuments() {
    documents_ = new DocumentChannel(this);
    documents_->listen([this](std::vector<Path> paths) {
        // An empty list carries no documents, so the running window is brought forward instead.
        // Paths take the same way through the delegate as those named at launch.
        if (!paths.empty()) {
            delegate_->accept(std::move(paths));
            return;
        }
        window_->raise();
        window_->activateWindow();
    });
}

void LumivaneApp::dumpMenu() {
    std::string text;
    for (const std::string& line : menus_->dumpLines()) text += line + "\n";
    writeToStandardError(text);
}

void LumivaneApp::tellSettingsProblem(const std::string& message) {
    LumivaneAlert alert;
    alert.messageText = "There is a problem with your settings.";
    alert.informativeText = message;
    alert.addButton("OK");
    editor_->dialogs().runModal(alert);
}

void LumivaneApp::quit() {
    if (!delegate_->shouldTerminate()) return;
    // The exit hook takes the place of Qt's quit, but only after the delegate has agreed.
    if (hooks_.exit) hooks_.exit(0);
    else QCoreApplication::quit();
}

void LumivaneApp::openSettings() {
    // The window is made on first opening and then reused, and the destructor deletes it.
    if (!settings_) {
        settings_ = hooks_.makeSettingsWindow ? hooks_.makeSettingsWindow(*editor_) : placeholderSettingsWindow();
        // Qt ends the program when the last window with this attribute closes; without it, an open
        // settings window doesn't count as one.
        settings_->setAttribute(Qt::WA_QuitOnClose, false);
    }
    // Only a hidden window is placed, so asking for settings that are already open raises them
    // where the person left them.
    if (!settings_->isVisible() && window_) {
        // Before it is first shown its frame is not known yet: it gets one like the main window's.
        QSize frame = settings_->frameGeometry().size();
        // A frame equal to the bare size means that no borders are known yet. If the main window
        // is 1200 × 800 with a frame of 1202 × 837, the difference of 2 × 37 turns 600 × 640 into
        // 602 × 677 for centring.
        if (frame == settings_->size()) frame += window_->frameGeometry().size() - window_->size();
        const QScreen* screen = window_->screen();
        settings_->move(centredPlace(frame, window_->frameGeometry(), screen ? screen->availableGeometry() : QRect()));
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

}  // namespace lumivane
