#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumivane {

// The "Analysis" application folder, made (with its parents) on every call; a failure to make it shows
// later as a failed write. Any thread.
std::filesystem::path analysisFolder();

// The cache file of one kind of analysis ("beat", "clip") of the file at `path`:
// "<name without extension>-<base-36 FNV-1a of analysisKeyText>-<kind>-<version>.json" in analysisFolder(),
// the version "v4" for "beat" and "v2" for "clip". The key leaves out the file number, so an identical copy
// put in the file's place keeps its analyses. Makes the folder. Any thread.
std::filesystem::path analysisCacheURL(const std::string& path, const std::string& kind);

// A cache file's bytes; none when it is missing, unreadable or implausibly large.
std::optional<std::string> readAnalysisFile(const std::filesystem::path& file);
// Written atomically; a failure is ignored (the analysis is still handed to its caller).
void writeAnalysisFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace lumivane
