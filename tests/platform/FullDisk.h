#pragma once

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/files/AtomicFile.h"

namespace lumivane::testsupport {

// A full disk as the program's file writes see it, for as long as it lives: every atomic write to one of
// the given files fails with "No space left on device" (the others go through).
class FullDisk {
public:
    explicit FullDisk(std::filesystem::path file) {
        setWriteFault([file = std::move(file)](const std::filesystem::path& target) {
            return target == file ? ENOSPC : 0;
        });
    }
    ~FullDisk() { setWriteFault({}); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

}  // namespace lumivane::testsupport
