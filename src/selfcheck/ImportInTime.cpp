/*
 * Turns the store's import, which reports through a completion, into a call that returns its
 * result, by way of awaitCompletion.
 */
#include "selfcheck/ImportInTime.h"

#include <functional>

#include "media/MediaStore.h"
#include "selfcheck/MainLoopWait.h"

namespace lumivane {

std::optional<Imported> importInTime(MediaStore& media, const std::filesystem::path& file,
                                     std::chrono::milliseconds limit) {
    // The outer optional is empty on a timeout, the inner one when the import ended without an
    // asset.
    return awaitCompletion<Imported>(
        [&](std::function<void(Imported)> done) { media.importFile(file.string(), std::nullopt, std::move(done)); },
        limit);
}

}  // namespace lumivane
