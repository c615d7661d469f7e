/*
 * Keeps the scene tags of media files and makes missing ones in the background, one labelling run
 * at a time. A request goes through enqueue, which first tries memory and the cache file, then
 * waits in the queue until startNext hands it to the serial queue; the result returns to the main
 * thread in finish, which stores it, writes it out and starts the next. The maps, the queue and
 * the version have no lock: only main-thread code touches them, and a run works on copies. encode
 * and decode must agree, since a file that decode refuses counts as a miss.
 */
#include "analysis/SceneTagStore.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "analysis/CacheFolders.h"
#include "analysis/FrameSampling.h"
#include "media/FileStamp.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"
#include "platform/prefs/Preferences.h"
#include "platform/vision/MeasuringFrameClassifier.h"

namespace lumivane {

namespace {

// Labelling runs here, one file at a time.
DispatchQueue& scenesQueue() {
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.scenes");
    return *queue;
}

// A tag file holds a few dozen tags; anything far larger is not one.
constexpr std::size_t largestFile = 4u << 20;

}  // namespace

SceneTagStore& SceneTagStore::shared() {
    static SceneTagStore store;
    stopBackgroundAnalysesAtQuit();
    // Labelling scales pictures with Qt's shared workers, which are gone once the application object is:
    // at quit the labeller stops and its file is let go before then, so the process never waits at exit
    // on a thread that waits on them.
    static bool drainsAtQuit = false;
    // Tried again at each call until an application object exists, so a first call made before
    // that still gets the quit handler connected later. The flag keeps it to one connection.
    if (auto* app = QCoreApplication::instance(); app && !drainsAtQuit) {
        drainsAtQuit = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            stopBackgroundAnalyses();
            // An empty block run synchronously on a serial queue returns only after the work
            // queued before it has ended.
            scenesQueue().sync([] {});
        });
    }
    return store;
}

SceneTagStore::SceneTagStore() : SceneTagStore(Setup{}) {}

SceneTagStore::SceneTagStore(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    scenesQueue();  // made first, so that it outlives the shared store at exit
    if (!setup_.classifier) setup_.classifier = std::make_shared<MeasuringFrameClassifier>();
    if (!setup_.endpoint) setup_.endpoint = [] { return ModelEndpoint::fromPreferences(Preferences::shared()); };
    if (!setup_.cacheFolder) setup_.cacheFolder = [] { return cacheSubfolderPath("Scenes"); };
    if (!setup_.label)
        setup_.label = [](const Request& request, const Labeller& labeller) {
            return request.video ? tagVideo(request.path, request.content, labeller) : tagImage(request.path, labeller);
        };
}

SceneTagStore::~SceneTagStore() = default;

SceneTagStore::Labeller SceneTagStore::labeller() const {
    return Labeller{setup_.classifier, setup_.endpoint(), setup_.modelTimeout};
}

std::optional<SceneTags> SceneTagStore::tags(const std::string& path, double first) {
    const auto known = sharedTags(path, first);
    return known ? std::optional<SceneTags>(*known) : std::nullopt;
}

std::shared_ptr<const SceneTags> SceneTagStore::sharedTags(const std::string& path, double first) {
    // Tags cached before frames were taken where a file's content is looked at a late file's empty lead-in.
    const bool late = first > 0;
    if (auto known = made_.find(path); known != made_.end()) {
        // Older tags still serve a file whose content starts at 0, because both clocks agree
        // there. With `first` at 5 the same entry is dropped and reported as a miss.
        if (!late || !before_.count(path)) return known->second;
        made_.erase(known);
        before_.erase(path);
        return nullptr;
    }
    const std::filesystem::path file = cacheFile(path);
    if (::access(file.c_str(), F_OK) != 0) return nullptr;  // the usual miss, without an error to word
    auto bytes = readWholeFile(file, largestFile);
    if (!bytes) return nullptr;
    bool before = false;
    auto cached = decode(*bytes, &before);
    // The refused file stays on disk; finish writes the new tags through the same cacheFile name
    // once a run succeeds.
    if (!cached || (before && late)) return nullptr;
    if (before) before_.insert(path);
    return made_[path] = std::make_shared<const SceneTags>(std::move(*cached));
}

void SceneTagStore::enqueue(const std::string& path, bool video, const SourceBounds& content) {
    // Must come before the plain test for a working path, which would drop the request although
    // the running result is going to be thrown away. A second request for the same path replaces
    // the parked one.
    if (working_ == path && stale_.count(path)) {
        again_[path] = Request{path, video, content};
        return;
    }
    if (working_ == path) return;
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Request& r) { return r.path == path; })) return;
    if (tags(path, content.first)) return;
    queue_.push_back(Request{path, video, content});
    startNext();
}

void SceneTagStore::forget(const std::string& path) {
    made_.erase(path);
    before_.erase(path);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Request& r) { return r.path == path; }),
                 queue_.end());
    // Only a running path is marked. A mark set for an idle one would linger and discard the
    // result of its next run.
    if (working_ == path) stale_.insert(path);
    bump();
}

void SceneTagStore::startNext() {
    if (working_ || queue_.empty()) return;
    const Request request = queue_.front();
    queue_.pop_front();
    working_ = request.path;
    QPointer<SceneTagStore> self(this);
    // The labeller is built here, on the main thread, so the endpoint is the one in force when the
    // run starts, not when the file was queued. With the label function copied too, the run needs
    // nothing from the store, which may be destroyed meanwhile.
    scenesQueue().async([self, request, labeller = labeller(), label = setup_.label] {
        lowerThreadPriority();
        std::optional<SceneTags> result = label(request, labeller);
        runOnMain([self, path = request.path, result = std::move(result)] {
            // The pointer is tested on the main thread, where the store lives, so it cannot vanish
            // between the test and the call.
            if (self) self->finish(path, result);
        });
    });
}

void SceneTagStore::finish(const std::string& path, std::optional<SceneTags> result) {
    // Cleared first, because startNext does nothing while a path is marked as working.
    working_.reset();
    if (stale_.erase(path)) {
        if (auto parked = again_.find(path); parked != again_.end()) {
            // Goes straight to the queue without the lookup enqueue makes, so the file is labelled
            // anew even if a cache file exists.
            queue_.push_back(parked->second);
            again_.erase(parked);
        }
    } else if (result) {
        made_[path] = std::make_shared<const SceneTags>(*result);
        // The fresh tags count from the content's start, so the mark of an older cache file must
        // go, or a late file's next lookup would throw them away.
        before_.erase(path);
        save(*result, path);
        // Comes after the tags are in memory, so a listener that asks at once finds them. If it
        // enqueues another file, that call may already start a run, and the startNext below then
        // returns without effect.
        bump();
    }
    startNext();
}

void SceneTagStore::save(const SceneTags& tags, const std::string& path) {
    (void)cacheFolder();
    if (auto bytes = encode(tags)) (void)writeFileAtomically(cacheFile(path), *bytes);
}

std::filesystem::path SceneTagStore::cacheFolder() const {
    std::filesystem::path folder = setup_.cacheFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path SceneTagStore::cacheFile(const std::string& path) const {
    // Takes the folder path without creating it, so a mere lookup leaves the disk untouched; save
    // calls cacheFolder() first for that reason.
    return setup_.cacheFolder() / (cacheFileName(path) + "-3.json");
}

void SceneTagStore::bump() {
    ++version_;
    emit versionChanged(version_);
}

std::optional<std::string> SceneTagStore::encode(const SceneTags& tags) {
    nlohmann::json list = nlohmann::json::array();
    for (const SceneTags::Tag& tag : tags.tags) {
        // JSON has no form for NaN or infinity: the library would write null, which decode
        // refuses, losing the whole file. Without bytes save writes nothing and the tags live in
        // memory only.
        if (!std::isfinite(tag.confidence)) return std::nullopt;
        for (double time : tag.times)
            if (!std::isfinite(time)) return std::nullopt;
        list.push_back({{"name", tag.name}, {"confidence", tag.confidence}, {"times", tag.times}});
    }
    // The replace handler puts U+FFFD for invalid UTF-8 in a name, where the default handler would
    // throw.
    return nlohmann::json{{"contentClock", true}, {"tags", std::move(list)}}.dump(-1, ' ', false,
                                                                                   nlohmann::json::error_handler_t::replace);
}

std::optional<SceneTags> SceneTagStore::decode(const std::string& bytes, bool* before) {
    const nlohmann::json file = parseOutsideJson(bytes);
    if (!file.is_object()) return std::nullopt;
    const auto clock = file.find("contentClock");
    if (clock != file.end() && !clock->is_boolean()) return std::nullopt;
    // A "contentClock" of false counts the same as a missing one.
    if (before) *before = clock == file.end() || !clock->get<bool>();
    const auto list = file.find("tags");
    if (list == file.end() || !list->is_array()) return std::nullopt;
    SceneTags tags;
    for (const nlohmann::json& item : *list) {
        // One malformed item refuses the whole file, so the caller sees a miss and not a shortened
        // list.
        if (!item.is_object()) return std::nullopt;
        const auto name = item.find("name"), confidence = item.find("confidence"), times = item.find("times");
        if (name == item.end() || !name->is_string() || confidence == item.end() || !confidence->is_number() ||
            times == item.end() || !times->is_array())
            return std::nullopt;
        SceneTags::Tag tag{name->get<std::string>(), confidence->get<double>(), {}};
        for (const nlohmann::json& time : *times) {
            if (!time.is_number()) return std::nullopt;
            tag.times.push_back(time.get<double>());
        }
        tags.tags.push_back(std::move(tag));
    }
    return tags;
}

}  // namespace lumivane
