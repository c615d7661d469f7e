#pragma once

#include <memory>

namespace lumivane {

class MainWindow;
struct SelfCheckLaunch;

// The application: start-up order and the main window. Main thread only.
class LumivaneApp {
public:
    // Starts the self-check mode the command line asks for, if any; the window then stays hidden.
    explicit LumivaneApp(const SelfCheckLaunch& selfCheck);
    ~LumivaneApp();

    // Shows the main window and runs the event loop; returns the exit code.
    int run();

private:
    std::unique_ptr<MainWindow> window_;
    bool selfCheckRunning_ = false;
};

}  // namespace lumivane
