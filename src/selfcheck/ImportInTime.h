#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "model/MediaAsset.h"

namespace lumivane {

class MediaStore;

// What one import gave: the asset, or none when the file could not be imported.
using Imported = std::optional<MediaAsset>;

// Imports one file into the store (no asset replaced) and waits for it with the event loop running.
// No answer when the import has not ended within the limit; its late result is then dropped, though the
// store may still take the file in. Main thread.
std::optional<Imported> importInTime(MediaStore& media, const std::filesystem::path& file,
                                     std::chrono::milliseconds limit);

}  // namespace lumivane
