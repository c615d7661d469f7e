#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "media/FFmpegConversion.h"
#include "media/FileStamp.h"
#include "media/FrameGrabberFactory.h"
#include "media/MediaRuntime.h"
#include "media/ScrubCache.h"
#include "media/ScrubStrips.h"
#include "media/ThumbKey.h"
#include "media/Waveform.h"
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

// Whether two records of a file measure it alike: its length, picture size, frame rate and sound
// (lengths and rates within a microsecond's worth, what a round trip through text may change).
bool measuresAlike(const MediaAsset& a, const MediaAsset& b);

// Everything opened or made from the media files of the open project: opened files, stills,
// posters, thumbnails, scrub and viewer frames, waveforms, filmstrips, scrub proxies, stamps and the
// reversed-sound jobs. Main thread only; work for it runs on background queues and its results come
// back to the main thread, where they are applied only while the store exists and, for per-file
// results, only to the very runtime that started them.
class MediaStore : public QObject {
    Q_OBJECT

public:
    explicit MediaStore(QObject* parent = nullptr);
    ~MediaStore() override;

    // --- What the store holds (read by views, the composition builder and the exporter) -------
    std::map<Uuid, std::shared_ptr<MediaRuntime>> runtimes;
    std::map<Uuid, std::shared_ptr<const Waveform>> waveforms;
    std::unordered_map<ThumbKey, QImage, ThumbKeyHash> thumbs;  // timeline thumbnails
    std::unordered_set<ThumbKey, ThumbKeyHash> pendingThumbs;    // thumbnails asked for, not yet answered
    std::map<Uuid, QImage> stills;
    std::set<Uuid> waveformJobs;                                  // waveforms being loaded or computed
    std::map<Uuid, std::shared_ptr<const Waveform>> reversedWaveforms;  // made on demand for reversed clips
    std::map<Uuid, std::shared_ptr<ReverseAudioJob>> reverseJobs;
    std::set<Uuid> opening;                  // being opened: counts as opening, not missing
    std::map<Uuid, std::string> tagURLs;     // the file whose scene tags belong to the asset
    std::map<Uuid, FileStamp> stamps;        // the asset's file as it was when opened
    std::unordered_map<ThumbKey, QImage, ThumbKeyHash> scrubFrames;  // hover-scrub frames of library tiles
    const std::shared_ptr<ScrubStrips> strips = std::make_shared<ScrubStrips>();
    const std::shared_ptr<ScrubCache> scrubCache = std::make_shared<ScrubCache>();
    bool visualUpdateScheduled = false;

    // The caches are emptied whole when they hold more than this, before the next picture goes in,
    static constexpr std::size_t thumbLimit = 1500;
    static constexpr std::size_t scrubFrameLimit = 600;
    // and when their pictures and the next one would pass this many bytes.
    static constexpr std::size_t thumbBytes = std::size_t{64} << 20;
    static constexpr std::size_t scrubFrameBytes = std::size_t{48} << 20;

    const std::map<Uuid, QImage>& posters() const { return posters_; }
    void setPoster(const Uuid& id, QImage image);

    std::function<void()> onReverseReady;
    std::function<void()> onVisualUpdate;
    std::function<void()> onStillLoaded;

    // How conversions find ffmpeg (tests point it elsewhere).
    ConversionOptions conversion;
    // How the store's own grabbers (thumbnails, posters, scrub and viewer frames) are made; tests hand in
    // their own.
    FrameGrabberFactory grabberFactory = makeFrameGrabber;
    // A poster that can't be made is asked for again after this, doubling each time, five times at most.
    std::chrono::milliseconds posterRetryDelay{500};
    // How long after a runtime is installed its warm-ups start (runLaterOnMain); tests shorten it.
    std::chrono::milliseconds warmUpDelay{3000};
    // Whether installed runtimes get their background work: the poster, the waveform and the warm-ups. A
    // store that only composes frames of its files (the format check's mixed timeline) goes without.
    bool backgroundWork = true;
    // Whether a file that can't be imported is named, with the reason, in a line on standard error
    // (MediaRefusal::logLine). A caller that reports such files in lines of its own (the format check)
    // turns it off.
    bool logsRefusals = true;

    // --- Lookups ----------------------------------------------------------------------------
    bool isOffline(const MediaAsset& asset) const;
    bool isMissing(const MediaAsset& asset) const;
    std::optional<QImage> still(const std::optional<Uuid>& id) const;
    // The files whose stamp on disk differs from the one taken when they were opened.
    std::map<Uuid, FileStamp> changedFiles(const std::vector<MediaAsset>& assets) const;
    // The same test in two halves, so that the disk is read off the main thread: the assets' files whose
    // stamps the store keeps (main thread), then of those the files that exist with another stamp now
    // (any thread; reads the disk).
    struct StampedFile {
        Uuid id;
        std::string path;
        FileStamp kept;
    };
    template <class Assets>
    std::vector<StampedFile> stampedFiles(const Assets& assets) const {
        std::vector<StampedFile> files;
        for (const MediaAsset& asset : assets)
            if (auto stored = stamps.find(asset.id); stored != stamps.end())
                files.push_back({asset.id, asset.path, stored->second});
        return files;
    }
    static std::map<Uuid, FileStamp> changedFiles(const std::vector<StampedFile>& files);

    // --- Opening and import -------------------------------------------------------------------
    // Turns a file into an asset (an image, or audio or video, converted with ffmpeg when this
    // program can't read it), in place of `replacing` when given (keeping its id and name).
    // done gets none when the file can't be imported; the store is then unchanged.
    void importFile(const std::string& path, std::optional<MediaAsset> replacing,
                    std::function<void(std::optional<MediaAsset>)> done);
    // What opening a loaded project's assets found.
    struct OpenedAssets {
        // The new converted copy of each asset that had to be converted again.
        std::map<Uuid, std::string> reconverted;
        // Each audio or video asset opened here, with the fields measured from its file as it is now
        // (duration, size, rate, sound), to be held against what the project recorded.
        std::map<Uuid, MediaAsset> measured;
    };
    // Opens the assets of a project just loaded, one after another.
    void openAssets(std::vector<MediaAsset> assets, std::function<void(OpenedAssets)> done);
    // Reload from Disk: forgets what was made from the asset's files and imports it again in place. When
    // the file no longer reads, the asset's runtime goes (it shows as missing) and the file's current
    // stamp is kept, so changedFiles reports it again only after a further change.
    void reloadAsset(const MediaAsset& asset, std::function<void(std::optional<MediaAsset>)> done);

    void attachRuntime(std::shared_ptr<MediaRuntime> runtime, const MediaAsset& asset);
    void markOpening(const std::vector<MediaAsset>& assets);
    // The asset's opening attempt has ended, opened or not.
    void finishOpening(const Uuid& id);
    // Whether a file that one of the project's clips uses is still being opened: until it is, what the
    // timeline holds of it (its sound above all, `BuiltTimeline.hasAudio`) isn't known.
    bool isOpening(const Project& project) const;
    // Calls done on the main thread once none of the files that the project's clips use is being opened
    // any more (at a later turn of the loop, also when none is now). Nothing is called once the store is
    // gone.
    void awaitOpened(const Project& project, std::function<void()> done);
    void openImage(const MediaAsset& asset);
    void forget(const Uuid& id);

    // --- Pictures ---------------------------------------------------------------------------------------
    // The timeline thumbnail of the asset at `seconds` (cached by whole millisecond). When it isn't cached
    // yet it is asked for (once while pending) and a visual update follows its arrival.
    std::optional<QImage> thumbnail(const Uuid& id, double seconds);
    // Makes the library poster of a video from a frame near its start; retried after 0.5, 1, 2, 4 and 8 s
    // when no frame comes, while the store still holds the runtime. At most postersAtOnce are asked of
    // grabbers at a time; the others wait in line (without a grabber), so that a large import neither
    // floods the grabbers' workers nor keeps a decoder open per file until they catch up.
    void requestPoster(const MediaAsset& asset, std::shared_ptr<MediaRuntime> runtime, int attempt);
    static constexpr int postersAtOnce = 4;
    // Posters asked of grabbers and not yet answered (or dropped), and those waiting in line.
    int postersAsked() const { return postersAsked_; }
    std::size_t postersWaiting() const { return posterLine_.size(); }
    // A hover-scrub frame: at once when cached, otherwise after earlier pending scrub requests of the asset
    // are dropped and the frame is decoded. completion runs on the main thread, only with a picture.
    void scrubFrame(const Uuid& id, double seconds, std::function<void(QImage)> completion);
    // A frame of up to 1920 pixels for the source viewer and the agent show, never cached; cancelEarlier
    // drops requests still pending. completion runs on the main thread, only with a picture.
    void viewerFrame(const Uuid& id, double seconds, bool cancelEarlier, std::function<void(QImage)> completion);
    // The same frame for a caller that must hear the end of every request it started: completion runs on
    // the main thread with the picture or none. Returns false, asking nothing, when the file isn't open or
    // has no picture.
    bool viewerFrameOrNone(const Uuid& id, double seconds, std::function<void(std::optional<QImage>)> completion);
    // The filmstrip picture at `position` (0 = start, 1 = end); on a miss the strip is asked for first in
    // line.
    std::optional<QImage> stripImage(const MediaAsset& asset, double position);
    // The file whose sound the asset plays, when its runtime has sound.
    std::optional<std::string> audioURL(const Uuid& id) const;
    // The slower per-file work, started 3 s after a runtime is installed (and only while the store still
    // holds it): scene tags, clip analysis, the filmstrip and (for standard colour only) the scrub proxy;
    // and for sound, the transcript.
    void warmUpVideo(std::shared_ptr<MediaRuntime> runtime, const MediaAsset& asset);
    void warmUpAudio(std::shared_ptr<MediaRuntime> runtime);

    // --- Waveforms ------------------------------------------------------------------------------------
    // Loads the waveform of the runtime's sound from its cache file, or computes it on the reading queue
    // and writes the file. One job per asset; applied only to the runtime that started it.
    void startWaveformJob(const MediaAsset& asset, std::shared_ptr<MediaRuntime> runtime);
    // The waveform to draw and meter the clip with: the asset's, or for a reversed clip its reversed copy
    // (made on first use). Null when there is none.
    std::shared_ptr<const Waveform> clipWaveform(const Clip& clip);
    // The clip's source second at which that waveform's first level lies, so that a level is drawn and
    // read where it is heard (MediaRuntime::soundLevelsStart); 0 without the asset's runtime.
    double clipWaveformStart(const Clip& clip) const;

    // --- Reversed sound -------------------------------------------------------------------------
    std::optional<MediaRuntime::ReversedAudio> reversedAudio(const Uuid& id);
    bool needsReversedAudio(const Project& project) const;
    void awaitReversedAudio(const Project& project, std::function<void()> done);
    std::shared_ptr<ReverseAudioJob> prepareReversedAudio(const Uuid& id);

    // --- Scheduling -----------------------------------------------------------------------------
    // One onVisualUpdate call for any number of requests within 0.05 s.
    void scheduleVisualUpdate();
    // Runs work on the main thread warmUpDelay (3 s) from now, while the store exists.
    void runLaterOnMain(std::function<void()> work);

    // The queue that opening, probing and converting run on.
    static DispatchQueue& workQueue();

signals:
    void postersChanged();

    // A waveform was stored for the asset (after the visual update is scheduled). Sound that ducks under
    // the asset's clips depends on it, so its build is out of date.
    void waveformReady(const Uuid& asset);

    // What the store opened, let settle and forgot, for the work kept above it that follows the files
    // (scene tags, transcripts, clip and music analysis; connected where the program is wired together).
    // Emitted on the main thread at the moment the store starts or drops its own work for the file.
    // A picture file was opened (url: the file read).
    void imageOpened(const std::string& url);
    // The asset's runtime with sound was installed (opened with its project, imported, reloaded): url is
    // the file whose sound it plays (audioURL answers it from now on).
    void soundOpened(const Uuid& asset, const std::string& url);
    // A video's runtime settled, 3 s after it was installed: url is the file it reads.
    void videoSettled(const std::string& url, const MediaAsset& asset);
    // A runtime with sound settled, 3 s after it was installed: url is the file whose sound it plays.
    void soundSettled(const std::string& url);
    // A file of sound alone, 8 s or longer, was opened.
    void longSoundOpened(const MediaAsset& asset);
    // The files were forgotten to be read again from disk: what was made from them is out of date.
    void filesForgotten(const std::vector<std::string>& urls);

private:
    bool askViewerFrame(const Uuid& id, double seconds, bool cancelEarlier,
                        std::function<void(std::optional<QImage>)> completion);
    // True while the store holds exactly this runtime for the asset.
    bool holds(const Uuid& id, const std::shared_ptr<MediaRuntime>& runtime) const;
    void applyWaveform(const Uuid& id, const std::weak_ptr<MediaRuntime>& runtime,
                       std::shared_ptr<const Waveform> waveform);
    void loadStill(const std::string& path, const Uuid& id);
    void openNext(std::shared_ptr<std::vector<MediaAsset>> assets, std::size_t index,
                  std::shared_ptr<OpenedAssets> result, std::function<void(OpenedAssets)> done);
    void openAndAttach(const MediaAsset& asset, std::shared_ptr<OpenedAssets> result, std::function<void()> next);

    // Asks grabbers for the posters first in line while fewer than postersAtOnce are being made.
    void askNextPosters();
    // The assets of the project's clips that are being opened.
    std::set<Uuid> openingOf(const Project& project) const;
    // Hands on to their callers the waits of awaitOpened whose files have all been opened.
    void endWaitsForOpening();

    struct OpeningWait {
        std::set<Uuid> assets;
        std::function<void()> done;
    };
    std::vector<OpeningWait> openingWaits_;

    struct PosterTurn {
        MediaAsset asset;
        std::weak_ptr<MediaRuntime> runtime;
        int attempt = 0;
    };
    std::map<Uuid, QImage> posters_;
    std::deque<PosterTurn> posterLine_;
    int postersAsked_ = 0;
};

}  // namespace lumivane
