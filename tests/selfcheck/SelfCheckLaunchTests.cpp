/*
 * Feeds whole command lines to the launch reader and checks which single mode it picks, which
 * paths go with it and whether a format check was set aside for another mode. The cases form one
 * table walked by one loop, so a new rule about switches is a new row. Each failure message
 * carries the arguments of its row.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "selfcheck/SelfCheckLaunch.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using Kind = SelfCheckKind;

// An empty initializer means that no mode is expected; the paths then stay empty and go unchecked.
struct Expected {
    std::optional<Kind> kind;
    std::vector<std::string> paths;
    bool formatCheckSetAside = false;
};

TEST(SelfCheckLaunch, OneModeByTheOrderOfTheSwitches) {
    struct Case {
        std::vector<std::string> arguments;
        Expected expected;
    };
    // Rows with two switches settle precedence whatever their order on the line: --bench beats
    // --selftest, --bench-files beats both --selftest and --reverse-bench, and --selftest beats
    // --format-check.
    const Case cases[] = {
        {{}, {}},
        {{"lumivane"}, {}},
        {{"lumivane", "--open", "a.lumi"}, {}},
        {{"lumivane", "--bench", "/m", "--selftest", "/a", "/b"}, {Kind::bench, {"/m"}}},
        // "--bench" without its folder counts as absent
        {{"lumivane", "--selftest", "/a", "/b", "--bench"}, {Kind::selftest, {"/a", "/b"}}},
        {{"lumivane", "--selftest", "/a", "/b", "--bench-files", "/f"}, {Kind::benchFiles, {"/f"}}},
        {{"lumivane", "--bench-files"}, {Kind::benchFiles, {}}},
        {{"lumivane", "--reverse-bench"}, {Kind::reverseBench, {}}},
        {{"lumivane", "--bench-files", "/f", "--verbose"}, {Kind::benchFiles, {"/f", "--verbose"}}},
        {{"lumivane", "--reverse-bench", "/r", "--bench-files", "/f"}, {Kind::benchFiles, {"/f"}}},
        {{"lumivane", "--selftest", "/a"}, {}},
        {{"lumivane", "--selftest", "/a", "/b", "--selftest", "/c", "/d"}, {Kind::selftest, {"/a", "/b"}}},
        {{"lumivane", "--selftest", "media", "out"}, {Kind::selftest, {"media", "out"}}},
        // whole arguments, case-sensitive
        {{"lumivane", "--SELFTEST", "/a", "/b", "--bench=x", "/c"}, {}},
        {{"lumivane", "--format-check", "/out", "/f1", "/f2"}, {Kind::formatCheck, {"/out", "/f1", "/f2"}}},
        {{"lumivane", "--format-check", "/out"}, {}},
        {{"lumivane", "--format-check", "/out", "/f", "--selftest", "/a", "/b"}, {Kind::selftest, {"/a", "/b"}, true}},
        // the check would take "--bench" as a file, yet the dispatcher's switch wins
        {{"lumivane", "--format-check", "/out", "--bench", "/m"}, {Kind::bench, {"/m"}, true}},
    };
    for (const Case& k : cases) {
        std::string shown;
        for (const auto& a : k.arguments) shown += a + " ";
        const auto launch = SelfCheckLaunch::read(k.arguments);
        // Both optionals are dereferenced further down, so a mismatch has to stop the test here.
        ASSERT_EQ(launch.mode.has_value(), k.expected.kind.has_value()) << shown;
        EXPECT_EQ(launch.formatCheckSetAside, k.expected.formatCheckSetAside) << shown;
        if (!launch.mode) continue;
        EXPECT_EQ(launch.mode->kind, *k.expected.kind) << shown;
        // Relative paths are taken from the current folder.
        std::vector<fs::path> expected;
        // Joining with an absolute path yields that path alone, so "/a" stays "/a" while "media"
        // lands under the current folder. An unknown switch after --bench-files, such as
        // "--verbose", is treated as a relative path as well.
        for (const auto& p : k.expected.paths) expected.push_back(fs::current_path() / p);
        EXPECT_EQ(launch.mode->paths, expected) << shown;
    }
}

}  // namespace
}  // namespace lumivane
