/*
 * Reads the argument list into at most one mode by trying the switches in a fixed order. Each try
 * finds its switch, takes what follows as paths and gives nothing when there are too few, so the
 * next switch gets its turn. The format check is read even when another mode has won, so that the
 * caller can report it as set aside.
 */
#include "selfcheck/SelfCheckLaunch.h"

#include <algorithm>
#include <system_error>

namespace lumivane {

namespace {

using Arguments = std::vector<std::string>;

std::filesystem::path absolutePath(const std::string& argument) {
    std::error_code ec;
    auto path = std::filesystem::absolute(argument, ec);
    // When the path can't be made absolute, the argument is kept as written instead of failing the
    // launch.
    return ec ? std::filesystem::path(argument) : path;
}

// The arguments after the first occurrence of the switch, or none when it is absent.
std::optional<std::vector<std::filesystem::path>> after(const Arguments& arguments, SelfCheckKind kind) {
    auto at = std::find(arguments.begin(), arguments.end(), switchName(kind));
    if (at == arguments.end()) return std::nullopt;
    std::vector<std::filesystem::path> paths;
    for (auto it = at + 1; it != arguments.end(); ++it) paths.push_back(absolutePath(*it));
    return paths;
}

// The mode of a switch that takes `count` arguments (all the rest when none), when they are there.
std::optional<SelfCheckMode> modeOf(const Arguments& arguments, SelfCheckKind kind, std::optional<std::size_t> count,
                                    std::size_t least = 0) {
    auto paths = after(arguments, kind);
    // A count is both the minimum and the cut: "--selftest m o x" needs 2, finds 3 and keeps m and
    // o. Without a count, an empty list passes unless least forbids it.
    if (!paths || paths->size() < std::max(least, count.value_or(0))) return std::nullopt;
    if (count) paths->resize(*count);
    return SelfCheckMode{kind, std::move(*paths)};
}

}  // namespace

SelfCheckLaunch SelfCheckLaunch::read(const std::vector<std::string>& arguments) {
    SelfCheckLaunch launch;
    if (arguments.empty()) return launch;
    launch.mode = modeOf(arguments, SelfCheckKind::bench, 1);
    if (!launch.mode) launch.mode = modeOf(arguments, SelfCheckKind::benchFiles, std::nullopt);
    if (!launch.mode) launch.mode = modeOf(arguments, SelfCheckKind::reverseBench, std::nullopt);
    if (!launch.mode) launch.mode = modeOf(arguments, SelfCheckKind::selftest, 2);
    // The minimum of 2 is the output folder and one file. The search covers the whole list, even
    // arguments another mode has taken: "--bench-files a.mp4 --format-check out b.mp4" gives
    // benchFiles with four paths and sets formatCheckSetAside.
    auto formatCheck = modeOf(arguments, SelfCheckKind::formatCheck, std::nullopt, 2);
    if (formatCheck && launch.mode) launch.formatCheckSetAside = true;
    else if (formatCheck) launch.mode = std::move(formatCheck);
    return launch;
}

// The parser matches arguments against these strings and the dispatcher logs them, so changing one
// changes both what is accepted and what is printed.
std::string_view switchName(SelfCheckKind kind) {
    switch (kind) {
    case SelfCheckKind::bench: return "--bench";
    case SelfCheckKind::benchFiles: return "--bench-files";
    case SelfCheckKind::reverseBench: return "--reverse-bench";
    case SelfCheckKind::selftest: return "--selftest";
    case SelfCheckKind::formatCheck: return "--format-check";
    }
    return {};
}

}  // namespace lumivane
