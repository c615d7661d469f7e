#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "analysis/CaptionBlock.h"
#include "model/CaptionTrack.h"
#include "render/PlacedImage.h"

namespace lumivane {

// One caption line on screen for a span of timeline time.
struct CaptionLayer {
    double start = 0;
    double end = 0;
    std::vector<std::string> words;
    std::optional<std::int64_t> lit;  // index of the highlighted word
    CaptionStyle style;

    friend bool operator==(const CaptionLayer&, const CaptionLayer&) = default;
};

namespace CaptionRenderer {

// The lines to show for the blocks: with highlighting, one per spoken word.
std::vector<CaptionLayer> layers(const std::vector<CaptionBlock>& blocks, const CaptionStyle& style);

// One caption line drawn and placed on a frame of the given size, or none. Cached. Any thread.
std::optional<PlacedImage> image(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                                 const CaptionStyle& style, double frameWidth, double frameHeight);

// One caption line drawn (not placed), or none. Any thread.
std::optional<QImage> draw(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                           const CaptionStyle& style, double frameWidth, double frameHeight);

}  // namespace CaptionRenderer

}  // namespace lumivane
