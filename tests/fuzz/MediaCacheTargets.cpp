// The media store's binary caches (".wave" levels, ".scrub709" proxies), read back from whatever bytes
// a damaged or foreign file holds.
#include <cmath>

#include "FuzzTargets.h"
#include "media/ScrubCache.h"
#include "media/Waveform.h"

namespace lumivane::fuzz {

void waveFile(std::string_view bytes) {
    const auto waveform = decodeWaveformFile(bytes);
    if (!waveform) return;
    const std::size_t n = waveform->count();
    require(n > 0 && waveform->left.size() == n && waveform->right.size() == n && waveform->rms.size() == n,
            "wave file", "the four level lists are one length, not empty");
    // Each position takes 16 bytes across the four lists, so two positions need 20 + 32 = 52
    // bytes; a longer or shorter file fails.
    require(bytes.size() == 20 + 16 * n, "wave file", "the file is exactly its header and levels");
    // Infinity would pass the first test, so the second is needed.
    require(waveform->peaksPerSecond > 0 && std::isfinite(waveform->peaksPerSecond), "wave file",
            "the rate is a positive number");
    require(waveform->reversed().count() == n, "wave file", "levels turned round are as many");
}

void scrubFile(std::string_view bytes) {
    const auto ranges = ScrubCache::pictureRanges(bytes);
    if (!ranges) return;
    require(!ranges->empty(), "scrub proxy", "a proxy holds a picture");
    // Pictures start right after 8 bytes plus 8 for each range: with three pictures the first must
    // begin at 32.
    std::size_t next = 8 + 8 * ranges->size();
    for (const auto& [first, end] : *ranges) {
        // Equality with `next` rules out both gaps and overlaps. Bytes after the last picture are
        // accepted.
        require(first == next && end > first && end <= bytes.size(), "scrub proxy",
                "pictures follow one another inside the file, none empty");
        next = end;
    }
}

}  // namespace lumivane::fuzz
