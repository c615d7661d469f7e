/*
 * Gives a self-check process a throwaway home folder, points the environment at it and deletes it
 * at the end. The folder's name carries the process number, by which a later run recognises homes
 * whose process ended without cleaning up. The constructor sweeps those first and then makes its
 * own; the destructor removes only a folder that the constructor made.
 */
#include "selfcheck/SelfCheckEnvironment.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view homePrefix = "lumivane-selfcheck-";

// The process number in a home's name ("lumivane-selfcheck-4711-Ab3dE9" or "lumivane-selfcheck-4711").
std::optional<pid_t> ownerOf(const std::string& name) {
    if (name.rfind(homePrefix, 0) != 0) return std::nullopt;
    std::size_t end = homePrefix.size();
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    // Nine digits, at most 999999999, fit a 32-bit pid_t, so neither stol nor the cast can
    // overflow. A prefix without digits is no home.
    if (end == homePrefix.size() || end - homePrefix.size() > 9) return std::nullopt;
    // After the number comes either nothing or exactly seven characters: a dash and the six that
    // mkdtemp fills in, as in "-Ab3dE9".
    if (end != name.size() && !(name[end] == '-' && name.size() - end == 7)) return std::nullopt;
    return static_cast<pid_t>(std::stol(name.substr(homePrefix.size(), end - homePrefix.size())));
}

// Signal 0 only probes. An EPERM error means the process exists but may not be signalled, so only
// ESRCH counts as gone.
bool processIsGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void SelfCheckEnvironment::removeStaleHomes(const fs::path& temp) {
    std::error_code ec;
    fs::directory_iterator it(temp, ec);
    if (ec) return;
    for (const fs::directory_entry& entry : it) {
        const auto pid = ownerOf(entry.path().filename().string());
        if (!pid || !processIsGone(*pid)) continue;
        struct stat info {};
        // lstat doesn't follow symbolic links, so a link with a matching name fails S_ISDIR and is
        // skipped.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

SelfCheckEnvironment::SelfCheckEnvironment() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    removeStaleHomes(temp);
    const std::string owned = std::string(homePrefix) + std::to_string(::getpid());
    std::string pattern = (temp / (owned + "-XXXXXX")).string();
    // mkdtemp replaces the six X in the buffer itself, so pattern holds the folder's real name
    // afterwards.
    if (::mkdtemp(pattern.data())) {
        home_ = pattern;
        made_ = true;
    } else {
        // Even a folder that can't be made keeps the person's own files out of reach: writes there fail.
        home_ = temp / owned;
    }
    ::setenv("LUMIVANE_HOME", home_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

SelfCheckEnvironment::~SelfCheckEnvironment() {
    if (!made_) return;
    std::error_code ignored;
    fs::remove_all(home_, ignored);
}

}  // namespace lumivane
