#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// A file's identity on disk when it was opened: a replaced or edited file gets another stamp.
struct FileStamp {
    std::int64_t size = 0;              // bytes; 0 when not reported
    std::int64_t modifiedNanoseconds = 0;  // content modification time, full precision, since 1970
    std::int64_t number = 0;            // the file system's file number (inode); 0 when not reported

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path, or none when it can't be read. Any thread.
std::optional<FileStamp> readFileStamp(const std::string& path);

// 64-bit FNV-1a over the bytes of text.
std::uint64_t fnv1a64(std::string_view text);
// Lower-case base 36 without leading zeros ("0" for zero).
std::string base36(std::uint64_t value);

// The key text of a file: its path, size, modification time (UTC, whole seconds, as
// "2024-05-01 10:20:30 +0000") and file number joined by "|"; an unreadable file gives
// "<path>|0|0001-01-01 00:00:00 +0000|0". Any thread.
std::string cacheKeyText(const std::string& path);
// cacheKeyText without the file number: analyses of a file survive its replacement by an identical copy
// (same path, size and modification time). Any thread.
std::string analysisKeyText(const std::string& path);

// The stem every per-file cache is named by: the file name without its last extension, a hyphen,
// and the base-36 FNV-1a hash of the key text ("clip.mov" -> "clip-3ij4032qvzk23"). Callers add
// their own extension. Reads the file's attributes itself; any thread.
std::string cacheFileName(const std::string& path);
// The file name without its last extension, which cache names start with.
std::string cacheStem(const std::string& path);

}  // namespace lumivane
