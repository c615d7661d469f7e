#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/Transcripts.h"
#include "media/FFmpegConversion.h"
#include "media/FileStamp.h"
#include "media/MediaRuntime.h"
#include "model/Project.h"

namespace lumivane {

class DispatchQueue;

// A running reversed-sound job: callers that ask while it runs all get the same one.
class ReverseAudioJob {
public:
    bool finished() const { return finished_; }
    bool cancelled() const { return cancelled_; }
    // Calls fn on the main thread when the job has finished (at once when it already has).
    void whenFinished(std::function<void()> fn);
    // The job goes on in the background, but its result is no longer applied.
    void cancel() { cancelled_ = true; }

private:
    friend class MediaStore;
    void finish();
    bool finished_ = false;
    bool cancelled_ = false;
    std::vector<std::function<void()>> waiting_;
};

// Everything opened or made from the media files of the open project: opened files, stills,
// posters, stamps and the reversed-sound jobs. Main thread only; work for it runs on
// background queues and its results come back to the main thread, where they are applied only
// while the store exists and, for per-file results, only to the very runtime that started them.
class MediaStore : public QObject {
    Q_OBJECT

public:
    explicit MediaStore(QObject* parent = nullptr);
    ~MediaStore() override;

    // --- What the store holds (read by views, the composition builder and the exporter) -------
    std::map<Uuid, std::shared_ptr<MediaRuntime>> runtimes;
    std::map<Uuid, QImage> stills;
    std::map<Uuid, std::shared_ptr<ReverseAudioJob>> reverseJobs;
    std::set<Uuid> opening;                  // being opened: counts as opening, not missing
    std::map<Uuid, std::string> tagURLs;     // the file whose scene tags belong to the asset
    std::map<Uuid, FileStamp> stamps;        // the asset's file as it was when opened
    bool visualUpdateScheduled = false;

    const std::map<Uuid, QImage>& posters() const { return posters_; }
    void setPoster(const Uuid& id, QImage image);

    std::function<void()> onReverseReady;
    std::function<void()> onVisualUpdate;
    std::function<void()> onStillLoaded;

    // How conversions find ffmpeg (tests point it elsewhere).
    ConversionOptions conversion;

    // --- Lookups ----------------------------------------------------------------------------
    bool isOffline(const MediaAsset& asset) const;
    bool isMissing(const MediaAsset& asset) const;
    std::optional<QImage> still(const std::optional<Uuid>& id) const;
    std::optional<Transcript> transcript(const MediaAsset& asset) const;
    // The files whose stamp on disk differs from the one taken when they were opened.
    std::map<Uuid, FileStamp> changedFiles(const std::vector<MediaAsset>& assets) const;

    // --- Opening and import -------------------------------------------------------------------
    // Turns a file into an asset (an image, or audio or video, converted with ffmpeg when this
    // program can't read it), in place of `replacing` when given (keeping its id and name).
    // done gets none when the file can't be imported; the store is then unchanged.
    void importFile(const std::string& path, std::optional<MediaAsset> replacing,
                    std::function<void(std::optional<MediaAsset>)> done);
    // Opens the assets of a project just loaded, one after another; done gets the new converted
    // copy of each asset that had to be converted again.
    void openAssets(std::vector<MediaAsset> assets, std::function<void(std::map<Uuid, std::string>)> done);
    // Reload from Disk: forgets what was made from the asset's files and imports it again in place.
    void reloadAsset(const MediaAsset& asset, std::function<void(std::optional<MediaAsset>)> done);

    void attachRuntime(std::shared_ptr<MediaRuntime> runtime, const MediaAsset& asset);
    void markOpening(const std::vector<MediaAsset>& assets);
    void finishOpening(const Uuid& id);
    void openImage(const MediaAsset& asset);
    void forget(const Uuid& id);

    // --- Reversed sound -------------------------------------------------------------------------
    std::optional<MediaRuntime::ReversedAudio> reversedAudio(const Uuid& id);
    bool needsReversedAudio(const Project& project) const;
    void awaitReversedAudio(const Project& project, std::function<void()> done);
    std::shared_ptr<ReverseAudioJob> prepareReversedAudio(const Uuid& id);

    // --- Scheduling -----------------------------------------------------------------------------
    // One onVisualUpdate call for any number of requests within 0.05 s.
    void scheduleVisualUpdate();
    // Runs work on the main thread 3 s from now, while the store exists.
    void runLaterOnMain(std::function<void()> work);

    // The queue that opening, probing and converting run on.
    static DispatchQueue& workQueue();

signals:
    void postersChanged();

private:
    void loadStill(const std::string& path, const Uuid& id);
    void openNext(std::shared_ptr<std::vector<MediaAsset>> assets, std::size_t index,
                  std::shared_ptr<std::map<Uuid, std::string>> result,
                  std::function<void(std::map<Uuid, std::string>)> done);
    void openAndAttach(const MediaAsset& asset, std::shared_ptr<std::map<Uuid, std::string>> result,
                       std::function<void()> next);

    std::map<Uuid, QImage> posters_;
};

}  // namespace lumivane
