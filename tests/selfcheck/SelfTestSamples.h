#pragma once

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane::testsupport {

// An imported asset as the groups see it: only its id, kind, length and sound matter to them.
inline MediaAsset sampleAsset(MediaKind kind, double seconds, bool sound, std::string name = {}) {
    MediaAsset a;
    a.id = Uuid::random();
    a.name = std::move(name);
    a.kind = kind;
    a.duration = seconds;
    a.hasAudio = sound;
    return a;
}

// The program's tool table, as its start fills it before any self-check runs.
inline void useProgramTools() {
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    if (!tools.find("set_transform")) MCPTools::registerAll(tools);
}

// A run whose lines are collected.
struct CollectedRun {
    CollectedRun(const std::filesystem::path& media, const std::filesystem::path& out, SelfTestServices services,
                 SelfTestLimits limits = {})
        : run(media, out, std::move(services), [this](std::string_view line) { lines.emplace_back(line); }, limits) {}
    std::vector<std::string> lines;
    SelfTestRun run;
};

// Report lines, each matched in full by the pattern at its place.
inline void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    ASSERT_EQ(lines.size(), patterns.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\n  !~ " << patterns[i];
}

}  // namespace lumivane::testsupport
