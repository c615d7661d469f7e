#include "support/BenchFolder.h"

#include <stdlib.h>

#include <cstdio>
#include <system_error>

namespace lumivane::benchsupport {

BenchFolder::BenchFolder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        std::fprintf(stderr, "no temporary folder for %s: %s\n", prefix.c_str(), error.message().c_str());
        return;
    }
    std::string pattern = (temporary / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
    else
        std::fprintf(stderr, "couldn't make a temporary folder %s\n", pattern.c_str());
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    if (made()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumivane::benchsupport
