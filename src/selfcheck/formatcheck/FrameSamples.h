#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/Project.h"

class QImage;

namespace lumivane {

namespace av {
class CompositionFrameSource;
}

class MediaStore;

// One pixel's 8-bit red, green and blue.
using Rgb8 = std::array<int, 3>;

// Six pixels of a frame, the centres of six equal columns on the row three tenths down: the points the
// format check reads from every frame it looks at, and where its test patterns carry their colours.
struct FrameSamples {
    std::array<Rgb8, 6> samples{};

    // The six test colours of the patterns, left to right.
    static constexpr std::array<Rgb8, 6> expectedColours{{
        {118, 118, 118}, {235, 235, 235}, {200, 40, 40}, {40, 170, 60}, {40, 60, 200}, {224, 172, 105},
    }};

    // The sample points (x, y) of a W x H frame: y = 3H/10 and x = Wk/12 for k = 1, 3, 5, 7, 9, 11, in
    // whole pixels. Any thread.
    static std::array<std::pair<int, int>, 6> points(int width, int height);

    // Reads a BGRA picture (bytesPerLine bytes a row); none without pixels. Any thread.
    static std::optional<FrameSamples> ofBgra(const std::uint8_t* pixels, int width, int height, int bytesPerLine);
    // Reads an image as 8-bit sRGB; none for an empty image. Any thread.
    static std::optional<FrameSamples> ofImage(const QImage& image);
    // Reads the frame the timeline shows at `time`, built with video and without sound at the project's
    // own size: the first frame that starts at or after time - 1 ms. None when nothing could be built or
    // composed, or the timeline ends first. Main thread (the build reads the store); blocks while it reads.
    static std::optional<FrameSamples> ofTimeline(const Project& project, MediaStore& media, double time);
    // The same read from a frame source already made (pictureFrames), so that one build serves several
    // times. Blocks while it reads.
    static std::optional<FrameSamples> ofFrames(av::CompositionFrameSource& source, double time);

    // The largest channel difference from the expected colours, over every sample.
    int worstOff() const;
    // "118,118,118  235,235,235  ..." (R,G,B of each sample, two spaces between samples).
    std::string list() const;
};

}  // namespace lumivane
