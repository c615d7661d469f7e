#include "platform/vision/MeasuringFrameClassifier.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/vision/FaceDetector.h"

namespace lumivane {

namespace {

constexpr double threshold = 0.35;  // a label is only given from here up
constexpr double most = 0.95;

// Maps how far a measure went past its threshold (0…1 of its span) to a confidence 0.35…0.95.
double confidence(double fraction) { return std::clamp(threshold + (most - threshold) * fraction, threshold, most); }

int greyOf(QRgb pixel) { return qGray(pixel); }

}  // namespace

std::vector<FrameClassifier::Label> MeasuringFrameClassifier::classify(const QImage& image) {
    std::vector<Label> labels;
    if (image.isNull()) return labels;
    constexpr int w = 320, h = 180;
    const QImage small = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    std::vector<int> grey(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < w; ++x) grey[static_cast<std::size_t>(y * w + x)] = greyOf(line[x]);
    }
    const auto at = [&](int x, int y) { return grey[static_cast<std::size_t>(y * w + x)]; };

    // "dark" and "bright": the mean grey level below 0.2 or above 0.8 of full scale; the further past,
    // the surer (black gives 0.95, as does white).
    double sum = 0;
    for (int v : grey) sum += v;
    const double luma = sum / (w * h) / 255.0;
    if (luma < 0.2) labels.emplace_back("dark", confidence((0.2 - luma) / 0.2));
    if (luma > 0.8) labels.emplace_back("bright", confidence((luma - 0.8) / 0.2));

    // "sky": the top third is bright enough (mean grey above 0.35), smooth (neighbouring pixels differ by
    // under 8 grey levels on average) and blue (blue above red by 30 and above green by 15 on average).
    // The bluer, the surer: blue 120 levels above the larger of red and green gives 0.95.
    {
        double r = 0, g = 0, b = 0, level = 0, roughness = 0;
        const int rows = h / 3;
        for (int y = 0; y < rows; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                r += qRed(line[x]);
                g += qGreen(line[x]);
                b += qBlue(line[x]);
                level += at(x, y);
                if (x + 1 < w) roughness += std::abs(at(x + 1, y) - at(x, y));
                if (y + 1 < rows) roughness += std::abs(at(x, y + 1) - at(x, y));
            }
        }
        const double count = static_cast<double>(rows) * w;
        r /= count, g /= count, b /= count, level /= count * 255.0, roughness /= count;
        if (level > 0.35 && roughness < 8 && b - r > 30 && b - g > 15)
            labels.emplace_back("sky", confidence((b - std::max(r, g)) / 120.0));
    }

    // "people": one or more faces; 0.65 for one, surer with each further face.
    if (auto faces = FaceDetector::detect(image); faces && !faces->empty())
        labels.emplace_back("people", confidence(0.5 + 0.15 * static_cast<double>(faces->size() - 1)));

    // "text": small high-contrast strokes densely on a flat ground. The ground is the most common grey level
    // (in steps of 16) and covers at least half of the picture; ink differs from it by 96 levels or more
    // and covers 1 % to 40 %; ink runs along rows are short (3.5 pixels or less on average, as letter
    // strokes are at this size) and many (at least 150). More runs make it surer: 1,000 give 0.95.
    {
        std::array<int, 16> histogram{};
        for (int v : grey) ++histogram[static_cast<std::size_t>(v / 16)];
        const auto common = std::max_element(histogram.begin(), histogram.end());
        const int ground = static_cast<int>(common - histogram.begin()) * 16 + 8;
        const double groundShare = static_cast<double>(*common) / (w * h);
        long ink = 0, runs = 0;
        for (int y = 0; y < h; ++y) {
            bool inside = false;
            for (int x = 0; x < w; ++x) {
                const bool isInk = std::abs(at(x, y) - ground) >= 96;
                if (isInk) ++ink;
                if (isInk && !inside) ++runs;
                inside = isInk;
            }
        }
        const double inkShare = static_cast<double>(ink) / (w * h);
        const double runLength = runs > 0 ? static_cast<double>(ink) / static_cast<double>(runs) : 0;
        if (groundShare >= 0.5 && inkShare >= 0.01 && inkShare <= 0.4 && runs >= 150 && runLength <= 3.5)
            labels.emplace_back("text", confidence((static_cast<double>(runs) - 150) / 850.0));
    }

    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.second > b.second; });
    return labels;
}

}  // namespace lumivane
