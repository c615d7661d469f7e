#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace lumivane::fuzz {

// The program's home for the targets that need files: a fresh folder under the system's temporary
// folder, made on first use, named by LUMIVANE_HOME so that no person's settings or caches are touched,
// and removed with everything in it when the process ends.
class FuzzHome {
public:
    static const std::filesystem::path& path() {
        static FuzzHome home;
        return home.path_;
    }

    // An empty folder of the given name inside it, for one input.
    static std::filesystem::path freshFolder(const std::string& name) {
        const std::filesystem::path folder = path() / name;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder, ignored);
        return folder;
    }

private:
    FuzzHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        ::setenv("LUMIVANE_HOME", (path_ / "home").c_str(), 1);
    }
    ~FuzzHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
};

}  // namespace lumivane::fuzz
