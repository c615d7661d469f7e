/*
 * Sorts video sources by colour encoding and converts log pictures to BT.709. HLG and PQ are left
 * to the reader, through the output settings it is given. The log encodings go through a lookup
 * cube instead: its entries come from decoding to linear light, changing primaries, rolling off
 * highlights and encoding again, and applyLog runs a picture's pixels through it. The gamut
 * matrices and the cubes are made on first use and kept for later calls.
 */
#include "render/SourceColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "render/LayerPainter.h"

namespace lumivane::SourceColors {

namespace {

std::string lowered(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char may hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

using Matrix = std::array<double, 9>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return m;
}

// Cofactors over the determinant, so the matrix must be invertible.
Matrix inverse(const Matrix& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

struct Primaries {
    double rx, ry, gx, gy, bx, by;
};

// Linear RGB to CIE XYZ for the primaries, white at D65.
Matrix toXYZ(const Primaries& p) {
    // Each column is one primary's XYZ scaled to Y = 1, so no y may be 0; a negative one works.
    const Matrix columns{p.rx / p.ry, p.gx / p.gy, p.bx / p.by,
                         1, 1, 1,
                         (1 - p.rx - p.ry) / p.ry, (1 - p.gx - p.gy) / p.gy, (1 - p.bx - p.by) / p.by};
    const double white[3] = {0.9504559270516716, 1, 1.0890577507598784};
    const Matrix inv = inverse(columns);
    double s[3];
    // Solves columns × s = white, so that after scaling, RGB (1, 1, 1) lands exactly on the white
    // point.
    for (int r = 0; r < 3; ++r) s[r] = inv[r * 3] * white[0] + inv[r * 3 + 1] * white[1] + inv[r * 3 + 2] * white[2];
    Matrix m = columns;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] *= s[c];
    return m;
}

constexpr Primaries bt709{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
constexpr Primaries appleLogPrimaries{0.708, 0.292, 0.17, 0.797, 0.131, 0.046};
constexpr Primaries appleLog2Primaries{0.725, 0.301, 0.221, 0.814, 0.068, -0.076};

// The two curved parts meet near 0.01 at the threshold. Results go below zero for small v;
// logToBT709 clips them only after the matrix.
double appleLogToLinear(double v) {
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
    // The log tag is tested before the transfer and wins over it. "apple-log2" also contains
    // "apple-log", so this test lets both kinds in and the inner one tells them apart.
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
    // Source RGB to XYZ, then XYZ to BT.709. Both sides share one white, so neutral greys stay
    // neutral.
    static const Matrix log1 = multiply(inverse(toXYZ(bt709)), toXYZ(appleLogPrimaries));
    static const Matrix log2 = multiply(inverse(toXYZ(bt709)), toXYZ(appleLog2Primaries));
    return color == SourceColor::appleLog2 ? log2 : log1;
}

std::array<double, 3> logToBT709(SourceColor color, std::array<double, 3> rgb) {
    const Matrix m = gamutMatrix(color);
    double linear[3], out[3];
    for (int c = 0; c < 3; ++c) linear[c] = appleLogToLinear(rgb[c]);
    for (int r = 0; r < 3; ++r)
        out[r] = std::max(0.0, m[r * 3] * linear[0] + m[r * 3 + 1] * linear[1] + m[r * 3 + 2] * linear[2]);
    constexpr double knee = 0.9;
    const double peak = std::max({out[0], out[1], out[2]});
    if (peak > knee) {
        // Peaks above the knee approach 1 without passing it: a peak of 1.0 becomes 0.9 + 0.1 × (1
        // − e^−1) ≈ 0.963. Scaling all three channels by the same factor keeps their ratios, where
        // clipping each would shift the hue.
        const double rolled = knee + (1 - knee) * (1 - std::exp(-(peak - knee) / (1 - knee)));
        for (double& v : out) v *= rolled / peak;
    }
    return {bt709Transfer(out[0]), bt709Transfer(out[1]), bt709Transfer(out[2])};
}

std::shared_ptr<const std::vector<float>> logCube(SourceColor color) {
    if (!isLog(color)) return nullptr;
    static std::mutex lock;
    static std::map<SourceColor, std::shared_ptr<const std::vector<float>>> cubes;
    // Held while a cube is built, so threads asking at once wait and share one cube instead of
    // each computing it.
    std::lock_guard guard(lock);
    if (auto found = cubes.find(color); found != cubes.end()) return found->second;
    constexpr int n = logCubeSize;
    auto cube = std::make_shared<std::vector<float>>(static_cast<std::size_t>(n) * n * n * 4);
    float* entry = cube->data();
    // Red runs fastest and blue slowest, four floats an entry: r = 1, g = b = 0 is at floats 4 to
    // 7.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, entry += 4) {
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
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const CubeView view{cube->data(), logCubeSize};
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(row[x]);
            // Clear pixels have no colour to recover, and dividing by their alpha would be a
            // division by zero.
            if (a == 0) continue;
            float rgb[3] = {qRed(row[x]) / float(a), qGreen(row[x]) / float(a), qBlue(row[x]) / float(a)};
            applyCube(view, rgb);
            // The cube takes straight colour, so alpha is divided out before and multiplied back
            // here. With a = 128, red 64 goes in as 0.5, and 0.6 coming out is stored as 77. The
            // clamp keeps channels at or below alpha, as premultiplied pixels require.
            auto channel = [a](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * a)); };
            row[x] = qRgba(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), a);
        }
    }
    return out;
}

}  // namespace lumivane::SourceColors
