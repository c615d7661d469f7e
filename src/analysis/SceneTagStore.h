#pragma once

#include <QImage>
#include <QObject>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/SceneTags.h"
#include "model/SourceBounds.h"
#include "platform/llm/ModelEndpoint.h"
#include "platform/vision/FrameClassifier.h"

namespace lumivane {

// The scene tags of the media files of the running program: kept in memory by file path, cached as one
// small JSON file per version of a media file ("<cacheFileName>-3.json" in the "Scenes" folder) and made
// in the background, one file at a time, on the low-priority queue "lumivane.scenes".
//
// Per path: absent → queued (enqueue) → working → known (a result, even an empty list) or absent (no
// result; the next enqueue tries again). forget() during a run marks the run stale: its result is thrown
// away, and a request made meanwhile is parked in `again` and queued once the run ends. Nothing is retried
// by itself. `version` goes up by one after every forget() and every stored result; versionChanged tells.
//
// Thread contract: main thread only, apart from the labelling functions (static), which block and run
// anywhere. Results of runs come back through the main loop and are dropped once the store is gone.
class SceneTagStore : public QObject {
    Q_OBJECT

public:
    struct Request {
        std::string path;
        bool video = false;
        SourceBounds content;  // a video's: the file's seconds from where its content starts to its end
    };

    // What labelling stands on.
    struct Labeller {
        std::shared_ptr<FrameClassifier> classifier;  // never null in a labelling run
        std::optional<ModelEndpoint> endpoint;        // the local model; none = no keywords
        double modelTimeout = 60;                     // seconds per frame
    };

    // What the store stands on; each left empty takes the program's own.
    struct Setup {
        std::shared_ptr<FrameClassifier> classifier;                    // MeasuringFrameClassifier
        std::function<std::optional<ModelEndpoint>()> endpoint;         // from the preferences, at each run
        std::function<std::filesystem::path()> cacheFolder;             // the "Scenes" application folder
        // Runs one labelling (tagVideo or tagImage); tests hand in their own.
        std::function<std::optional<SceneTags>(const Request&, const Labeller&)> label;
        double modelTimeout = 60;
    };

    // The program's one store, made on first use.
    static SceneTagStore& shared();

    SceneTagStore();
    explicit SceneTagStore(Setup setup, QObject* parent = nullptr);
    ~SceneTagStore() override;

    int version() const { return version_; }
    // What the store's runs label with now (the endpoint as the preferences give it at this moment).
    Labeller labeller() const;

    // The file's tags without starting work: from memory, else from its cache file (then kept in memory,
    // version unchanged). A miss is not remembered. `first` is where the file's content starts: tags
    // cached before frames were taken where the content is count a late file's frames from its 0, and
    // are a miss for such a file (and forgotten), so that it is labelled again.
    std::optional<SceneTags> tags(const std::string& path, double first);
    // The same, shared with the store (null for none): what many files' tags are read for at once takes
    // this, which copies nothing.
    std::shared_ptr<const SceneTags> sharedTags(const std::string& path, double first);
    // Asks for tags and returns at once: a request during a stale run is parked; nothing when known,
    // working or queued; from the cache file when it decodes and counts as the content's; else queued at
    // the back and the pump runs.
    void enqueue(const std::string& path, bool video, const SourceBounds& content);
    // Reload from Disk: the tags and queued requests go; a running labelling becomes stale. The cache file
    // and parked requests stay. Always bumps version.
    void forget(const std::string& path);
    // The pump: starts the first queued file unless one is running.
    void startNext();
    // A run's end (none: it gave no result).
    void finish(const std::string& path, std::optional<SceneTags> result);
    // Writes the cache file; a failure is ignored.
    void save(const SceneTags& tags, const std::string& path);
    // The cache folder, made (with its parents) when missing.
    std::filesystem::path cacheFolder() const;
    std::filesystem::path cacheFile(const std::string& path) const;

    const std::deque<Request>& queue() const { return queue_; }
    const std::optional<std::string>& working() const { return working_; }
    bool isStale(const std::string& path) const { return stale_.count(path) != 0; }
    const std::map<std::string, Request>& again() const { return again_; }

    // The cache file's form: {"contentClock":true,"tags":[{"name":…,"confidence":…,"times":[…]}, …]}.
    // Decoding needs every key with a value of its type; other keys are ignored. A file without
    // "contentClock" was written before frames were taken where a file's content is: `before` tells.
    // Encoding refuses numbers that are not finite.
    static std::optional<std::string> encode(const SceneTags& tags);
    static std::optional<SceneTags> decode(const std::string& bytes, bool* before = nullptr);

    // ---- Labelling (any thread; blocks) ----

    using LabelledFrame = std::pair<double, std::vector<FrameClassifier::Label>>;

    static constexpr const char* modelInstructions =
        "You label video frames for search. Reply with one line: up to 12 short comma-separated keywords for the "
        "place, vehicles, objects, activity and people's expressions. Plain words, no sentences.";
    static constexpr const char* framePromptText = "Keywords for this frame:";

    // Classification frame times of a video (round(duration) clamped to 8…20 frames, each in the middle of
    // its share) and the language model's (duration ÷ 3 clamped to 2…6, without repeats, ascending).
    static std::vector<double> classificationTimes(double duration);
    static std::vector<double> modelTimes(double duration);

    // A video's tags: classified frames folded into tags, then the model's keywords merged in; the frames
    // lie in its content, the file's seconds `content` (times in the file's seconds). None when not one
    // frame could be read (or the content's length is not a positive finite number).
    static std::optional<SceneTags> tagVideo(const std::string& path, const SourceBounds& content,
                                             const Labeller& labeller);
    // A still picture's tags, all at time 0. None when it can't be read as a picture.
    static std::optional<SceneTags> tagImage(const std::string& path, const Labeller& labeller);
    // The classifier's labels of confidence 0.2 or more, "_" written as blanks.
    static std::vector<FrameClassifier::Label> classifyFrame(const QImage& image, FrameClassifier& classifier);
    // Per name: the best confidence (to 0.01) and the times (to 0.01) of the frames where it reached 0.35;
    // names whose best stays under 0.35 are dropped. Most confident first.
    static std::vector<SceneTags::Tag> tagsFromLabels(const std::vector<LabelledFrame>& frames);
    // The local model's keywords for the picture; none when the endpoint is off, doesn't read pictures,
    // fails, times out or answers nothing usable.
    static std::optional<std::vector<std::string>> modelKeywords(const QImage& image, const Labeller& labeller);
    // The keywords in a model's reply: lower case, split at commas, trimmed of blanks and punctuation; items
    // over 30 characters or of 4 words or more dropped; at most 12. None when nothing is left.
    static std::optional<std::vector<std::string>> keywordsFromReply(const std::string& reply);
    // For "--scenes": every classified name with its best confidence over the video's classification
    // frames, most confident first, as "name 0.91" joined by ", " (empty when there is none).
    static std::string labelSummary(const std::string& path, double duration, FrameClassifier& classifier);

signals:
    void versionChanged(int version);

private:
    void bump();

    Setup setup_;
    int version_ = 0;
    std::map<std::string, std::shared_ptr<const SceneTags>> made_;
    std::set<std::string> before_;  // paths whose tags in made_ came from a cache file written before
    std::deque<Request> queue_;
    std::optional<std::string> working_;
    std::set<std::string> stale_;
    std::map<std::string, Request> again_;
};

}  // namespace lumivane
