#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agents/MCPServer.h"
#include "agents/tools/MCPTools.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"

namespace lumivane::benchsupport {

// The program's tools on a server of their own (no listener) over an offscreen editor, for the agents'
// benchmarks. Main thread.
struct ToolServerBench {
    Preferences prefs;
    MCPToolRegistry tools;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;

    explicit ToolServerBench(const std::filesystem::path& preferencesFile) : prefs(preferencesFile) {
        MCPTools::registerAll(tools);
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        MCPServer::Options options;
        options.preferences = &prefs;
        options.tools = &tools;
        options.writesPortFile = false;
        options.arguments = std::vector<std::string>{"lumivane"};
        server = std::make_unique<MCPServer>(options);
        server->setModel(editor.get());
    }
};

}  // namespace lumivane::benchsupport
