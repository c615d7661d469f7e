#pragma once

#include <optional>

namespace lumivane {

// The export settings a self-test export asks for, field by field as the export settings of the export
// engine hold them. The defaults are the self-test's common ones: an H.264 MP4 at the timeline's own
// size and high quality, with sound as mixed, the original shape, centred, the whole timeline.
struct SelfTestExportSettings {
    enum class Format { mp4, wav };
    enum class Codec { h264, hevc };
    enum class Quality { high, web };
    enum class Shape { original, vertical, square, portrait };

    Format format = Format::mp4;
    std::optional<int> height;        // none keeps the timeline's size
    Codec codec = Codec::h264;
    Quality quality = Quality::high;
    bool includeAudio = true;
    std::optional<double> loudness;   // none leaves the mix as mixed
    Shape shape = Shape::original;
    double reframeX = 0.5;            // (0.5, 0.5) is centred
    double reframeY = 0.5;
    bool rangeOnly = false;

    friend bool operator==(const SelfTestExportSettings&, const SelfTestExportSettings&) = default;
};

}  // namespace lumivane
