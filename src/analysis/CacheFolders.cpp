#include "analysis/CacheFolders.h"

#include <cstdlib>
#include <map>

#include "platform/files/AppPaths.h"

namespace lumivane {

std::filesystem::path cacheSubfolderPath(const std::string& name) {
    struct Known {
        std::string home;
        std::filesystem::path folder;
    };
    static std::map<std::string, Known> known;
    const char* now = std::getenv("LUMIVANE_HOME");
    const std::string home = now ? now : "";
    auto found = known.find(name);
    if (found == known.end() || found->second.home != home)
        found = known.insert_or_assign(name, Known{home, AppPaths::applicationSupportSubfolderPath(name)}).first;
    return found->second.folder;
}

}  // namespace lumivane
