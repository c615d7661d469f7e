#pragma once

#include <filesystem>
#include <string>

namespace lumivane::benchsupport {

// A fresh folder under the system's temporary folder, named "<prefix>-XXXXXX", removed with everything in
// it when the value goes. When the folder can't be made, path() is empty and nothing is ever removed: the
// destructor only deletes a folder this value created itself.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    // Whether the folder was made.
    bool made() const { return !path_.empty(); }
    // The folder; empty when it couldn't be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace lumivane::benchsupport
