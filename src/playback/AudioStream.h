#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "model/Uuid.h"
#include "platform/audio/AudioDevice.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaTime.h"

namespace lumivane {

class CompositionAudioReader;
class DispatchQueue;

// The timeline's sound while it plays: one lane per project audio track on one render synchroniser,
// each fed by its own reader of that track of the built composition through the built mix. A pump
// every 10 ms keeps each lane supplied 0.2 s (plus the output latency) ahead of what is heard. Edits
// while playing continue each lane where its queued sound ends, loops wrap without a gap, and nothing
// queued is ever flushed by an edit or a loop change. A lane whose sound can't be read (its file moved
// or deleted) falls silent, loop or not, until the next start, edit or loop change.
//
// Three kinds of time: timeline time (the composition's), render time (the synchroniser's), host time.
// At start render time equals timeline time; each loop wrap adds a stretch from which timeline time =
// render time − that stretch's offset.
//
// Threads: every field lives on the serial queue "lumivane.audio-stream". The public operations may be
// called from any thread (the playback engine calls them on the main thread) and queue their work and
// return at once; soundTime() and latency() read cells the queue publishes under locks, so no caller
// ever waits for sound being read. The test hooks wait for the queue.
class AudioStream {
public:
    // A project audio track's sound in the composition: its composition track (0: none) and the rate
    // it is read at.
    struct TrackSound {
        std::int32_t track = 0;
        double rate = 48000;
        friend bool operator==(const TrackSound&, const TrackSound&) = default;
    };
    using Loop = std::pair<double, double>;

    explicit AudioStream(std::shared_ptr<AudioDevice> device);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // The timeline's sound changed: re-targets the lanes (lanes no longer named fall silent; while
    // playing, lanes continue seamlessly with the new sound).
    void update(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix,
                std::map<Uuid, TrackSound> tracks, double duration);
    // false silences a track's lane (volume 0); tracks not named play at volume 1.
    void setAudible(std::map<Uuid, bool> audible);
    void setLoop(std::optional<Loop> loop);
    // Starts every lane so that timeline second `time` is heard at host second `hostTime`.
    void start(double time, double hostTime);
    // Silences and empties every lane.
    void stop();
    // The timeline second heard at host second h; none when not playing, and none from a start or stop
    // until the queue has carried it out (never the time of a start that a later call has overtaken).
    // Before the host second the sound starts at, it stands at the second it starts from.
    std::optional<double> soundTime(double hostTime) const;
    // The host second from which the last start is heard; none when not playing, and none while a
    // start or stop waits on the queue.
    std::optional<double> startHostTime() const;
    // The output latency in seconds. Any thread.
    double latency() const;

    // --- For checks: each waits for the queue -------------------------------------------------------
    void pumpNow();
    // Queues fn behind everything asked so far and returns at once (a check holds the queue with it).
    void enqueueForCheck(std::function<void()> fn);
    std::size_t stretchCount();
    std::size_t laneCount();
    std::optional<float> laneVolume(const Uuid& track);

    // Where a feed asked to start at timeline `from` really starts, and its offset: at or after loop end
    // less one sample (1/rate) it starts at loop start, one loop length further on. Pure.
    static std::pair<av::MediaTime, av::MediaTime> loopedStart(av::MediaTime from, av::MediaTime offset,
                                                                std::optional<std::pair<av::MediaTime, av::MediaTime>> loop,
                                                                double rate);
    // The first timeline second a feed from `from` reads: from less the read margin, floored to the read
    // grid, never below 0. Pure.
    static double readStart(double from);

private:
    using TimePair = std::pair<av::MediaTime, av::MediaTime>;  // (render, media) or (start, end)
    struct Feed {
        std::unique_ptr<CompositionAudioReader> reader;
        av::MediaTime offset, from, until;
        double rate = 48000;
        std::int64_t nextFrame = 0;  // timeline frame (at the reader's rate) of the next read
        bool gaveSound = false;      // a buffer has been read since the feed was opened
    };
    struct Held {
        std::vector<float> samples;
        int frames = 0;
        double rate = 48000;
        av::MediaTime render, media, length;
    };
    struct Lane {
        std::shared_ptr<AudioLane> renderer;
        std::int32_t track = 0;
        double rate = 48000;
        std::optional<Feed> feed;
        std::optional<TimePair> queuedEnd;
        std::optional<Held> held;
    };

    void doUpdate(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix,
                  std::map<Uuid, TrackSound> tracks, double duration);
    void doStart(double time, double hostTime);
    void doStop();
    void doSetLoop(std::optional<Loop> loop);
    void pump();
    std::optional<Feed> openFeed(const Lane& lane, av::MediaTime from, av::MediaTime offset);
    // What reading a lane's feed gave: a buffer in `held`, the end of the feed's span, or a failure
    // (the sound can't be read: its file was moved or deleted).
    enum class ReadResult { held, ended, failed };
    ReadResult readInto(Lane& lane);
    void feedEnded(Lane& lane);
    void restartLane(Lane& lane);
    void reopenLane(Lane& lane);
    void closeFeed(Lane& lane);  // stops the feed and drops what it read but didn't queue
    void clearLane(Lane& lane);  // closeFeed, and empties the lane
    static std::optional<TimePair> stretchAt(const std::vector<TimePair>& stretches, double render);
    void publishTimes();  // copies playing and stretches into the cells soundTime reads
    std::uint64_t askTransport();              // caller side of start and stop: hides the times until done
    void doneTransport(std::uint64_t asked);   // queue side: the start or stop `asked` is being carried out
    void refreshLatency();
    double now() const;  // the synchroniser's current render second

    const std::shared_ptr<AudioDevice> device_;
    const std::shared_ptr<RenderSynchronizer> synchronizer_;
    std::shared_ptr<DispatchQueue> queue_;

    mutable std::mutex latencyLock_;
    double latencyCell_ = 0;
    double latency_ = 0;  // on the queue

    std::shared_ptr<const av::Composition> composition_;
    std::shared_ptr<const av::AudioMix> mix_;
    av::MediaTime duration_;
    std::optional<TimePair> loop_;
    std::map<Uuid, Lane> lanes_;
    std::map<Uuid, bool> audible_;
    std::vector<TimePair> stretches_;  // (render, offset), oldest first
    bool playing_ = false;
    double startHost_ = 0;  // the host second of the last start
    std::set<Uuid> wanted_;

    mutable std::mutex timesLock_;
    // Starts and stops asked for (by the caller) and carried out (by the queue): while they differ the
    // published times are of a playback the caller has already left, and none are given.
    std::uint64_t transportAsked_ = 0;
    std::uint64_t transportDone_ = 0;
    bool timesPlaying_ = false;
    double timesStartHost_ = 0;
    std::vector<TimePair> timesStretches_;
    std::optional<TimePair> timesLoop_;

    // The pump's timer: a thread that queues a pump every interval unless one is still waiting.
    std::atomic<bool> pumpQueued_{false};
    std::mutex timerLock_;
    std::condition_variable timerWake_;
    bool timerStopping_ = false;
    std::thread timer_;
};

}  // namespace lumivane
