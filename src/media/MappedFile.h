#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace lumivane {

// A whole regular file mapped read-only into memory, unmapped when the last holder lets go. The bytes
// stay readable even when the file is later removed or replaced by a rename. Any thread.
class MappedFile {
    struct PrivateTag {};

public:
    // Null when the file is missing, empty or not a regular file, or can't be mapped.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path& path);

    MappedFile(PrivateTag, const void* data, std::size_t size) : data_(data), size_(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    const void* data_;
    std::size_t size_;
};

}  // namespace lumivane
