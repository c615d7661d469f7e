#pragma once

#include <filesystem>

namespace lumivane {

// The process environment of a self-check run, for the program and every child process it starts:
//
// - A private home: a new empty folder under the temporary folder, "lumivane-selfcheck-<pid>-XXXXXX", as
//   LUMIVANE_HOME (replacing any the process was started with), so that a self-check never reads or
//   changes a person's preferences, recent files, recovery file or caches. The folder and everything in
//   it is removed when the object goes (a folder it could not make is left alone). Homes that killed
//   runs left behind are removed first: those of this user whose process is gone.
// - No screen needed: Qt's "offscreen" platform, unless QT_QPA_PLATFORM already names one.
//
// Make it at process start, before the application object and before any preference is read.
// Main thread.
class SelfCheckEnvironment {
public:
    SelfCheckEnvironment();
    ~SelfCheckEnvironment();
    SelfCheckEnvironment(const SelfCheckEnvironment&) = delete;
    SelfCheckEnvironment& operator=(const SelfCheckEnvironment&) = delete;

    const std::filesystem::path& home() const { return home_; }

    // Removes the homes in `temp` ("lumivane-selfcheck-<pid>-XXXXXX" or "lumivane-selfcheck-<pid>") that
    // are real folders owned by this user and whose process no longer runs. A home whose process still
    // runs, or that belongs to someone else, is left alone. Any thread.
    static void removeStaleHomes(const std::filesystem::path& temp);

private:
    std::filesystem::path home_;
    bool made_ = false;
};

}  // namespace lumivane
