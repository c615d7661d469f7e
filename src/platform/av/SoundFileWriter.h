#pragma once

#include <filesystem>
#include <span>

#include "model/Result.h"

namespace lumivane::av {

// Writes one channel of 32-bit float samples at `sampleRate` as a Core Audio Format file of linear PCM
// (little-endian floats), replacing any file at `path`. The same samples always give the same bytes.
// A failure names the file; what was written before it stays. Any thread; blocks while it writes.
Result<void> writeMonoFloatCaf(const std::filesystem::path& path, std::span<const float> samples, int sampleRate);

}  // namespace lumivane::av
