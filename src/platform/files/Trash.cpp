#include "platform/files/Trash.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace lumivane {

namespace {

bool lies(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (path == folder) return true;
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

std::string homeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/Trash";
    return {};
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

bool isInTrash(const std::string& path) {
    const std::string home = homeTrash();
    if (!home.empty() && lies(path, home)) return true;
    const std::string uid = std::to_string(::getuid());
    const std::string ownTrash = ".Trash-" + uid;
    const std::vector<std::string_view> parts = components(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ownTrash) return true;
        if (parts[i] == ".Trash" && i + 1 < parts.size() && parts[i + 1] == uid) return true;
    }
    return false;
}

}  // namespace lumivane
