#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Where the outside agent apps keep what the program reads and writes, all formed from `home` (and the
// program's own Agents folder) at the moment of use, so that tests point everything at a folder of
// their own.
//
//   agent folder             <app data>/Agents            launcher "lumivane-mcp", "claude-extension",
//                                                         "Lumivane.mcpb"
//   Codex                    ~/.codex/config.toml         and its backup "config.toml.before-lumivane"
//   Claude app               ~/.config/Claude             "Claude Extensions", "claude_desktop_config.json"
//   Claude Code              ~/.claude.json
//   command-line tools       the folders of PATH, then ~/.local/bin, ~/.claude/local (claude) and the
//                            system folders
//   desktop entries          ~/.local/share/applications, then <system>/share/applications
//
// Thread contract: a value; any thread.
struct AgentPaths {
    using Path = std::filesystem::path;

    Path home;
    Path agentFolder;
    // The search path the command-line tools are looked for on first (an npm prefix, nvm's folder):
    // the program's own PATH; tests set their own. Empty and relative entries are passed over.
    std::string searchPath;
    // Fixed install folders of the system, looked at after the user's own; tests empty the list.
    std::vector<Path> systemBinFolders{"/usr/local/bin", "/usr/bin"};
    std::vector<Path> systemApplicationFolders{"/usr/local/share/applications", "/usr/share/applications"};

    // The current user's home and the program's Agents folder.
    static AgentPaths forCurrentUser();

    Path launcher() const { return agentFolder / "lumivane-mcp"; }
    Path extensionFolder() const { return agentFolder / "claude-extension"; }
    Path bundle() const { return agentFolder / "Lumivane.mcpb"; }
    Path codexFolder() const { return home / ".codex"; }
    Path codexConfig() const { return home / ".codex" / "config.toml"; }
    Path codexBackup() const { return home / ".codex" / "config.toml.before-lumivane"; }
    Path claudeSupport() const { return home / ".config" / "Claude"; }
    Path claudeExtensions() const { return claudeSupport() / "Claude Extensions"; }
    Path claudeDesktopConfig() const { return claudeSupport() / "claude_desktop_config.json"; }
    Path claudeCodeConfig() const { return home / ".claude.json"; }

    // The first executable file among the places above for a tool's name; none when there is none.
    std::optional<Path> claudeCLI() const;
    std::optional<Path> codexCLI() const;
    // The absolute folders of `searchPath`, in order.
    std::vector<Path> searchFolders() const;

    // An installed desktop app: the executable of that name, or the program of the first of the
    // desktop entries that exists; none when neither is there.
    std::optional<Path> findApp(const std::vector<std::string>& executables,
                                const std::vector<std::string>& desktopEntries) const;
    // The "Icon" of the first of the desktop entries that names one: a theme icon's name or a file.
    std::optional<std::string> findAppIcon(const std::vector<std::string>& desktopEntries) const;
    // Where desktop entries are looked for, the user's own first.
    std::vector<Path> entryFolders() const;

    static bool isExecutableFile(const Path& path);
};

}  // namespace lumivane
