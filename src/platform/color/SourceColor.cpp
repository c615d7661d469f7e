/*
 * Tells a source's colour encoding from its track tags and takes log-encoded pictures to BT.709.
 * detect() picks the encoding; for HLG and PQ readerSettings() leaves the conversion to the
 * reader, while for the two log kinds logToBT709() does the arithmetic for one colour. logCube()
 * runs that over a 64³ grid once per kind and keeps the result, which applyLog() applies to each
 * visible pixel.
 */
#include "platform/color/SourceColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "model/GamutMatrix.h"
#include "platform/color/CubeView.h"

namespace lumivane::SourceColors {

namespace {

std::string lowered(std::string text) {
    // std::tolower needs an unsigned char value; a negative char would be undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

double appleLogToLinear(double v) {
    // Both curved branches give about 0.01 where they meet. v = 1 gives about 12, far above BT.709
    // white, hence the roll-off in logToBT709().
    if (v >= 0.20855531595464202) return std::exp2((v - 0.69336945) / 0.08550479) - 0.00964052;
    if (v > 0) return std::sqrt(v / 47.28711236) - 0.05641088;
    return -0.05641088;
}

double bt709Transfer(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v < 0.018 ? 4.5 * v : 1.099 * std::pow(v, 0.45) - 0.099;
}

bool isLog(SourceColor color) { return color == SourceColor::appleLog || color == SourceColor::appleLog2; }

}  // namespace

SourceColor detect(const av::TrackInfo& videoTrack) {
    const std::string log = lowered(videoTrack.logTransferFunction);
    // Tested before the transfer, so a log tag wins over it. "apple-log2" contains "apple-log"
    // too, so the inner test must tell the kinds apart.
    if (log.find("apple-log") != std::string::npos) {
        if (log.find("wide-gamut") != std::string::npos || log.find("apple-log2") != std::string::npos)
            return SourceColor::appleLog2;
        return SourceColor::appleLog;
    }
    switch (videoTrack.transfer) {
        case av::ColorTransfer::hlg: return SourceColor::hlg;
        case av::ColorTransfer::pq: return SourceColor::pq;
        case av::ColorTransfer::standard: break;
    }
    return SourceColor::standard;
}

std::optional<av::VideoOutput> readerSettings(SourceColor color) {
    if (color != SourceColor::hlg && color != SourceColor::pq) return std::nullopt;
    av::VideoOutput out;
    out.format = av::VideoOutput::Format::bgra;
    out.convertHDR = true;
    return out;
}

std::array<double, 9> gamutMatrix(SourceColor color) {
    static const Matrix3 log1 = lumivane::gamutMatrix(Primaries::bt2020, Primaries::bt709);
    static const Matrix3 log2 = lumivane::gamutMatrix(Primaries::appleWideGamut, Primaries::bt709);
    return color == SourceColor::appleLog2 ? log2 : log1;
}

std::array<double, 3> logToBT709(SourceColor color, std::array<double, 3> rgb) {
    const Matrix3 m = gamutMatrix(color);
    double linear[3], out[3];
    for (int c = 0; c < 3; ++c) linear[c] = appleLogToLinear(rgb[c]);
    for (int r = 0; r < 3; ++r)
        out[r] = std::max(0.0, m[r * 3] * linear[0] + m[r * 3 + 1] * linear[1] + m[r * 3 + 2] * linear[2]);
    constexpr double knee = 0.9;
    const double peak = std::max({out[0], out[1], out[2]});
    // Scaling all three channels by one factor keeps their ratios. The curve leaves the knee with
    // slope 1 and nears 1: a peak of 1.0 becomes about 0.963, one of 12 almost 1.
    if (peak > knee) {
        const double rolled = knee + (1 - knee) * (1 - std::exp(-(peak - knee) / (1 - knee)));
        for (double& v : out) v *= rolled / peak;
    }
    return {bt709Transfer(out[0]), bt709Transfer(out[1]), bt709Transfer(out[2])};
}

std::shared_ptr<const std::vector<float>> logCube(SourceColor color) {
    if (!isLog(color)) return nullptr;
    // Never freed: frames may still be composed on worker threads while the process exits.
    static std::mutex& lock = *new std::mutex;
    static auto& cubes = *new std::map<SourceColor, std::shared_ptr<const std::vector<float>>>;
    std::lock_guard guard(lock);
    if (auto found = cubes.find(color); found != cubes.end()) return found->second;
    constexpr int n = logCubeSize;
    auto cube = std::make_shared<std::vector<float>>(static_cast<std::size_t>(n) * n * n * 4);
    float* entry = cube->data();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, entry += 4) {
                // 63 is logCubeSize − 1, so the last index stands for exactly 1; the two must
                // change together.
                const auto out = logToBT709(color, {r / 63.0, g / 63.0, b / 63.0});
                entry[0] = static_cast<float>(out[0]);
                entry[1] = static_cast<float>(out[1]);
                entry[2] = static_cast<float>(out[2]);
                entry[3] = 1;
            }
    cubes[color] = cube;
    return cube;
}

QImage applyLog(const QImage& picture, SourceColor color) {
    const auto cube = logCube(color);
    if (!cube || picture.isNull()) return picture;
    // scanLine() detaches, so the caller's picture stays as it was even when the conversion shares
    // its pixels.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const CubeView view{cube->data(), logCubeSize};
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(row[x]);
            // Nothing to convert, and dividing by alpha below would divide by 0.
            if (a == 0) continue;
            // The cube takes plain colour, so alpha is divided out and multiplied back: red 64 at
            // alpha 128 is 0.5, and a result of 0.8 is stored as 102. The clamp keeps channels
            // within alpha, as premultiplied pixels require.
            float rgb[3] = {qRed(row[x]) / float(a), qGreen(row[x]) / float(a), qBlue(row[x]) / float(a)};
            applyCube(view, rgb);
            auto channel = [a](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * a)); };
            row[x] = qRgba(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), a);
        }
    }
    return out;
}

}  // namespace lumivane::SourceColors
