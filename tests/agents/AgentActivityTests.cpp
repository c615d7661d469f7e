#include <gtest/gtest.h>

#include <set>
#include <string>

#include "agents/tools/MCPToolCatalogue.h"
#include "assistant/AgentActivity.h"
#include "assistant/AgentPrompt.h"

namespace lumivane {
namespace {

TEST(AgentActivity, EachToolNameGivesItsWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"set_speed", "thinking"}, {"Set_grade", "thinking"}, {"set_grade", "grading"}, {"history", "checking"},
        {"set_track", "editing"},  {"add_track", "cutting"},  {"", "thinking"},         {"look_at_media", "watching"},
        {"get_transcript", "listening"}, {"set_transition", "finishing"}, {"export", "thinking"},
    };
    for (const auto& [tool, word] : cases) EXPECT_EQ(activityWord(tool), word) << tool;
}

// The activity words and the prompt's rules follow the tool server's names: renaming a tool or an
// argument on either side fails here.
TEST(AgentActivity, EveryNamedToolAndArgumentIsListedByTheToolServer) {
    std::set<std::string> listed, arguments;
    for (const auto& tool : MCPToolCatalogue::toolList()) {
        listed.insert(tool.at("name").get<std::string>());
        if (const auto p = tool.at("inputSchema").find("properties"); p != tool.at("inputSchema").end())
            for (const auto& [name, schema] : p->items()) arguments.insert(name);
    }
    ASSERT_FALSE(listed.empty());
    for (std::string_view name : activityToolNames()) EXPECT_TRUE(listed.contains(std::string(name))) << name;
    for (std::string_view name : AgentPrompt::toolNames()) {
        EXPECT_TRUE(listed.contains(std::string(name))) << name;
        EXPECT_TRUE(AgentPrompt::rules().contains(QString::fromUtf8(name.data(), name.size()))) << name;
    }
    for (std::string_view name : AgentPrompt::argumentNames()) {
        EXPECT_TRUE(arguments.contains(std::string(name))) << name;
        EXPECT_TRUE(AgentPrompt::rules().contains(QString::fromUtf8(name.data(), name.size()))) << name;
    }
}

}  // namespace
}  // namespace lumivane
