/*
 * Keeps what is open for each asset under its id: runtimes for video and sound, stills for images,
 * and the posters, stamps and waveforms that go with them. Probing, decoding and converting run on
 * a work queue, and their results return through runOnMain, where the store's maps are changed.
 * Those callbacks check a QPointer first, since the store may be gone by then. An import calls
 * forget before it puts the new file in place, and reversed sound is applied only while the store
 * still holds the runtime it was made for.
 */
#include "media/MediaStore.h"

#include <QMimeDatabase>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <variant>

#include "platform/av/ReverseAudio.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/image/PictureFile.h"
#include "platform/log/LogLine.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error code keeps the test from throwing; a path that can't be examined counts as no
    // file.
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The asset with the fields that opening its file measured.
MediaAsset measured(MediaAsset asset, const OpenedMedia& opened) {
    // Only measured fields change. The id, path, name and kind stay as given, so this serves new
    // imports and assets of a loaded project alike.
    asset.endSecond = opened.probe.duration;
    asset.contentStart = opened.runtime->contentStart();
    asset.width = opened.probe.width;
    asset.height = opened.probe.height;
    asset.fps = opened.probe.fps;
    asset.hasAudio = opened.runtime->audioTrack.has_value();
    return asset;
}

// The file name without its last extension ("Clip.Final.MOV" -> "Clip.Final").
std::string displayName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    std::size_t dot = name.find_last_of('.');
    // A leading dot is not taken for the start of an extension: ".clip" keeps its whole name.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Whether the file's extension (in lower case) names an image type.
bool isImageFile(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    // The extension includes its dot, so "Clip." yields just "." and is turned down along with a
    // name that has none.
    if (extension.size() < 2) return false;
    static const QMimeDatabase database;
    // The lookup sees only a made-up name: "Photo.JPG" is asked for as "x.jpg", and the file
    // itself is not read.
    QMimeType type = database.mimeTypeForFile(QString::fromStdString("x" + extension).toLower(),
                                              QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return false;
    if (type.name().startsWith("image/")) return true;
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith("image/")) return true;
    return false;
}

// The stills of image assets are decoded no larger than this on their longer side.
constexpr int stillMaximumPixels = 3840;

}  // namespace

// -----------------------------------------------------------------------------------------------

void ReverseAudioJob::whenFinished(std::function<void()> fn) {
    // A job that is already done runs the callback inside this call. No lock guards the list, so
    // callbacks are added on the main thread, where the job finishes.
    if (finished_) fn();
    else waiting_.push_back(std::move(fn));
}

void ReverseAudioJob::finish() {
    // Set before the callbacks run: one that registers another callback then has it run at once,
    // not put on a list that nobody will go through again.
    finished_ = true;
    auto waiting = std::move(waiting_);
    for (auto& fn : waiting) fn();
}

// -----------------------------------------------------------------------------------------------

MediaStore::MediaStore(QObject* parent) : QObject(parent) {}
MediaStore::~MediaStore() = default;

DispatchQueue& MediaStore::workQueue() {
    // One queue for all stores, made on first use. Its jobs may overlap, so they work on captured
    // copies and leave the store's maps to the main thread.
    static auto queue = DispatchQueue::concurrent("lumivane.media", 4);
    return *queue;
}

void MediaStore::setPoster(const Uuid& id, QImage image) {
    posters_[id] = std::move(image);
    emit postersChanged();
}

bool MediaStore::isOffline(const MediaAsset& asset) const {
    // An image has no runtime, so its still is the sign that it is open. Until the still arrives
    // the image is offline; isMissing tells whether it is still on its way.
    if (asset.kind == MediaKind::image) return stills.count(asset.id) == 0;
    return runtimes.count(asset.id) == 0;
}

bool MediaStore::isMissing(const MediaAsset& asset) const { return isOffline(asset) && opening.count(asset.id) == 0; }

std::optional<QImage> MediaStore::still(const std::optional<Uuid>& id) const {
    if (!id) return std::nullopt;
    auto it = stills.find(*id);
    if (it == stills.end()) return std::nullopt;
    return it->second;
}

std::map<Uuid, FileStamp> MediaStore::changedFiles(const std::vector<MediaAsset>& assets) const {
    return changedFiles(stampedFiles(assets));
}

std::map<Uuid, FileStamp> MediaStore::changedFiles(const std::vector<StampedFile>& files) {
    std::map<Uuid, FileStamp> changed;
    for (const StampedFile& file : files) {
        auto now = readFileStamp(file.path);
        // A file whose stamp can't be read, such as a deleted one, is not reported as changed.
        if (now && *now != file.kept) changed[file.id] = *now;
    }
    return changed;
}

// --- Import ------------------------------------------------------------------------------------

void MediaStore::importFile(const std::string& path, std::optional<MediaAsset> replacing,
                            std::function<void(std::optional<MediaAsset>)> done) {
    // A replacement keeps the asset's id and name, so clips that refer to the id find the new file
    // under it.
    const std::string name = replacing ? replacing->name : displayName(path);
    const Uuid id = replacing ? replacing->id : Uuid::random();
    QPointer<MediaStore> self(this);

    if (isImageFile(path)) {
        workQueue().async([=] {
            // Only the size is read here. The picture itself is loaded by openImage afterwards, so
            // done may run before the still is there.
            const Result<QSize> read = pictureFileSize(path);
            const QSize size = read ? *read : QSize();
            std::optional<MediaRefusal> refusal;
            if (!read) refusal = MediaRefusal::ofFileError(read.error());
            else if (size.width() < 1 || size.height() < 1)
                refusal = MediaRefusal{MediaRefusal::Reason::notMedia, "No picture could be read from it."};
            runOnMain([=] {
                // With the store gone there is no setting left to ask, and the refusal is logged.
                if (refusal && (!self || self->logsRefusals)) logLine(refusal->logLine(path));
                // A file of another kind can't replace an asset: a video's place is not taken by
                // an image. This ends without a log line, since the file itself was readable.
                if (!self || refusal || (replacing && replacing->kind != MediaKind::image)) {
                    done(std::nullopt);
                    return;
                }
                MediaAsset asset;
                asset.id = id;
                asset.path = path;
                asset.name = name;
                asset.kind = MediaKind::image;
                asset.width = size.width();
                asset.height = size.height();
                // Must come before openImage, which records the file's stamp: forget would erase
                // it again.
                self->forget(id);
                self->openImage(asset);
                done(asset);
            });
        });
        return;
    }

    // Copied before the job starts, so the worker doesn't read a member that may change or vanish
    // meanwhile.
    ConversionOptions conversionOptions = conversion;
    workQueue().async([=] {
        // A video is accepted only once a picture of it decodes; what this program can't read, or reads
        // without a picture, is converted with ffmpeg when that may help, and the copy checked the same way.
        auto openChecked = [](const std::string& file) -> std::variant<OpenedMedia, MediaRefusal> {
            auto opened = openMediaOrRefusal(file);
            if (auto* media = std::get_if<OpenedMedia>(&opened))
                if (auto noPicture = firstPictureRefusal(*media->runtime)) return *noPicture;
            return opened;
        };
        auto attempt = openChecked(path);
        std::optional<std::string> playable;
        // A missing, oversized or irregular file goes straight to its refusal, because converting
        // is tried only for the reasons worthConverting names.
        if (const auto* refused = std::get_if<MediaRefusal>(&attempt); refused && refused->worthConverting()) {
            if (auto converted = convertWithFFmpeg(path, conversionOptions)) {
                // If the copy fails the check as well, attempt keeps the refusal of the original,
                // and that is the one logged.
                auto copy = openChecked(*converted);
                if (std::holds_alternative<OpenedMedia>(copy)) {
                    attempt = std::move(copy);
                    playable = converted;
                }
            }
        }
        // Exactly one of these two is filled, and the main-thread callback decides by which.
        std::optional<OpenedMedia> opened;
        std::optional<MediaRefusal> refusal;
        if (auto* media = std::get_if<OpenedMedia>(&attempt)) opened = std::move(*media);
        else refusal = std::get<MediaRefusal>(attempt);
        runOnMain([=] {
            if (refusal && (!self || self->logsRefusals)) logLine(refusal->logLine(path));
            if (!self || !opened) {
                done(std::nullopt);
                return;
            }
            MediaKind kind = opened->runtime->videoTrack ? MediaKind::video : MediaKind::audio;
            if (replacing && replacing->kind != kind) {
                done(std::nullopt);
                return;
            }
            // Must come before attachRuntime, or the runtime and stamp just stored would be
            // erased.
            self->forget(id);
            MediaAsset asset;
            asset.id = id;
            // The path stays that of the imported file even when a converted copy is played, which
            // playablePath then names.
            asset.path = path;
            asset.playablePath = playable;
            asset.name = name;
            asset.kind = kind;
            asset = measured(std::move(asset), *opened);
            self->attachRuntime(opened->runtime, asset);
            done(asset);
        });
    });
}

// --- Opening ------------------------------------------------------------------------------------

void MediaStore::attachRuntime(std::shared_ptr<MediaRuntime> runtime, const MediaAsset& asset) {
    runtimes[asset.id] = runtime;
    // The stamp is taken from the imported file, also when the runtime reads a converted copy. A
    // file that can't be stamped loses its old stamp rather than keep a stale one.
    if (auto stamp = readFileStamp(asset.path)) stamps[asset.id] = *stamp;
    else stamps.erase(asset.id);

    if (runtime->videoTrack) {
        runtime->generator = grabberFactory(*runtime, 0.25, 320, 120);
        tagURLs[asset.id] = runtime->path();
    }
    if (runtime->audioTrack) emit soundOpened(asset.id, runtime->path());
    // Without background work the asset is still open and its signals are sent; only the poster,
    // the waveform and the warm-ups are left out.
    if (!backgroundWork) return;
    if (runtime->videoTrack) {
        requestPoster(asset, runtime, 0);
        // A runtime replaced within the delay (Reload from Disk) warms up nothing: its successor does.
        runLaterOnMain([this, runtime, asset] {
            if (holds(asset.id, runtime)) warmUpVideo(runtime, asset);
        });
    }
    if (!runtime->audioTrack) return;
    startWaveformJob(asset, runtime);
    // Sound without pictures counts as long from 8 seconds on: 8.0 is announced, 7.9 is not.
    if (!runtime->videoTrack && asset.contentLength() >= 8)
        emit longSoundOpened(asset);
    runLaterOnMain([this, runtime, id = asset.id] {
        if (holds(id, runtime)) warmUpAudio(runtime);
    });
}

void MediaStore::markOpening(const std::vector<MediaAsset>& assets) {
    for (const MediaAsset& asset : assets) {
        bool loaded = asset.kind == MediaKind::image ? stills.count(asset.id) != 0 : runtimes.count(asset.id) != 0;
        // Each id marked here has to reach finishOpening, whether its file opens or not; otherwise
        // awaitOpened would wait on it for good.
        if (!loaded) opening.insert(asset.id);
    }
}

void MediaStore::finishOpening(const Uuid& id) {
    // An image loaded by an import was never marked, so its loading ends here without waking
    // anyone.
    if (opening.erase(id) == 0) return;
    scheduleVisualUpdate();
    endWaitsForOpening();
}

std::set<Uuid> MediaStore::openingOf(const Project& project) const {
    std::set<Uuid> assets;
    for (const Clip& clip : project.clips)
        if (clip.assetID && opening.count(*clip.assetID)) assets.insert(*clip.assetID);
    return assets;
}

bool MediaStore::isOpening(const Project& project) const { return !openingOf(project).empty(); }

void MediaStore::awaitOpened(const Project& project, std::function<void()> done) {
    // With nothing opening the wait is already over, yet done still goes through runOnMain like
    // the rest and not straight from this call.
    openingWaits_.push_back({openingOf(project), std::move(done)});
    endWaitsForOpening();
}

void MediaStore::endWaitsForOpening() {
    std::vector<std::function<void()>> ended;
    std::vector<OpeningWait> waiting;
    for (OpeningWait& wait : openingWaits_) {
        // A wait on A and B shrinks to B when A is finished and ends when B is. Assets marked
        // after the wait began are not added to it.
        std::erase_if(wait.assets, [&](const Uuid& id) { return opening.count(id) == 0; });
        if (wait.assets.empty()) ended.push_back(std::move(wait.done));
        else waiting.push_back(std::move(wait));
    }
    openingWaits_ = std::move(waiting);
    // Each at a turn of its own, after whatever the opening of this file does next.
    QPointer<MediaStore> self(this);
    for (auto& done : ended)
        runOnMain([self, done = std::move(done)] {
            if (self) done();
        });
}

// Sizes must match exactly, while seconds and rates may differ by up to a millionth: 29.97 and
// 29.9700001 are alike.
bool measuresAlike(const MediaAsset& a, const MediaAsset& b) {
    return std::abs(a.endSecond - b.endSecond) <= 1e-6 && a.width == b.width && a.height == b.height &&
           std::abs(a.fps - b.fps) <= 1e-6 && a.hasAudio == b.hasAudio;
}

void MediaStore::openAssets(std::vector<MediaAsset> assets, std::function<void(OpenedAssets)> done) {
    // The whole list is marked before the first file is touched, so isOpening holds for the last
    // asset as well while earlier ones are being read.
    markOpening(assets);
    openNext(std::make_shared<std::vector<MediaAsset>>(std::move(assets)), 0, std::make_shared<OpenedAssets>(),
             std::move(done));
}

// Opens video and sound one after another: each start leaves the loop, and its callback re-enters
// at the next index. Images are only started here and load alongside, so done may run before their
// stills are in; awaitOpened waits for those too. The list and the results are shared pointers
// because they must outlive each call.
void MediaStore::openNext(std::shared_ptr<std::vector<MediaAsset>> assets, std::size_t index,
                          std::shared_ptr<OpenedAssets> result, std::function<void(OpenedAssets)> done) {
    for (; index < assets->size(); ++index) {
        const MediaAsset& asset = (*assets)[index];
        if (runtimes.count(asset.id)) {  // opened meanwhile (imported again in its place)
            finishOpening(asset.id);
            continue;
        }
        if (asset.kind == MediaKind::image) {
            openImage(asset);
            continue;
        }
        QPointer<MediaStore> self(this);
        openAndAttach(asset, result, [=] {
            // If the store is gone the chain stops here, and done gets what was gathered so far.
            if (self) self->openNext(assets, index + 1, result, done);
            else done(*result);
        });
        return;
    }
    done(*result);
}

// One asset of a loaded project: its converted copy when there is one (converting again when the
// copy is gone or its sound no longer decodes), else its own file.
void MediaStore::openAndAttach(const MediaAsset& original, std::shared_ptr<OpenedAssets> result,
                               std::function<void()> next) {
    QPointer<MediaStore> self(this);
    ConversionOptions conversionOptions = conversion;
    workQueue().async([=] {
        MediaAsset asset = original;
        std::optional<std::string> reconverted;
        // Converting again needs the original file. Without it the copy is tried as it stands.
        if (asset.playablePath && fileExists(asset.path)) {
            // A copy whose sound is known not to decode still counts as usable, so it is not
            // converted anew at each opening.
            bool copyUsable = fileExists(*asset.playablePath) &&
                              (audioDecodes(*asset.playablePath) || soundKnownUndecodable(*asset.playablePath));
            if (!copyUsable) {
                if (auto converted = convertWithFFmpeg(asset.path, conversionOptions)) {
                    asset.playablePath = *converted;
                    reconverted = *converted;
                }
            }
        }
        std::string url = asset.playablePath.value_or(asset.path);
        std::optional<OpenedMedia> opened;
        if (fileExists(url)) opened = openMedia(url);
        runOnMain([=] {
            // Recorded before the store is checked, so the caller learns of a new copy and of the
            // measurements even if the store has gone.
            if (reconverted) result->reconverted[asset.id] = *reconverted;
            if (opened) result->measured[asset.id] = measured(asset, *opened);
            if (!self) {
                next();
                return;
            }
            if (opened) self->attachRuntime(opened->runtime, asset);
            // Comes after attachRuntime, so whoever waited finds the runtime in place. It runs
            // after a failure too, which ends the wait and lets the asset show as missing.
            self->finishOpening(asset.id);
            next();
        });
    });
}

void MediaStore::reloadAsset(const MediaAsset& asset, std::function<void(std::optional<MediaAsset>)> done) {
    const std::set<std::string> urls{asset.path, asset.playablePath.value_or(asset.path)};
    emit filesForgotten({urls.begin(), urls.end()});
    // forget leaves reverse jobs alone, so the old one is removed here. Otherwise
    // prepareReversedAudio would hand out the job of the old file for the reloaded one.
    if (auto job = reverseJobs.find(asset.id); job != reverseJobs.end()) {
        job->second->cancel();
        reverseJobs.erase(job);
    }
    QPointer<MediaStore> self(this);
    importFile(asset.path, asset, [self, done, asset](std::optional<MediaAsset> imported) {
        if (self && !imported) {
            // The file no longer reads: what was made from the old one goes, so the asset shows as
            // missing, and the file's new stamp is kept, so that only a further change is checked again.
            self->forget(asset.id);
            // Has to follow forget, which erases the stamp.
            if (auto stamp = readFileStamp(asset.path)) self->stamps[asset.id] = *stamp;
        }
        if (self) self->scheduleVisualUpdate();
        done(imported);
    });
}

void MediaStore::openImage(const MediaAsset& asset) {
    const std::string url = asset.playablePath.value_or(asset.path);
    if (auto stamp = readFileStamp(asset.path)) stamps[asset.id] = *stamp;
    else stamps.erase(asset.id);
    tagURLs[asset.id] = url;
    emit imageOpened(url);
    loadStill(url, asset.id);
}

void MediaStore::loadStill(const std::string& path, const Uuid& id) {
    QPointer<MediaStore> self(this);
    workQueue().async([=] {
        // The reduced picture is for display. The asset's width and height come from the file's
        // full size, read at import.
        const Result<QImage> read = readPictureFile(path, stillMaximumPixels);
        const QImage image = read ? *read : QImage();
        runOnMain([=] {
            if (!self) return;
            if (image.isNull()) {
                // An unreadable picture ends the opening as well, so waits don't hang on it, and
                // without a still the asset counts as missing.
                self->finishOpening(id);
                return;
            }
            self->stills[id] = image;
            self->setPoster(id, image);
            if (self->onStillLoaded) self->onStillLoaded();
            self->scheduleVisualUpdate();
            // Last, so that the still and the poster are in place before any wait for this image
            // ends.
            self->finishOpening(id);
        });
    });
}

// Drops what was made from the asset's file, but leaves its opening mark and reverse job to the
// callers. Work under way is not stopped here; warm-ups and reversed sound find afterwards that
// their runtime is no longer the one held.
void MediaStore::forget(const Uuid& id) {
    runtimes.erase(id);
    if (posters_.erase(id)) emit postersChanged();
    waveforms.erase(id);
    reversedWaveforms.erase(id);
    stills.erase(id);
    auto ofAsset = [&id](const ThumbKey& key) { return key.asset == id; };
    std::erase_if(thumbs, [&](const auto& entry) { return ofAsset(entry.first); });
    std::erase_if(pendingThumbs, ofAsset);
    std::erase_if(scrubFrames, [&](const auto& entry) { return ofAsset(entry.first); });
    waveformJobs.erase(id);
    stamps.erase(id);
    strips->forget(id);
    scrubCache->forget(id);
}

bool MediaStore::holds(const Uuid& id, const std::shared_ptr<MediaRuntime>& runtime) const {
    auto it = runtimes.find(id);
    // Compares the pointers, not the contents: the same file opened twice gives two runtimes, and
    // work begun for the first doesn't match the second.
    return runtime && it != runtimes.end() && it->second == runtime;
}

// --- Reversed sound -----------------------------------------------------------------------------

std::optional<MediaRuntime::ReversedAudio> MediaStore::reversedAudio(const Uuid& id) {
    // Never waits: it returns the sound if it is ready, else starts the job and returns none.
    // Asking again meanwhile starts no second job, and onReverseReady tells when the sound has
    // arrived.
    auto it = runtimes.find(id);
    if (it != runtimes.end() && it->second->reversedAudio) return it->second->reversedAudio;
    (void)prepareReversedAudio(id);
    return std::nullopt;
}

bool MediaStore::needsReversedAudio(const Project& project) const {
    for (const Clip& clip : project.clips) {
        if (clip.kind != ClipKind::audio || !clip.reversed.value_or(false) || !clip.assetID) continue;
        auto it = runtimes.find(*clip.assetID);
        // An asset that isn't open or has no sound is not counted, because no job could be made
        // for it.
        if (it != runtimes.end() && it->second->audioTrack && !it->second->reversedAudio) return true;
    }
    return false;
}

void MediaStore::awaitReversedAudio(const Project& project, std::function<void()> done) {
    auto ids = std::make_shared<std::vector<Uuid>>();
    std::set<Uuid> seen;
    for (const Clip& clip : project.clips)
        if (clip.kind == ClipKind::audio && clip.reversed.value_or(false) && clip.assetID && seen.insert(*clip.assetID).second)
            ids->push_back(*clip.assetID);
    QPointer<MediaStore> self(this);
    // The function holds a pointer to itself, which keeps it alive between jobs, while the jobs
    // hold only weak ones. For assets A and B with A ready, step(0) passes over A and waits on B,
    // then step(2) finds the list at its end and calls done.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    *step = [self, ids, done, step](std::size_t i) {
        for (; self && i < ids->size(); ++i) {
            if (auto job = self->prepareReversedAudio((*ids)[i])) {
                std::weak_ptr<std::function<void(std::size_t)>> weakStep = step;
                job->whenFinished([weakStep, i] {
                    if (auto s = weakStep.lock()) (*s)(i + 1);
                });
                return;
            }
        }
        // Copied out first, because clearing the function destroys the done it captured.
        auto finish = done;
        *step = nullptr;  // break the cycle once every job has finished
        finish();
    };
    (*step)(0);
}

// Null means there is nothing to wait for: the asset isn't open, has no sound, or has its reversed
// sound already. Otherwise callers share one job per asset.
std::shared_ptr<ReverseAudioJob> MediaStore::prepareReversedAudio(const Uuid& id) {
    auto it = runtimes.find(id);
    if (it == runtimes.end()) return nullptr;
    std::shared_ptr<MediaRuntime> runtime = it->second;
    if (runtime->reversedAudio || !runtime->audioTrack) return nullptr;
    if (auto job = reverseJobs.find(id); job != reverseJobs.end()) return job->second;

    const fs::path dest = ReverseAudio::cacheFolder() / (cacheFileName(runtime->path()) + ".wav");
    auto job = std::make_shared<ReverseAudioJob>();
    reverseJobs[id] = job;
    QPointer<MediaStore> self(this);
    workQueue().async([=] {
        std::optional<MediaRuntime::ReversedAudio> made;
        std::error_code ec;
        // A file already in the cache is used as it is, and the sound is reversed only when there
        // is none.
        bool written = fs::exists(dest, ec) || ReverseAudio::reverse(*runtime->asset, *runtime->audioTrack, dest).ok();
        if (written) {
            if (auto info = av::probeMediaFile(dest.string()); info.ok()) {
                for (const auto& track : info->tracks) {
                    if (track.type != av::TrackType::audio) continue;
                    made = MediaRuntime::ReversedAudio{std::make_shared<const av::MediaFileInfo>(*info), track, track.range};
                    break;
                }
            }
        }
        runOnMain([=] {
            if (self) {
                // The entry is removed only if it is still this job's. After a reload a newer job
                // may stand under the same id, and it must stay findable.
                if (auto current = self->reverseJobs.find(id);
                    current != self->reverseJobs.end() && current->second == job)
                    self->reverseJobs.erase(current);
                // Applied only to the very runtime that asked, never to a newer one of the same asset.
                auto now = self->runtimes.find(id);
                if (made && !job->cancelled() && now != self->runtimes.end() && now->second == runtime) {
                    runtime->reversedAudio = made;
                    if (self->onReverseReady) self->onReverseReady();
                }
            }
            // Reached on failure, on cancelling and without a store too, or awaitReversedAudio
            // would never call its done. It follows the assignment above, so callbacks find the
            // sound in place.
            job->finish();
        });
    });
    return job;
}

// --- Scheduling ---------------------------------------------------------------------------------

void MediaStore::scheduleVisualUpdate() {
    // Requests made while a timer runs share its update: calls at 0, 10 and 40 ms give one at
    // about 50 ms, and one at 60 ms starts the next.
    if (visualUpdateScheduled) return;
    visualUpdateScheduled = true;
    QTimer::singleShot(50, this, [this] {
        // Cleared before the callback, so an update requested from inside it is scheduled and not
        // swallowed.
        visualUpdateScheduled = false;
        if (onVisualUpdate) onVisualUpdate();
    });
}

// The store is the timer's context, so work still waiting when the store is destroyed never runs.
// That is why attachRuntime's callbacks can use the store directly.
void MediaStore::runLaterOnMain(std::function<void()> work) { QTimer::singleShot(warmUpDelay, this, std::move(work)); }

}  // namespace lumivane
