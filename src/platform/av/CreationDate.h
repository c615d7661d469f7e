#pragma once

#include <optional>
#include <string>

namespace lumivane::av {

// When the footage in the file was made, in seconds since 1970-01-01 UTC: the container's "creation_time"
// tag (else the first stream's), else the file system's birth time of the file. None when neither is known.
// Any thread; may block.
std::optional<double> creationDate(const std::string& path);

// The file system's birth time of the file (statx), in seconds since 1970; none where it isn't recorded.
std::optional<double> fileBirthTime(const std::string& path);

}  // namespace lumivane::av
