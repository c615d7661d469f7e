#pragma once

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/TempFolder.h"

extern char** environ;

namespace lumivane::testsupport {

// Runs a program with an argument list; true when it ends with status 0.
inline bool runProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A German numeric locale ("1,50") for the scope, built from the system's locale sources into a folder
// of the test's own, so that the machine needs no German locale installed.
class GermanNumbers {
public:
    GermanNumbers() {
        const std::filesystem::path built = folder_ / "de_DE.UTF-8";
        if (!runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", built.string()})) return;
        const char* before = std::getenv("LOCPATH");
        if (before) savedPath_ = before;
        hadPath_ = before != nullptr;
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~GermanNumbers() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadPath_) ::setenv("LOCPATH", savedPath_.c_str(), 1);
        else ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    testsupport::TempFolder folder_;
    std::string saved_ = "C", savedPath_;
    bool hadPath_ = false, active_ = false;
};

}  // namespace lumivane::testsupport
