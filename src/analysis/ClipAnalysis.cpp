#include "analysis/ClipAnalysis.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "analysis/AnalysisCache.h"
#include "analysis/FrameSampling.h"
#include "media/MediaRuntime.h"
#include "platform/av/CreationDate.h"
#include "platform/image/PictureFile.h"
#include "platform/json/OutsideJson.h"
#include "platform/vision/FaceDetector.h"

namespace lumivane {

namespace {

constexpr double secondsFrom1970To2001 = 978307200.0;
constexpr int colorWidth = 48, colorHeight = 27;
constexpr int largestFrame = 320;

std::optional<double> since2001(std::optional<double> unixSeconds) {
    if (!unixSeconds) return std::nullopt;
    return *unixSeconds - secondsFrom1970To2001;
}

bool finite(double value) { return std::isfinite(value); }

}  // namespace

std::pair<double, double> meanAndDeviation(const std::vector<double>& values) {
    if (values.empty()) return {std::nan(""), std::nan("")};
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return {mean, std::sqrt(squares / static_cast<double>(values.size()))};
}

std::optional<ClipAnalysis::Sample> measureFrame(const QImage& image, double time, std::vector<std::uint8_t>& previousGrey) {
    if (image.isNull()) return std::nullopt;
    constexpr int gw = ClipAnalysis::greyWidth, gh = ClipAnalysis::greyHeight;
    const QImage grey = image.scaled(gw, gh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    const QImage colour = image.scaled(colorWidth, colorHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    if (grey.isNull() || colour.isNull()) return std::nullopt;

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(gw * gh));
    for (int y = 0; y < gh; ++y) std::copy_n(grey.constScanLine(y), gw, pixels.begin() + y * gw);
    const auto at = [&](int x, int y) { return static_cast<double>(pixels[static_cast<std::size_t>(y * gw + x)]); };

    ClipAnalysis::Sample sample;
    sample.time = time;
    double sum = 0;
    for (std::uint8_t v : pixels) sum += v;
    sample.luma = sum / (gw * gh) / 255.0;

    // Sharpness: the variance of the 4-neighbour Laplacian over the inner pixels.
    std::vector<double> laplacian;
    laplacian.reserve(static_cast<std::size_t>((gw - 2) * (gh - 2)));
    for (int y = 1; y < gh - 1; ++y)
        for (int x = 1; x < gw - 1; ++x)
            laplacian.push_back(at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y) - 4 * at(x, y));
    const auto [meanL, deviationL] = meanAndDeviation(laplacian);
    (void)meanL;
    sample.sharpness = deviationL * deviationL;

    // Motion: the mean grey difference to the previous measured frame.
    if (previousGrey.size() >= pixels.size()) {
        double difference = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            difference += std::abs(static_cast<int>(pixels[i]) - static_cast<int>(previousGrey[i]));
        sample.motion = difference / static_cast<double>(pixels.size()) / 255.0;
    }
    previousGrey = std::move(pixels);

    // Colourfulness from the spread and mean of the red–green and yellow–blue opponents.
    std::vector<double> rg, yb;
    rg.reserve(colorWidth * colorHeight);
    yb.reserve(colorWidth * colorHeight);
    for (int y = 0; y < colorHeight; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        for (int x = 0; x < colorWidth; ++x) {
            const double r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            rg.push_back(r - g);
            yb.push_back(0.5 * (r + g) - b);
        }
    }
    const auto [muRg, sigmaRg] = meanAndDeviation(rg);
    const auto [muYb, sigmaYb] = meanAndDeviation(yb);
    sample.color = std::min(1.5, (std::sqrt(sigmaRg * sigmaRg + sigmaYb * sigmaYb) +
                                  0.3 * std::sqrt(muRg * muRg + muYb * muYb)) / 110.0);
    return sample;
}

int countFaces(const QImage& image) {
    const auto boxes = FaceDetector::detect(image);
    if (!boxes) return 0;
    return static_cast<int>(std::count_if(boxes->begin(), boxes->end(),
                                          [](const QRectF& box) { return box.width() * box.height() > 0.004; }));
}

std::vector<double> ClipAnalysis::sampleTimes(double duration) {
    std::vector<double> times;
    if (!std::isfinite(duration)) return times;
    const double step = std::max(0.25, duration / 60.0);
    for (int k = 0;; ++k) {
        const double t = std::fma(static_cast<double>(k), step, step / 2);
        if (!(t < duration - 0.04)) break;
        times.push_back(t);
    }
    return times;
}

std::optional<ClipAnalysis> ClipAnalysis::analyzeStill(const std::string& path) {
    const Result<QImage> read = readPictureFile(path, largestFrame);
    if (!read || read->isNull()) return std::nullopt;
    const QImage& image = *read;
    std::vector<std::uint8_t> previous;
    auto sample = measureFrame(image, 0, previous);
    if (!sample) return std::nullopt;
    sample->faces = countFaces(image);
    ClipAnalysis analysis;
    analysis.endSecond = stillDuration;
    analysis.created = since2001(av::fileBirthTime(path));
    analysis.samples.push_back(*sample);
    return analysis;
}

std::optional<ClipAnalysis> ClipAnalysis::analyzeVideo(const std::string& path) {
    // The file as its asset knows it: where its content starts and where its pictures end, in its
    // seconds, as a clip's source seconds count them.
    const std::optional<OpenedMedia> opened = openMedia(path);
    if (!opened || !opened->runtime->videoTrack) return std::nullopt;
    const av::TrackInfo& video = *opened->runtime->videoTrack;
    const SourceBounds content = contentOf(*opened);
    if (!(content.length() > 0.2)) return std::nullopt;
    std::vector<double> times = sampleTimes(content.length());
    if (times.empty()) return std::nullopt;
    for (double& t : times) t += content.first;

    av::FrameGrabberSettings settings;
    settings.toleranceBefore = settings.toleranceAfter = 0.12;
    settings.maxWidth = settings.maxHeight = largestFrame;
    settings.applyOrientation = true;
    settings.queueLabel = "lumivane.clipscan";
    const std::vector<std::optional<QImage>> frames = grabFrames(path, video, times, settings);

    ClipAnalysis analysis;
    analysis.endSecond = content.end;
    analysis.created = since2001(av::creationDate(path));
    std::vector<std::uint8_t> previous;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!frames[i]) continue;
        auto sample = measureFrame(*frames[i], times[i], previous);
        if (!sample) continue;
        // Faces are looked for on every second sample; the others repeat the last count.
        if (analysis.samples.size() % 2 == 0) sample->faces = countFaces(*frames[i]);
        else sample->faces = analysis.samples.back().faces;
        analysis.samples.push_back(*sample);
    }
    if (analysis.samples.empty()) return std::nullopt;
    return analysis;
}

namespace {

// Whether the file's content starts after its 0: an analysis cached before samples were taken where the
// content is counted such a file's samples from its 0, and is made again.
bool startsLate(const std::string& path) {
    const std::optional<OpenedMedia> opened = openMedia(path);
    return opened && opened->runtime->contentStart();
}

}  // namespace

std::optional<ClipAnalysis> ClipAnalysis::load(const std::string& path, MediaKind kind) {
    const std::filesystem::path cache = analysisCacheURL(path, "clip");
    if (auto bytes = readAnalysisFile(cache))
        if (auto cached = fromJson(*bytes);
            cached && (cached->contentClock || kind == MediaKind::image || !startsLate(path)))
            return cached;
    auto analysis = kind == MediaKind::image ? analyzeStill(path) : analyzeVideo(path);
    if (!analysis) return std::nullopt;
    if (auto json = analysis->toJson()) writeAnalysisFile(cache, *json);
    return analysis;
}

std::optional<std::string> ClipAnalysis::toJson() const {
    if (!finite(endSecond) || (created && !finite(*created))) return std::nullopt;
    nlohmann::json list = nlohmann::json::array();
    for (const Sample& s : samples) {
        if (!finite(s.time) || !finite(s.luma) || !finite(s.sharpness) || !finite(s.motion) || !finite(s.color) ||
            (s.aesthetic && !finite(*s.aesthetic)))
            return std::nullopt;
        nlohmann::json item{{"time", s.time}, {"luma", s.luma},   {"sharpness", s.sharpness},
                            {"motion", s.motion}, {"color", s.color}, {"faces", s.faces}};
        if (s.aesthetic) item["aesthetic"] = *s.aesthetic;
        if (s.utility) item["utility"] = *s.utility;
        list.push_back(std::move(item));
    }
    nlohmann::json file{{"duration", endSecond}, {"samples", std::move(list)}};
    if (created) file["created"] = *created;
    if (contentClock) file["contentClock"] = true;
    return file.dump();
}

std::optional<ClipAnalysis> ClipAnalysis::fromJson(const std::string& bytes) {
    const nlohmann::json file = parseOutsideJson(bytes);
    if (!file.is_object()) return std::nullopt;
    const auto number = [](const nlohmann::json& object, const char* key) -> std::optional<double> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_number()) return std::nullopt;
        return found->get<double>();
    };
    ClipAnalysis analysis;
    const auto duration = number(file, "duration");
    const auto samples = file.find("samples");
    if (!duration || samples == file.end() || !samples->is_array()) return std::nullopt;
    analysis.endSecond = *duration;
    if (file.contains("created")) {
        analysis.created = number(file, "created");
        if (!analysis.created) return std::nullopt;
    }
    const auto clock = file.find("contentClock");
    if (clock != file.end() && !clock->is_boolean()) return std::nullopt;
    analysis.contentClock = clock != file.end() && clock->get<bool>();
    for (const nlohmann::json& item : *samples) {
        if (!item.is_object()) return std::nullopt;
        Sample s;
        const auto time = number(item, "time"), luma = number(item, "luma"), sharpness = number(item, "sharpness"),
                   motion = number(item, "motion"), color = number(item, "color");
        const auto faces = item.find("faces");
        if (!time || !luma || !sharpness || !motion || !color || faces == item.end() || !faces->is_number_integer())
            return std::nullopt;
        s.time = *time;
        s.luma = *luma;
        s.sharpness = *sharpness;
        s.motion = *motion;
        s.color = *color;
        s.faces = faces->get<int>();
        if (item.contains("aesthetic")) {
            s.aesthetic = number(item, "aesthetic");
            if (!s.aesthetic) return std::nullopt;
        }
        if (const auto utility = item.find("utility"); utility != item.end()) {
            if (!utility->is_boolean()) return std::nullopt;
            s.utility = utility->get<bool>();
        }
        analysis.samples.push_back(s);
    }
    return analysis;
}

}  // namespace lumivane
