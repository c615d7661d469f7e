/*
 * Finds the Claude and Codex command-line tools, desktop apps and their icons by testing files on
 * disk, without running anything. The tool lookups build an ordered folder list, beginning with
 * the absolute folders of the search path, and take the first executable match. The app lookup
 * passes over the search path: it tries known names in the bin folders, then reads desktop entries
 * for the program they start. Results aren't cached, so a tool installed later is found by the
 * next call.
 */
#include "agents/AgentPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "agents/LaunchText.h"
#include "agents/MCPAccessKey.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The value of `key` in the main group of a desktop entry; none when the entry or the key is missing.
std::optional<std::string> entryValue(const fs::path& entry, std::string_view key) {
    std::ifstream in(entry);
    std::string line;
    bool inMainGroup = false;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        // Without this, a file with CRLF line ends would never match the group header below, and
        // its values would end in a stray '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Other groups can hold the same keys, such as an "Exec=" under "[Desktop Action
            // new]", so each new group header decides afresh whether lines count.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (inMainGroup && line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return std::nullopt;
}

// The program an "Exec=" line runs: its first word, quotes removed.
std::optional<std::string> execProgram(const fs::path& entry) {
    std::optional<std::string> command = entryValue(entry, "Exec");
    if (!command) return std::nullopt;
    // A quoted program may hold blanks: '"/opt/My App/run" %U' gives /opt/My App/run. An opening
    // quote with no partner gives none.
    if (command->starts_with("\"")) {
        const std::size_t close = command->find('"', 1);
        if (close == std::string::npos) return std::nullopt;
        return command->substr(1, close - 1);
    }
    return command->substr(0, command->find(' '));
}

// The first executable file of that name in the folders, in order.
std::optional<AgentPaths::Path> firstTool(const std::vector<AgentPaths::Path>& folders, std::string_view name) {
    for (const auto& folder : folders)
        if (AgentPaths::isExecutableFile(folder / name)) return folder / name;
    return std::nullopt;
}

}  // namespace

AgentPaths AgentPaths::forCurrentUser() {
    AgentPaths paths;
    const char* home = std::getenv("HOME");
    paths.home = home && *home ? fs::path(home) : fs::path("/");
    paths.agentFolder = MCPAccessKey::agentsFolder();
    if (const char* path = std::getenv("PATH")) paths.searchPath = path;
    return paths;
}

bool AgentPaths::isExecutableFile(const Path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a program counts. The regular-file test is needed
    // because folders usually pass X_OK too.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<AgentPaths::Path> AgentPaths::searchFolders() const {
    std::vector<Path> folders;
    for (const std::string_view entry : LaunchText::split(searchPath, ':')) {
        const Path folder(entry);
        // An empty entry means the current folder, like a relative one: never where a tool is taken from.
        if (folder.is_absolute()) folders.push_back(folder);
    }
    return folders;
}

std::optional<AgentPaths::Path> AgentPaths::claudeCLI() const {
    std::vector<Path> folders = searchFolders();
    folders.insert(folders.end(), {home / ".local" / "bin", home / ".claude" / "local"});
    folders.insert(folders.end(), systemBinFolders.begin(), systemBinFolders.end());
    return firstTool(folders, "claude");
}

std::optional<AgentPaths::Path> AgentPaths::codexCLI() const {
    std::vector<Path> folders = searchFolders();
    folders.push_back(home / ".local" / "bin");
    folders.insert(folders.end(), systemBinFolders.begin(), systemBinFolders.end());
    return firstTool(folders, "codex");
}

std::optional<AgentPaths::Path> AgentPaths::findApp(const std::vector<std::string>& executables,
                                                    const std::vector<std::string>& desktopEntries) const {
    std::vector<Path> binFolders{home / ".local" / "bin"};
    binFolders.insert(binFolders.end(), systemBinFolders.begin(), systemBinFolders.end());
    // The name is the outer loop: an earlier name in a system folder wins over a later name in the
    // user's own.
    for (const auto& name : executables)
        for (const auto& folder : binFolders)
            if (isExecutableFile(folder / name)) return folder / name;

    for (const auto& name : desktopEntries)
        for (const auto& folder : entryFolders()) {
            const auto program = execProgram(folder / name);
            // No entry in this folder, or one without a usable Exec, moves on to the next folder.
            if (!program || program->empty()) continue;
            const Path path(*program);
            // An absolute program is taken as it stands or not at all; a bare name such as
            // "claude-desktop" is looked for in the bin folders below.
            if (path.is_absolute()) {
                if (isExecutableFile(path)) return path;
                continue;
            }
            for (const auto& bin : binFolders)
                if (isExecutableFile(bin / path)) return bin / path;
        }
    return std::nullopt;
}

std::vector<AgentPaths::Path> AgentPaths::entryFolders() const {
    std::vector<Path> folders{home / ".local" / "share" / "applications"};
    folders.insert(folders.end(), systemApplicationFolders.begin(), systemApplicationFolders.end());
    return folders;
}

std::optional<std::string> AgentPaths::findAppIcon(const std::vector<std::string>& desktopEntries) const {
    for (const auto& name : desktopEntries)
        for (const auto& folder : entryFolders())
            if (auto icon = entryValue(folder / name, "Icon"); icon && !icon->empty()) return icon;
    return std::nullopt;
}

}  // namespace lumivane
