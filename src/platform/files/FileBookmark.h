#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Bytes.h"

namespace lumivane {

// A file or folder found again after it was moved or given another name: our own record of its
// identity (device, file number and, where the file system keeps one, birth time) and of the path it
// last had. Stored with the project as opaque bytes; bytes that another program made are kept but
// never resolve, and such files are reached by their path alone.
//
// Finding it again: the last path, when it still holds the same file; otherwise a bounded search on the
// same device, first in the folder that held it, then in the tree below the folder above that (three
// levels, at most 20,000 entries), never following symbolic links and passing over hidden folders and
// Trash folders. A file number alone proves nothing (numbers are reused): the device must match and,
// when recorded, the birth time too.
//
// Any thread; making and reading look at the disk.
struct FileBookmark {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::optional<std::int64_t> birthNanoseconds;  // since 1970; none when the file system gave none
    std::string lastPath;

    // The record of what is at path (a link there is followed); none when it can't be read.
    static std::optional<FileBookmark> of(const std::string& path);
    // Our record from the stored bytes; none for foreign or damaged bytes.
    static std::optional<FileBookmark> read(const Bytes& data);
    Bytes data() const;

    // Whether what is at path now is this file.
    bool isAt(const std::string& path) const;
    // Where the file is now; none when it can't be found.
    std::optional<std::string> resolve() const;

    friend bool operator==(const FileBookmark&, const FileBookmark&) = default;
};

// The stored bytes for the file or folder at path; none when it can't be read.
std::optional<Bytes> makeBookmark(const std::string& path);
// Where the file the bytes record is now; none for foreign bytes or a file that can't be found.
std::optional<std::string> resolveBookmark(const Bytes& data);

}  // namespace lumivane
