#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The self-check modes a launch can start from its command line.
enum class SelfCheckKind {
    bench,         // "--bench" folder
    benchFiles,    // "--bench-files" files...
    reverseBench,  // "--reverse-bench" files...
    selftest,      // "--selftest" media-folder out-folder
    formatCheck,   // "--format-check" out-folder files...
};

// One mode with its paths, each made absolute against the current folder as written.
struct SelfCheckMode {
    SelfCheckKind kind = SelfCheckKind::selftest;
    std::vector<std::filesystem::path> paths;  // selftest: media, out; formatCheck: out, then the files

    friend bool operator==(const SelfCheckMode&, const SelfCheckMode&) = default;
};

// What the self-check switches of one launch ask for. At most one mode runs per launch.
//
// The switches are whole arguments, compared exactly. They are looked for in this order, and the first
// that applies wins: "--bench" with an argument after it; "--bench-files" and "--reverse-bench", each
// taking every later argument as a file (a later switch too, and possibly none); "--selftest" with two
// arguments after it. Without one of those, "--format-check" with an output folder and at least one file
// after it. A switch that lacks its arguments counts as absent. With none, the program starts normally.
struct SelfCheckLaunch {
    std::optional<SelfCheckMode> mode;
    // "--format-check" was complete as well but another mode runs instead.
    bool formatCheckSetAside = false;

    // Reads the whole argument list, argument 0 (the program) included. Any thread.
    static SelfCheckLaunch read(const std::vector<std::string>& arguments);

    friend bool operator==(const SelfCheckLaunch&, const SelfCheckLaunch&) = default;
};

// The command-line switch of a mode, e.g. "--selftest".
std::string_view switchName(SelfCheckKind kind);

}  // namespace lumivane
