/*
 * Builds what a settings window works on and hands it over as a bundle of raw pointers. The
 * stores, tool server, agent connector and update settings are all given the same Preferences
 * object, so a test can check there what a control wrote. The struct owns everything the bundle
 * points to and must outlive any window built from it.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"
#include "settings/Updates.h"
#include "settings/window/SettingsWindow.h"

namespace lumivane::testsupport {

// Everything a settings window works on, over a folder of the test's own: no update feed (so no
// updater), a tool server that writes no port file, and agent apps looked for in an empty home.
struct SettingsParts {
    // Members are built top to bottom and destroyed in reverse, so the folder is there before the
    // preferences path is formed from it and goes last.
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    ThemeStore themes{preferences};
    ShortcutStore shortcuts{preferences};
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<AgentConnect> connect;
    std::unique_ptr<Updates> updates;

    SettingsParts() {
        MCPServer::Options serverOptions;
        serverOptions.preferences = &preferences;
        serverOptions.writesPortFile = false;
        serverOptions.arguments = std::vector<std::string>{"lumivane"};
        server = std::make_unique<MCPServer>(serverOptions);
        AgentPaths paths;
        paths.home = folder / "home";
        paths.agentFolder = folder / "Agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        std::filesystem::create_directories(paths.home);
        AgentConnect::Options connectOptions;
        connectOptions.preferences = &preferences;
        connectOptions.paths = paths;
        connectOptions.arguments = std::vector<std::string>{"lumivane"};
        // The port is asked for at each call. While nothing listens, the answer is the default
        // port paired with false.
        connectOptions.servingPort = [this] {
            const auto port = server->listeningPort();
            return AgentServingPort{port.value_or(MCPServer::defaultPort), port.has_value()};
        };
        connect = std::make_unique<AgentConnect>(connectOptions);
        connect->executable = "/opt/lumivane/bin/lumivane";
        Updates::Options updateOptions;
        updateOptions.preferences = &preferences;
        updateOptions.shortVersion = "2.1";
        updateOptions.build = "57";
        updateOptions.arguments = QStringList{"lumivane"};
        updates = std::make_unique<Updates>(updateOptions);
    }
    // The body runs before any member is destroyed, so the server stops while the preferences it
    // points to still exist.
    ~SettingsParts() { server->stop(); }

    SettingsWindowParts parts() {
        return {&preferences, &themes, &shortcuts, server.get(), connect.get(), updates.get()};
    }
};

}  // namespace lumivane::testsupport
