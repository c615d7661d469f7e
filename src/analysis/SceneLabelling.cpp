// The labelling half of SceneTagStore: frames of a file classified and folded into tags, with keywords of
// the local model merged in. Every function here is pure apart from the media read, the classifier and
// the model it calls; none touches the store.

#include <QBuffer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "analysis/FrameSampling.h"
#include "analysis/SceneTagStore.h"
#include "model/NumberText.h"
#include "platform/image/PictureFile.h"

namespace lumivane {

namespace {

constexpr int classifySide = 640;  // frames and still thumbnails for the classifier
constexpr int modelSide = 768;     // still thumbnails for the model
// Labels from 0.2 up survive classifyFrame, so labelSummary still lists weak ones that are too
// faint to become tags.
constexpr double lowestTaken = 0.2;
// A label must reach 0.35 in some frame to become a tag, and just the frames where it does lend
// the tag their times.
constexpr double counts = 0.35;
constexpr double modelOnlyConfidence = 0.6;

double hundredths(double value) { return std::round(value * 100) / 100; }

// Gives the middle of each of `count` equal slices, so neither the very start nor the very end is
// picked: 12 seconds and 4 slices give 1.5, 4.5, 7.5 and 10.5.
std::vector<double> spread(double duration, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back((i + 0.5) * duration / count);
    return times;
}

// NaN has to stop here: std::clamp would pass it through, and casting it to int is undefined.
bool usableDuration(double duration) { return std::isfinite(duration) && duration > 0; }

// Serves the model's video frames as well as the classifier's, so a model sees video at 640 pixels
// at most but stills at up to 768.
av::FrameGrabberSettings labellingFrames() {
    av::FrameGrabberSettings settings;
    settings.maxWidth = settings.maxHeight = classifySide;
    settings.applyOrientation = true;
    settings.queueLabel = "lumivane.scenegrab";
    return settings;
}

// The first picture of the file, upright, at most `side` pixels on its longer side.
QImage thumbnail(const std::string& path, int side) {
    // A failed read becomes a null image, which callers test with isNull.
    const Result<QImage> image = readPictureFile(path, side);
    return image ? *image : QImage();
}

// Takes unsigned char because std::isspace and std::ispunct are undefined for negative values,
// which a plain char may hold for non-ASCII bytes.
bool isTrimmed(unsigned char c) { return std::isspace(c) || std::ispunct(c); }

}  // namespace

// About one frame a second, held between 8 and 20: 3 seconds still give 8 frames, and 60 seconds
// give 20, one every 3 seconds.
std::vector<double> SceneTagStore::classificationTimes(double duration) {
    if (!usableDuration(duration)) return {};
    const int count = static_cast<int>(std::clamp(std::round(duration), 8.0, 20.0));
    return spread(duration, count);
}

// One frame per whole 3 seconds, held between 2 and 6, as each costs a model request: 10 seconds
// give 3 frames, near 1.67, 5 and 8.33.
std::vector<double> SceneTagStore::modelTimes(double duration) {
    if (!usableDuration(duration)) return {};
    const int count = static_cast<int>(std::clamp(std::trunc(duration / 3), 2.0, 6.0));
    std::vector<double> times = spread(duration, count);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::vector<FrameClassifier::Label> SceneTagStore::classifyFrame(const QImage& image, FrameClassifier& classifier) {
    std::vector<FrameClassifier::Label> kept;
    for (auto& [name, confidence] : classifier.classify(image)) {
        // Written as a negated comparison so that a NaN confidence is dropped too.
        if (!(confidence >= lowestTaken)) continue;
        std::string spaced = name;
        // Tags carry spaces, the spelling the synonym table uses for keys such as "swimming pool".
        std::replace(spaced.begin(), spaced.end(), '_', ' ');
        kept.emplace_back(std::move(spaced), confidence);
    }
    return kept;
}

std::vector<SceneTags::Tag> SceneTagStore::tagsFromLabels(const std::vector<LabelledFrame>& frames) {
    struct Seen {
        double best = 0;
        std::vector<double> times;
    };
    std::map<std::string, Seen> seen;
    for (const auto& [time, labels] : frames) {
        const double rounded = hundredths(time);
        for (const auto& [name, confidence] : labels) {
            Seen& entry = seen[name];
            if (!(entry.best > confidence)) entry.best = confidence;
            // The same bound decides below whether the tag is kept, so a kept tag has at least one
            // time.
            if (confidence >= counts) entry.times.push_back(rounded);
        }
    }
    std::vector<SceneTags::Tag> tags;
    // The bound is tested before rounding: 0.349 is dropped although it would round to 0.35.
    for (auto& [name, entry] : seen)
        if (entry.best >= counts) tags.push_back(SceneTags::Tag{name, hundredths(entry.best), std::move(entry.times)});
    // Compares rounded confidences; the map yields names in order and the sort is stable, so equal
    // ones stay alphabetical.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const SceneTags::Tag& a, const SceneTags::Tag& b) { return a.confidence > b.confidence; });
    return tags;
}

// Splits at commas alone and keeps short items in reply order, repeats included. "Beach, a man on
// a surfboard, Sunset." gives "beach" and "sunset"; the middle item has five words.
std::optional<std::vector<std::string>> SceneTagStore::keywordsFromReply(const std::string& reply) {
    std::string lower = reply;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> keywords;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; an empty reply makes one pass
    // and yields nothing.
    while (start <= lower.size()) {
        std::size_t end = lower.find(',', start);
        if (end == std::string::npos) end = lower.size();
        std::string item = lower.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && isTrimmed(static_cast<unsigned char>(item.back()))) item.pop_back();
        std::size_t first = 0;
        while (first < item.size() && isTrimmed(static_cast<unsigned char>(item[first]))) ++first;
        item.erase(0, first);
        // The limit of 30 counts bytes, so text in non-ASCII letters reaches it sooner.
        if (item.empty() || item.size() > 30) continue;
        int words = 0;
        bool inWord = false;
        for (char c : item) {
            // Counts word starts, so a run of several spaces does not add words.
            if (c != ' ' && !inWord) ++words;
            inWord = c != ' ';
        }
        if (words >= 4) continue;
        keywords.push_back(std::move(item));
    }
    // None rather than an empty list, so a caller adds no keyword frame for a useless reply.
    if (keywords.empty()) return std::nullopt;
    if (keywords.size() > 12) keywords.resize(12);
    return keywords;
}

// Each failure, from a missing endpoint to a reply without usable keywords, gives none, and the
// callers then go on with the classifier's tags.
std::optional<std::vector<std::string>> SceneTagStore::modelKeywords(const QImage& image, const Labeller& labeller) {
    if (!labeller.endpoint || !labeller.endpoint->images || image.isNull()) return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85)) return std::nullopt;
    const auto reply = labeller.endpoint->complete(modelInstructions, framePromptText, jpeg, labeller.modelTimeout);
    if (!reply) return std::nullopt;
    return keywordsFromReply(*reply);
}

// None means that no frame could be looked at or that quitting cut the work short. An empty tag
// list is a valid result: frames were seen but no label counted.
std::optional<SceneTags> SceneTagStore::tagVideo(const std::string& path, const SourceBounds& content,
                                                 const Labeller& labeller) {
    const auto track = firstVideoTrack(path);
    if (!track) return std::nullopt;
    // The file's seconds where its content is: a video whose content begins late is looked at there.
    const double first = content.first;
    // Sample times are computed from 0 and shifted: content starting at 5 with a length of 10 is
    // sampled from 5.5 to 14.5.
    const auto fromFirst = [first](std::vector<double> times) {
        for (double& t : times) t += first;
        return times;
    };
    const std::vector<double> times = fromFirst(classificationTimes(content.length()));
    if (times.empty()) return std::nullopt;
    const auto frames = grabFrames(path, *track, times, labellingFrames());
    std::vector<LabelledFrame> labelled;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // At quit the labelling ends between frames: a file half labelled keeps no tags.
        if (backgroundAnalysesStopped()) return std::nullopt;
        // Frames are matched to times by index, so a frame that could not be grabbed leaves a gap
        // without shifting the others. A frame without labels is still added, which keeps
        // `labelled` from being empty.
        if (frames[i]) labelled.emplace_back(times[i], classifyFrame(*frames[i], *labeller.classifier));
    }
    if (labelled.empty()) return std::nullopt;

    SceneTags tags{tagsFromLabels(labelled)};
    if (labeller.endpoint && labeller.endpoint->images) {
        const std::vector<double> later = fromFirst(modelTimes(content.length()));
        const auto pictures = grabFrames(path, *track, later, labellingFrames());
        std::vector<SceneTags::KeywordFrame> keywordFrames;
        for (std::size_t j = 0; j < later.size(); ++j) {
            if (!pictures[j]) continue;
            if (auto keywords = modelKeywords(*pictures[j], labeller))
                keywordFrames.push_back({hundredths(later[j]), std::move(*keywords)});
        }
        tags.merge(keywordFrames);
    }
    return tags;
}

std::optional<SceneTags> SceneTagStore::tagImage(const std::string& path, const Labeller& labeller) {
    const QImage small = thumbnail(path, classifySide);
    if (small.isNull()) return std::nullopt;
    // A still is treated as a single frame at time 0, so its tags and keywords all carry that
    // time.
    SceneTags tags{tagsFromLabels({{0.0, classifyFrame(small, *labeller.classifier)}})};
    if (!labeller.endpoint || !labeller.endpoint->images) return tags;
    // The file is read a second time because the 640-pixel copy is smaller than what the model
    // gets.
    const QImage larger = thumbnail(path, modelSide);
    if (larger.isNull()) return tags;
    if (auto keywords = modelKeywords(larger, labeller)) tags.merge({{0.0, std::move(*keywords)}});
    return tags;
}

// Lists each label's best confidence over the frames, without the 0.35 bound that tags must pass.
// Times count from the file's start, with no content offset.
std::string SceneTagStore::labelSummary(const std::string& path, double duration, FrameClassifier& classifier) {
    const std::vector<double> times = classificationTimes(duration);
    const auto track = firstVideoTrack(path);
    if (times.empty() || !track) return {};
    std::vector<std::pair<std::string, double>> best;
    for (const auto& frame : grabFrames(path, *track, times, labellingFrames())) {
        if (!frame) continue;
        for (auto& [name, confidence] : classifyFrame(*frame, classifier)) {
            const std::string& label = name;  // a lambda may not capture a structured binding on every compiler
            auto known = std::find_if(best.begin(), best.end(), [&](const auto& entry) { return entry.first == label; });
            if (known == best.end()) best.emplace_back(name, confidence);
            else known->second = std::max(known->second, confidence);
        }
    }
    // `best` is in order of first appearance, and the stable sort keeps that order between equal
    // confidences.
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string summary;
    for (const auto& [name, confidence] : best) {
        if (!summary.empty()) summary += ", ";
        summary += name + " " + fixedText(confidence, 2);
    }
    return summary;
}

}  // namespace lumivane
