#include "agents/AgentPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "agents/MCPAccessKey.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The program an "Exec=" line runs: its first word, quotes removed.
std::optional<std::string> execProgram(const fs::path& entry) {
    std::ifstream in(entry);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.starts_with("Exec=")) continue;
        std::string command = line.substr(5);
        if (command.starts_with("\"")) {
            const std::size_t close = command.find('"', 1);
            if (close == std::string::npos) return std::nullopt;
            return command.substr(1, close - 1);
        }
        return command.substr(0, command.find(' '));
    }
    return std::nullopt;
}

}  // namespace

AgentPaths AgentPaths::forCurrentUser() {
    AgentPaths paths;
    const char* home = std::getenv("HOME");
    paths.home = home && *home ? fs::path(home) : fs::path("/");
    paths.agentFolder = MCPAccessKey::agentsFolder();
    return paths;
}

bool AgentPaths::isExecutableFile(const Path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<AgentPaths::Path> AgentPaths::claudeCLI() const {
    std::vector<Path> candidates{home / ".local" / "bin" / "claude", home / ".claude" / "local" / "claude"};
    for (const auto& folder : systemBinFolders) candidates.push_back(folder / "claude");
    for (const auto& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    return std::nullopt;
}

std::optional<AgentPaths::Path> AgentPaths::codexCLI() const {
    std::vector<Path> candidates{home / ".local" / "bin" / "codex"};
    for (const auto& folder : systemBinFolders) candidates.push_back(folder / "codex");
    for (const auto& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    return std::nullopt;
}

std::optional<AgentPaths::Path> AgentPaths::findApp(const std::vector<std::string>& executables,
                                                    const std::vector<std::string>& desktopEntries) const {
    std::vector<Path> binFolders{home / ".local" / "bin"};
    binFolders.insert(binFolders.end(), systemBinFolders.begin(), systemBinFolders.end());
    for (const auto& name : executables)
        for (const auto& folder : binFolders)
            if (isExecutableFile(folder / name)) return folder / name;

    std::vector<Path> entryFolders{home / ".local" / "share" / "applications"};
    entryFolders.insert(entryFolders.end(), systemApplicationFolders.begin(), systemApplicationFolders.end());
    for (const auto& name : desktopEntries)
        for (const auto& folder : entryFolders) {
            const auto program = execProgram(folder / name);
            if (!program || program->empty()) continue;
            const Path path(*program);
            if (path.is_absolute()) {
                if (isExecutableFile(path)) return path;
                continue;
            }
            for (const auto& bin : binFolders)
                if (isExecutableFile(bin / path)) return bin / path;
        }
    return std::nullopt;
}

}  // namespace lumivane
