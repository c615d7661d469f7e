#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "model/Result.h"

namespace lumivane {

// A local file opened for reading only once it is known to be a regular file. The path is looked at
// first without opening it (so that a named pipe never blocks), then the file is opened with O_NONBLOCK
// and looked at again through the descriptor, so that a pipe, device or folder put in its place between
// the two is refused as well. Whatever is opened later through procPath() is that very file.
//
// Refusals are plain sentences naming the file: notFound for a missing file, io for one that can't be
// read (no permission), badInput for a folder, unsupported for a pipe, socket or device.
// Any thread; move-only; the descriptor is closed when the object goes.
class RegularFile {
public:
    static Result<RegularFile> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return fd_; }
    std::uint64_t size() const { return size_; }
    // "/proc/self/fd/<n>": a name under which this process (not a child) opens this very file again.
    std::string procPath() const;

private:
    RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace lumivane
