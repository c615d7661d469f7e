#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "media/MediaRuntime.h"
#include "media/ScrubCache.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Uuid.h"
#include "platform/audio/AudioDevice.h"
#include "platform/av/Player.h"
#include "playback/AudioStream.h"
#include "render/TimelineBuildCache.h"
#include "render/TimelineInstruction.h"

namespace lumivane {

class DispatchQueue;
class MediaStore;

// How a PlaybackEngine's load builds its timelines. The viewer's engine plays live at up to 1920 on the
// long side: hidden video tracks and muted or unsoloed audio tracks stay in (the stream mutes them). A
// preview of an export plays what the file will hold: smaller, and without what the export leaves out.
struct PlaybackLoadOptions {
    double longSide = 1920;  // the render size's long side at most; never enlarged, sides even
    bool live = true;
};

// The viewer's player. Each edit of the project becomes something that plays: the pictures through a
// muted Player whose item carries the timeline's composition and hands frames to the viewer, the sound
// through the timeline sound stream (AudioStream), both on the host clock. When the timeline changes
// while it plays, the new one is prepared in a second, spare player, started at an exact host time and
// swapped in, so the picture never stops; loops wrap the same way. Scrub pictures are composed from
// the media store's scrub proxies, and stills can stand in for the timeline.
//
// Thread contract: main thread only. Nothing here waits for decoding: frames are composed ahead on the
// compositor's queue, scrub pictures on "lumivane.scrub", sound on "lumivane.audio-stream" (only
// soundTime asks that queue and waits, for work already queued there).
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    // What happens once the seek in flight lands.
    enum class AfterSeek { none, startSound, pictureToSound };

    // What the sound stream was last loaded from; it is loaded again exactly when this changes.
    struct AudioKey {
        std::optional<std::uint64_t> signature;  // of the sound build; none without one
        std::vector<Track> tracks;                // audio tracks (mute and solo cleared unless a track ducks)
        SharedList<Clip> clips;                   // clips of kind audio, in project order
        double duration = 0;
        friend bool operator==(const AudioKey&, const AudioKey&) = default;
    };

    using LoadOptions = PlaybackLoadOptions;

    // hostTime: monotonic seconds (none: the steady clock). device: the sound output (none: the
    // process's shared output, or with a hostTime of the caller's a silent output on that clock that
    // nothing moves).
    explicit PlaybackEngine(std::function<double()> hostTime = {}, QObject* parent = nullptr,
                            std::shared_ptr<AudioDevice> device = {}, LoadOptions options = {});
    ~PlaybackEngine() override;

    // Makes the project the one that plays (called by the editor's throttled rebuild). The playhead is
    // where a new timeline is shown. An empty project leaves the player without an item.
    void load(const Project& project, MediaStore& media, double time);
    // The project of the last load; none before the first.
    const std::optional<Project>& loadedProject() const { return loaded_; }
    // Finishes a hand-off under way at once: the new item goes into the player with an exact seek.
    void completeHandoff();

    // --- Transport ----------------------------------------------------------------------------------
    // To `time` (clamped inside the timeline): frame-exact, or fast (a tolerance of 0.75 s allowed).
    // While a seek is in flight the next one waits and goes to the latest target.
    void seek(double time, bool exact);
    // Starts picture and sound on one host instant (now + output latency + 0.06 s).
    void play();
    void pause();
    // Drift check and loop wrap; once per editor tick while playing.
    void tick();
    // The frame to show now; none means keep what is shown. Once per display refresh. A picture asked
    // for before the one on screen (a frame of an earlier seek that comes after a later scrub picture,
    // say) is never handed out.
    std::optional<av::VideoFrame> frameForDisplay();

    const std::optional<TimeRange>& loopSpan() const { return loopSpan_; }
    void setLoopSpan(std::optional<TimeRange> span);
    // Whether a loop swap happened since the last call; clears it. The editor reads it once per tick.
    bool takeWrapped();

    // --- Scrub pictures and stills ---------------------------------------------------------------------
    // Asks for the picture at `time` composed from scrub proxies; false when one can't be made (a layer
    // without proxies, a missing proxy picture, playing): the caller then seeks.
    bool scrub(double time, ScrubCache& cache);
    bool scrub(MediaStore& media, double time);
    void showImage(const QImage& image, ImageOrientation orientation, double time);
    // A scrub proxy's picture shown as a still; its JPEG is decoded on the scrub worker, not the caller's thread.
    void showImage(ScrubCache::Picture picture, ImageOrientation orientation, double time);
    void hideImage();
    void cancelScrub();

    // The long side the timeline's pictures are drawn at, at most (never above the one the engine was made
    // with). The viewer sets it to what it can show: drawing more pixels than it shows only costs
    // decoding, composing and scaling down again. The next load makes a new item at that size; whether
    // it changed.
    bool setLongSide(double longSide);
    double longSide() const { return options_.longSide; }

    // --- Sound ------------------------------------------------------------------------------------------
    void stopAudio();
    // Which audio tracks are heard (mute and solo).
    void setAudible(std::map<Uuid, bool> audible);
    const std::map<Uuid, bool>& audible() const { return audible_; }

    // --- State the editor reads ----------------------------------------------------------------------
    av::Player& player() { return *player_; }
    const av::Player& player() const { return *player_; }
    AudioStream& audio() { return *audio_; }
    // The sound output the engine plays through.
    const AudioDevice& device() const { return *device_; }
    bool hasItem() const { return player_->currentItem() != nullptr; }
    double rate() const { return player_->rate(); }
    double currentTime() const { return player_->currentTime(); }
    double duration() const { return duration_; }
    double fps() const { return fps_; }
    bool isSeeking() const { return isSeeking_; }
    double targetTime() const { return targetTime_; }
    AfterSeek afterSeek() const { return afterSeek_; }
    void setAfterSeek(AfterSeek value) { afterSeek_ = value; }
    bool spareReady() const { return spareReady_; }
    std::optional<double> swapAt() const { return swapAt_; }
    std::optional<std::uint64_t> signature() const { return signature_; }
    std::pair<double, double> renderSize() const { return renderSize_; }
    double shownTime() const { return shownTime_; }
    // The last frame handed out for display (the viewer shows it again when it comes back on screen).
    const std::optional<av::VideoFrame>& lastFrame() const { return lastFrame_; }
    const std::optional<AudioKey>& audioKey() const { return audioKey_; }
    // Whether a scrub picture or still is made and waits for the next frameForDisplay (checks).
    bool scrubPictureWaiting() const { return scrubReady_.has_value(); }
    bool handingOff() const { return handingOff_; }
    const av::Player& spare() const { return *spare_; }

    // Called when playback reaches the end without a loop.
    std::function<void()> onEnded;
    // The project's caption blocks for display; none: no captions in the viewer.
    std::function<std::vector<CaptionBlock>(const Project&)> captionBlocks;

    // The lane rate of each audio track: the rate of most of its clips' sound by duration (8 to 192 kHz),
    // else 48 kHz; tracks without composition sound get (0, 48 kHz). Main thread (reads the store).
    static std::map<Uuid, AudioStream::TrackSound> laneTable(const Project& project, const MediaStore& media,
                                                             const std::map<Uuid, std::int32_t>& audioTracks);

signals:
    void loaded();

private:
    struct ScrubRequest {
        double time = 0;
        std::map<std::size_t, av::VideoFrame> pictures;
        // Proxy pictures by layer with their source times, decoded by the worker into `pictures`.
        std::map<std::size_t, std::pair<ScrubCache::Picture, double>> encoded;
        std::optional<QImage> still;
        std::optional<ScrubCache::Picture> encodedStill;
        ImageOrientation orientation = ImageOrientation::up;
        std::uint64_t ask = 0;  // its place among the pictures asked for (see takesPicture)
    };
    struct ReadyPicture {
        av::VideoFrame frame;
        double time = 0;
        std::uint64_t ask = 0;
    };
    struct Retiring {
        std::unique_ptr<av::Player> player;
        std::shared_ptr<av::PlayerItem> output;
        double until = 0;
    };

    double hostNow() const { return clock_.now(); }
    double clamp(double time) const;
    std::unique_ptr<av::Player> makePlayer();
    void refresh(double time);
    void issueSeek();
    void seekLanded(const std::shared_ptr<av::PlayerItem>& item, double target, bool exact);
    void exactSeekTo(double time);
    // Puts a new item into the player, shown at `time` with an exact seek; a playing player keeps playing.
    void installItem(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItem> output,
                     std::optional<std::uint64_t> signature, double time);
    void cancelScheduledSwap();
    void restartSoundAtPicture();
    void syncPictureToSound();
    void checkDrift();
    void resetSpare();
    void dropRetiring();
    bool beginHandoff(std::shared_ptr<av::PlayerItem> item, std::uint64_t signature);
    void prepareHandoff(std::shared_ptr<av::PlayerItem> item, std::uint64_t generation, double end, int polls);
    void handoffAttempt(std::uint64_t generation, double end, double lead, int attempts);
    void performSwap();
    void primeLoopSpare();
    void scheduleSwap(double delay);
    void itemDidEnd(const std::shared_ptr<av::PlayerItem>& item);
    std::optional<av::VideoFrame> pullFrame(const av::Player& player, const std::shared_ptr<av::PlayerItem>& output);
    void renderNextScrub();
    // The one rule of what the viewer is handed: pictures are numbered as they are asked for (a scrub
    // picture or a still when it is asked, the player's frames by the seek that brings them, and while
    // playing the player's frames are the newest there are), and one asked before the picture on screen
    // came too late: it never replaces it. True when the picture of `ask` may be shown, and then it is
    // counted as the one on screen.
    bool takesPicture(std::uint64_t ask);
    bool isLate(std::uint64_t ask) const { return ask < shownAsk_; }
    // Runs fn on the main thread after `delay` seconds while this engine exists.
    void later(double delay, std::function<void()> fn);

    const HostClock clock_;
    std::shared_ptr<AudioDevice> device_;
    LoadOptions options_;
    double largestLongSide_ = 1920;  // the long side the engine was made with

    std::unique_ptr<av::Player> player_;
    std::unique_ptr<AudioStream> audio_;
    std::optional<AudioKey> audioKey_;
    // The lane table the sound stream was last given, with the composition tracks and the project's
    // audio tracks it was made for.
    std::map<Uuid, AudioStream::TrackSound> laneTable_;
    std::map<Uuid, std::int32_t> laneNumbers_;
    std::vector<Uuid> laneTracks_;
    // The last sound and picture builds' tracks: an edit rebuilds only the tracks it changed.
    TimelineBuildCache soundBuild_;
    TimelineBuildCache pictureBuild_;
    double duration_ = 0;
    double fps_ = 30;
    std::shared_ptr<av::PlayerItem> videoOutput_;
    std::optional<std::uint64_t> signature_;
    bool isSeeking_ = false;
    double targetTime_ = 0;
    AfterSeek afterSeek_ = AfterSeek::none;
    double lastSyncCheck_ = -1e9;
    bool exactWanted_ = true;
    bool seekingExact_ = true;
    bool refreshPending_ = false;
    std::unique_ptr<av::Player> spare_;
    std::shared_ptr<av::PlayerItem> spareOutput_;
    std::optional<std::uint64_t> spareSignature_;
    bool spareReady_ = false;
    std::uint64_t priming_ = 0;
    std::optional<double> swapAt_;
    std::optional<TimeRange> loopSpan_;
    bool wrapped_ = false;
    std::optional<Retiring> retiring_;
    bool handingOff_ = false;
    double handoffPrep_;
    double handoffBegan_ = 0;  // host time at which the hand-off under way began
    std::shared_ptr<const TimelineInstruction> instruction_;
    std::pair<double, double> renderSize_{1920, 1080};

    std::shared_ptr<DispatchQueue> scrubQueue_;
    bool scrubBusy_ = false;
    std::optional<ScrubRequest> scrubNext_;
    std::optional<ReadyPicture> scrubReady_;
    std::uint64_t scrubGeneration_ = 0;
    bool stillShowing_ = false;
    std::optional<av::VideoFrame> lastPlayerFrame_;
    double lastPlayerTime_ = 0;  // lastPlayerFrame_'s time
    bool restorePlayerFrame_ = false;
    double shownTime_ = 0;
    std::optional<av::VideoFrame> lastFrame_;
    std::uint64_t asks_ = 0;        // pictures asked for so far
    std::uint64_t playerAsk_ = 0;   // the ask of the player's last seek
    std::uint64_t shownAsk_ = 0;    // the ask of the picture on screen

    std::optional<Project> loaded_;
    std::map<Uuid, bool> audible_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lumivane
