#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// Converting media this program can't read into a QuickTime copy with the ffmpeg program.

// Ends the library's report of files it could not import when no ffmpeg is found.
inline constexpr const char* ffmpegMissingHint = " Install ffmpeg to import formats Lumivane can't decode.";

// Where ffmpeg is looked for, in order: beside this program's executable, then
// /usr/local/bin/ffmpeg and /usr/bin/ffmpeg.
std::vector<std::string> defaultFFmpegCandidates();
// The first candidate that is an executable regular file, or none. Looks again every call.
std::optional<std::string> findFFmpeg(const std::vector<std::string>& candidates = defaultFFmpegCandidates());

// Runs ffmpeg once with "-hide_banner -loglevel error -nostdin" and the arguments, no input and
// its output thrown away; true when it exits with status 0. When progressFile is given and it
// stops growing for stallLimit, ffmpeg is killed and the run fails; cancel kills it too. ffmpeg runs in
// a process group of its own, which is killed with it, and it is killed when the program ends (or the
// calling thread with it). Blocks.
bool runFFmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                      const std::string& progressFile = {},
                      std::chrono::milliseconds stallLimit = std::chrono::minutes(2),
                      const std::atomic<bool>* cancel = nullptr);

// Whether the first second of the file's first audio track decodes (true without sound). Blocks.
bool audioDecodes(const std::string& path);

// "Converted" under the application data folder, made on demand.
std::filesystem::path convertedFolder();

// Whether a copy was accepted although its sound did not decode, so it is not converted again.
bool soundKnownUndecodable(const std::string& copyPath);

struct ConversionOptions {
    std::vector<std::string> ffmpegCandidates = defaultFFmpegCandidates();
    const std::atomic<bool>* cancel = nullptr;
};

// Tries stream copies before a full transcode and returns the converted copy
// ("Converted/<cache stem>.mov") that opened, or none. The copy is made under a temporary name
// and renamed into place only once accepted; nothing is left behind when every attempt fails.
// Two conversions of one source never run at once: the second waits and takes the first's copy.
// Only a regular file is converted: anything else (a pipe, a device, a folder) gives none at once.
// Blocks; any thread but the main thread.
std::optional<std::string> convertWithFFmpeg(const std::string& source, const ConversionOptions& options = {});

}  // namespace lumivane
