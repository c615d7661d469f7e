#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/Transcript.h"
#include "model/Result.h"

namespace lumivane {

// The cache file of one transcript: compact JSON {"words": [{"start": s, "end": e, "text": t}, …],
// "language": l}, times in seconds. Any thread.
namespace TranscriptFile {

// The file's bytes.
std::string encode(const Transcript& transcript);
// The transcript in the bytes, or none unless all five keys are there with values of the right type (a
// number, a number and a text per word; an array of words and a text). Other keys are ignored.
std::optional<Transcript> decode(const std::string& bytes);

// None when the file is missing, unreadable, too large or not of that shape.
std::optional<Transcript> read(const std::filesystem::path& path);
// The same, with the reason: ErrorKind::notFound only when there is no such file.
Result<Transcript> load(const std::filesystem::path& path);
// Written atomically, replacing any earlier file.
Result<void> write(const Transcript& transcript, const std::filesystem::path& path);

}  // namespace TranscriptFile

}  // namespace lumivane
