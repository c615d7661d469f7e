#pragma once

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <vector>

#include "editor/EditorModel.h"

namespace lumivane {

class Preferences;

// The application's delegate: it receives documents (file arguments of the launch, and later launches
// that hand theirs over), keeps them until the main window attaches the editor, decides whether the
// program may quit, and autosaves on the way out.
//
//   pending         documents received but not yet handed to the editor, in arrival order
//   launching       true from construction until the launch has finished (finishLaunching)
//   openedAtLaunch  documents arrived while launching: the editor's launch routine then skips the
//                   session restore, so a document opened at launch wins over it
//   model           the attached editor (weak); documents are handed to it as soon as it is there
//
// Attaching the editor opens what is pending, then hands the editor to the tool server and, unless the
// preference "agentsEnabled" holds false, starts the tool server's listener on port 47920.
//
// Thread contract: main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using Path = std::filesystem::path;
    static constexpr int toolServerPort = 47920;

    // What attaching the editor starts; empty ones are skipped.
    struct ToolServer {
        std::function<void(EditorModel&)> attach;
        std::function<void(int port)> startListener;
    };

    explicit AppDelegate(Preferences& preferences, ToolServer toolServer = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The program's delegate while it exists (the last one made); none before or after.
    static AppDelegate* shared();

    const std::vector<Path>& pending() const { return pending_; }
    bool openedAtLaunch() const { return openedAtLaunch_; }
    bool launching() const { return launching_; }
    // The launch has finished: documents from now on no longer count as opened at launch.
    void finishLaunching() { launching_ = false; }

    // Documents handed to the application (the launch's file arguments, a later launch's hand-over).
    void accept(std::vector<Path> urls);
    // Hands what is pending to the attached editor; nothing without one.
    void flushPending();
    EditorModel* model() const { return model_; }
    // Attaches the editor (the main window does, each time it is shown); see above.
    void setModel(EditorModel* model);

    // Whether the program may quit: yes without an editor, else the editor's close check for quitting
    // (which autosaves, or asks about unsaved changes when autosave is off).
    bool shouldTerminate();
    // On the way out: the editor autosaves (in place, or into the recovery file).
    void willTerminate();
    // On a termination signal: the editor saves, or else keeps its changes in the recovery file; nothing
    // is asked, and the caller then ends the program without the close check.
    void terminateBySignal();

private:
    Preferences& preferences_;
    ToolServer toolServer_;
    std::vector<Path> pending_;
    bool openedAtLaunch_ = false;
    bool launching_ = true;
    QPointer<EditorModel> model_;
};

}  // namespace lumivane
