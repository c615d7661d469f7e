#include "selfcheck/formatcheck/FrameSamples.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/PictureFrames.h"

namespace lumivane {

namespace {

// Frames that start this little before the asked time still count as at it.
constexpr double earlyBy = 0.001;

}  // namespace

std::array<std::pair<int, int>, 6> FrameSamples::points(int width, int height) {
    std::array<std::pair<int, int>, 6> at{};
    const int y = 3 * height / 10;
    for (int i = 0; i < 6; ++i) at[static_cast<std::size_t>(i)] = {width * (2 * i + 1) / 12, y};
    return at;
}

std::optional<FrameSamples> FrameSamples::ofBgra(const std::uint8_t* pixels, int width, int height,
                                                 int bytesPerLine) {
    if (!pixels || width < 1 || height < 1 || bytesPerLine < 4 * width) return std::nullopt;
    FrameSamples read;
    const auto at = points(width, height);
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(at[i].second) * bytesPerLine + 4 * at[i].first;
        read.samples[i] = {p[2], p[1], p[0]};
    }
    return read;
}

std::optional<FrameSamples> FrameSamples::ofImage(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    // Opaque and premultiplied 32-bit pictures are read where they are (a copy of an 8192-pixel picture
    // is 256 MB); their stored bytes are the colour itself.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return ofBgra(image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull() || !rgba.constBits()) return std::nullopt;
    FrameSamples read;
    const auto at = points(rgba.width(), rgba.height());
    for (std::size_t i = 0; i < at.size(); ++i) {
        const uchar* p = rgba.constScanLine(at[i].second) + 4 * at[i].first;
        read.samples[i] = {p[0], p[1], p[2]};
    }
    return read;
}

std::optional<FrameSamples> FrameSamples::ofTimeline(const Project& project, MediaStore& media, double time) {
    const auto source = pictureFrames(project, media, static_cast<double>(project.width),
                                      static_cast<double>(project.height));
    if (!source) return std::nullopt;
    return ofFrames(*source, time);
}

std::optional<FrameSamples> FrameSamples::ofFrames(av::CompositionFrameSource& source, double time) {
    // The first frame at or after the time, found by its number: frames are composed on their own, so
    // there is no need to compose the ones before it.
    const double from = time - earlyBy;
    const double step = source.frameTime(1);
    if (!(step > 0)) return std::nullopt;
    std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(from / step)));
    while (n > 0 && source.frameTime(n - 1) >= from) --n;
    while (source.frameTime(n) < from) ++n;
    if (n >= source.frameCount()) return std::nullopt;
    const auto frame = source.frame(source.frameTime(n));
    if (!frame.ok() || !frame->pixels ||
        frame->pixels->size() < static_cast<std::size_t>(frame->height) * static_cast<std::size_t>(frame->bytesPerLine))
        return std::nullopt;
    return ofBgra(frame->pixels->data(), frame->width, frame->height, frame->bytesPerLine);
}

int FrameSamples::worstOff() const {
    int worst = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(samples[i][c] - expectedColours[i][c]));
    return worst;
}

std::string FrameSamples::list() const {
    std::string text;
    for (const Rgb8& s : samples) {
        if (!text.empty()) text += "  ";
        text += std::to_string(s[0]) + "," + std::to_string(s[1]) + "," + std::to_string(s[2]);
    }
    return text;
}

}  // namespace lumivane
