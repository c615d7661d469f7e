#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/Result.h"
#include "platform/av/MediaFile.h"

namespace lumivane::ReverseAudio {

// The one message of a failed reversal.
inline constexpr const char* failureMessage = "Couldn't read the sound.";

// The most frames a WAV file's 32-bit size fields can describe.
inline constexpr std::uint64_t maximumFrames = (0xFFFFFFFFull - 36) / 4;

// "Reversed" under the application data folder, made on demand.
std::filesystem::path cacheFolder();

// The 44-byte header of a 16-bit stereo PCM WAV file.
std::array<std::uint8_t, 44> wavHeader(std::uint32_t frames, std::uint32_t sampleRate);

// Writes the track's sound backwards as 16-bit stereo PCM at the track's own rate (48 kHz when
// it reports less than 8 kHz) to destination, replacing it only when complete. Any failure
// removes every working file, leaves an earlier destination as it was and reports
// "Couldn't read the sound." (or the file system's own sentence). Blocks; any thread.
Result<void> reverse(const av::MediaFileInfo& asset, const av::TrackInfo& track,
                     const std::filesystem::path& destination);

}  // namespace lumivane::ReverseAudio
