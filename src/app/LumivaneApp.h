#pragma once

#include <memory>

namespace lumivane {

class MainWindow;

// The application: start-up order and the main window. Main thread only.
class LumivaneApp {
public:
    LumivaneApp();
    ~LumivaneApp();

    // Shows the main window and runs the event loop; returns the exit code.
    int run();

private:
    std::unique_ptr<MainWindow> window_;
};

}  // namespace lumivane
