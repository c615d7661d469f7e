/*
 * Feeds the timeline's audio tracks to their output lanes a little ahead of what is heard. Public
 * calls queue their work on one serial queue; an update, start, stop or loop change there
 * re-targets the lanes and opens or closes their feeds. While playing, a timer thread queues
 * pumps: a pump reads a buffer from a lane's feed into its held slot, then enqueues it at media
 * time plus the feed's offset, its render time. Loop wraps are recorded as stretches, which
 * together with the playing state are copied under a lock so that other threads can turn host time
 * into timeline time without waiting for the queue.
 */
#include "playback/AudioStream.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/PlaybackTuning.h"
#include "platform/dispatch/DispatchQueue.h"
#include "playback/CompositionAudioReader.h"

namespace lumivane {

namespace {

using av::MediaTime;

constexpr std::int32_t timelineScale = av::compositionTimescale;  // 60000
constexpr int readFrames = 1024;                                     // frames asked of a reader at a time

// Rounds seconds to whole ticks of the composition's timescale, so that times and offsets can be
// compared and subtracted exactly.
MediaTime timeline(double seconds) { return MediaTime::fromSeconds(seconds, timelineScale); }

}  // namespace

AudioStream::AudioStream(std::shared_ptr<AudioDevice> device)
    : device_(std::move(device)),
      synchronizer_(device_->makeSynchronizer()),
      queue_(DispatchQueue::serial("lumivane.audio-stream")) {
    // Queued because latency_ belongs to the queue. Until this has run, latency() gives 0.
    queue_->async([this] { refreshLatency(); });
    timer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "lumivane.pump");
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(tuning::pumpInterval));
        // The next tick is counted from the last planned one, not from when the thread woke, so
        // small delays don't add up.
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(timerLock_);
        while (!timerStopping_) {
            // Standing still there is nothing to pump: the timer sleeps until a start is published.
            if (!startHostTime()) {
                // The predicate takes timesLock_ while timerLock_ is held. Code that takes both
                // must keep this order, or the two threads can deadlock.
                timerWake_.wait(lock, [this] { return timerStopping_ || startHostTime(); });
                next = std::chrono::steady_clock::now();
                continue;
            }
            // At most one timer pump waits on the queue: when a pump takes longer than the
            // interval, later ticks are skipped instead of piling up.
            if (!pumpQueued_.exchange(true))
                queue_->async([this] {
                    // Cleared before pumping, so a tick that comes during a long pump can queue
                    // the next one.
                    pumpQueued_ = false;
                    pump();
                });
            next += interval;
            // A wake from publishTimes() doesn't end this wait early, since the predicate looks at
            // timerStopping_ alone. After a stop the thread goes to sleep at its next tick.
            timerWake_.wait_until(lock, next, [this] { return timerStopping_; });
        }
    });
}

// The order matters: the timer is joined first so that it queues no more pumps, then the lanes are
// emptied and taken off the synchroniser behind the work already queued.
AudioStream::~AudioStream() {
    {
        // Set under the timer's lock, so the thread can't test the flag, miss the notification and
        // then sleep on.
        std::lock_guard guard(timerLock_);
        timerStopping_ = true;
    }
    timerWake_.notify_all();
    timer_.join();
    queue_->sync([this] {
        for (auto& [id, lane] : lanes_) {
            clearLane(lane);
            synchronizer_->removeLane(lane.renderer.get());
        }
        synchronizer_->setRate(0);
    });
    queue_.reset();  // lets queued work finish while the fields still exist
}

// --- Public operations --------------------------------------------------------------------------------

void AudioStream::update(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix,
                         std::map<Uuid, TrackSound> tracks, double duration) {
    queue_->async([this, composition = std::move(composition), mix = std::move(mix), tracks = std::move(tracks),
                   duration]() mutable { doUpdate(std::move(composition), std::move(mix), std::move(tracks), duration); });
}

void AudioStream::setAudible(std::map<Uuid, bool> audible) {
    queue_->async([this, audible = std::move(audible)]() mutable {
        // Replaces the whole map. It is kept for lanes that a later update creates, which take
        // their first volume from it.
        audible_ = std::move(audible);
        for (auto& [id, lane] : lanes_) {
            auto it = audible_.find(id);
            const float volume = it != audible_.end() && !it->second ? 0.0f : 1.0f;
            if (lane.renderer->volume() != volume) lane.renderer->setVolume(volume);
        }
    });
}

void AudioStream::setLoop(std::optional<Loop> loop) {
    queue_->async([this, loop] { doSetLoop(loop); });
}

void AudioStream::start(double time, double hostTime) {
    // Asked on the caller's thread, before the work is queued, so the old playback's times are
    // hidden by the time this returns.
    const std::uint64_t asked = askTransport();
    queue_->async([this, time, hostTime, asked] {
        // Must come before doStart(), whose publishTimes() shows the times only when the done
        // number equals the asked one.
        doneTransport(asked);
        doStart(time, hostTime);
    });
}

void AudioStream::stop() {
    const std::uint64_t asked = askTransport();
    queue_->async([this, asked] {
        doneTransport(asked);
        doStop();
    });
}

// Numbers the starts and stops. With start 1 and start 2 both waiting, carrying out 1 leaves done
// at 1 and asked at 2, so its times stay hidden; they appear once 2 is carried out.
std::uint64_t AudioStream::askTransport() {
    std::lock_guard guard(timesLock_);
    timesPlaying_ = false;
    return ++transportAsked_;
}

void AudioStream::doneTransport(std::uint64_t asked) {
    std::lock_guard guard(timesLock_);
    transportDone_ = asked;
}

// Turns host time into render time, then subtracts the offset of the stretch it falls in. With a
// loop from 4 to 6 s and the first wrap recorded as (6, 2), render second 6.5 gives 4.5.
std::optional<double> AudioStream::soundTime(double hostTime) const {
    std::lock_guard guard(timesLock_);
    if (!timesPlaying_) return std::nullopt;
    const double render = synchronizer_->renderTime(hostTime);
    auto stretch = stretchAt(timesStretches_, render);
    if (!stretch) return std::nullopt;
    double time = render - stretch->second.seconds();
    // A wrap is recorded only when a lane reads into the next pass, so with no sound to read (or before a
    // lane has read that far) the time runs on past the loop end; what plays there is the loop again.
    if (timesLoop_) {
        const double start = timesLoop_->first.seconds(), end = timesLoop_->second.seconds();
        // Without a recorded wrap, 6.5 in a loop from 4 to 6 gives 4 + fmod(2.5, 2) = 4.5, the
        // same answer. The test of end against start keeps fmod from a zero divisor.
        if (time >= end && end > start) time = start + std::fmod(time - start, end - start);
    }
    return time;
}

std::optional<double> AudioStream::startHostTime() const {
    std::lock_guard guard(timesLock_);
    if (!timesPlaying_) return std::nullopt;
    return timesStartHost_;
}

// Call this on the queue after a change to playing_, startHost_, stretches_ or loop_; readers on
// other threads see the copies, not the fields.
void AudioStream::publishTimes() {
    {
        // This lock is released before the timer's lock is taken below, because the timer thread
        // takes them the other way round.
        std::lock_guard guard(timesLock_);
        timesPlaying_ = playing_ && transportDone_ == transportAsked_;
        timesStartHost_ = startHost_;
        timesStretches_ = stretches_;
        timesLoop_ = loop_;
    }
    // The pump's timer waits for a start; taking its lock once the cells changed, it can't miss the news.
    { std::lock_guard wake(timerLock_); }
    timerWake_.notify_all();
}

double AudioStream::latency() const {
    std::lock_guard guard(latencyLock_);
    return latencyCell_;
}

void AudioStream::pumpNow() {
    queue_->sync([this] { pump(); });
}

void AudioStream::enqueueForCheck(std::function<void()> fn) { queue_->async(std::move(fn)); }

std::size_t AudioStream::stretchCount() {
    std::size_t n = 0;
    queue_->sync([&] { n = stretches_.size(); });
    return n;
}

std::size_t AudioStream::laneCount() {
    std::size_t n = 0;
    queue_->sync([&] { n = lanes_.size(); });
    return n;
}

std::optional<float> AudioStream::laneVolume(const Uuid& track) {
    std::optional<float> volume;
    queue_->sync([&] {
        if (auto it = lanes_.find(track); it != lanes_.end()) volume = it->second.renderer->volume();
    });
    return volume;
}

std::pair<MediaTime, MediaTime> AudioStream::loopedStart(MediaTime from, MediaTime offset,
                                                         std::optional<std::pair<MediaTime, MediaTime>> loop,
                                                         double rate) {
    // With a loop from 4 to 6 s, a start at 6 with offset 0 becomes 4 with offset 2: the render
    // time is still 6. The one-sample tolerance catches a start that rounding left just short of
    // the loop end.
    if (loop) {
        const MediaTime oneSample = MediaTime::fromSeconds(1 / rate, 96000);
        if (from >= loop->second - oneSample) {
            from = loop->first;
            offset = offset + (loop->second - loop->first);
        }
    }
    return {from, offset};
}

double AudioStream::readStart(double from) {
    // The small addition keeps a quotient that rounding left just under a whole number from
    // falling to the grid step below. A start nearer to 0 than the margin gives a negative step,
    // which the next line raises to 0.
    const double grid = std::floor((from - tuning::readMargin) / tuning::readStartGrid + 1e-9);
    return std::max(0.0, grid) * tuning::readStartGrid;
}

// --- On the queue -------------------------------------------------------------------------------------

double AudioStream::now() const { return synchronizer_->currentTime(); }

void AudioStream::refreshLatency() {
    // The device is asked outside the lock, so a slow answer doesn't hold up latency(). Code on
    // the queue reads latency_ itself without locking.
    latency_ = device_->outputLatency();
    std::lock_guard guard(latencyLock_);
    latencyCell_ = latency_;
}

// Leaves queuedEnd and the sound already in the lane alone, so a new feed can continue from there.
void AudioStream::closeFeed(Lane& lane) {
    if (lane.feed) lane.feed->reader->cancel();
    lane.feed.reset();
    lane.held.reset();
}

// Without queuedEnd the pump reads nothing for this lane, so it stays silent until a start or
// restart sets it again.
void AudioStream::clearLane(Lane& lane) {
    closeFeed(lane);
    lane.queuedEnd.reset();
    lane.renderer->flush();
}

void AudioStream::doUpdate(std::shared_ptr<const av::Composition> composition, std::shared_ptr<const av::AudioMix> mix,
                           std::map<Uuid, TrackSound> tracks, double duration) {
    composition_ = std::move(composition);
    mix_ = std::move(mix);
    duration_ = timeline(duration);
    // With no composition the tracks keep their lanes, but track 0 gives them no feed.
    if (!composition_)
        for (auto& [id, sound] : tracks) sound = TrackSound{0, tuning::fallbackRate};
    // Remembered for doStop(), which removes the lanes that this update no longer names.
    wanted_.clear();
    for (const auto& [id, sound] : tracks) wanted_.insert(id);

    for (auto it = lanes_.begin(); it != lanes_.end();) {
        if (tracks.count(it->first)) {
            ++it;
            continue;
        }
        clearLane(it->second);
        if (playing_) {
            ++it;  // stays, silent, until the next stop
        } else {
            synchronizer_->removeLane(it->second.renderer.get());
            it = lanes_.erase(it);
        }
    }
    for (const auto& [id, sound] : tracks) {
        auto existing = lanes_.find(id);
        if (existing != lanes_.end()) {
            Lane& lane = existing->second;
            lane.track = sound.track;
            // When not playing, the new track and rate are just noted; doStart() opens the feed.
            lane.rate = sound.rate;
            if (lane.track == 0)
                clearLane(lane);
            else if (playing_)
                reopenLane(lane);
            continue;
        }
        Lane lane;
        lane.renderer = std::make_shared<AudioLane>();
        auto heard = audible_.find(id);
        lane.renderer->setVolume(heard != audible_.end() && !heard->second ? 0.0f : 1.0f);
        lane.track = sound.track;
        lane.rate = sound.rate;
        synchronizer_->addLane(lane.renderer);
        // Stored before it is restarted, because restartLane() pumps and the pump walks lanes_.
        Lane& stored = lanes_.emplace(id, std::move(lane)).first->second;
        if (playing_) restartLane(stored);
    }
}

void AudioStream::doSetLoop(std::optional<Loop> loop) {
    std::optional<TimePair> next;
    if (loop) next = TimePair{timeline(loop->first), timeline(loop->second)};
    // Compared after rounding to ticks, so setting the same loop again doesn't reopen the feeds.
    if (next == loop_) return;
    loop_ = next;
    publishTimes();
    if (!playing_) return;
    for (auto& [id, lane] : lanes_) reopenLane(lane);
}

void AudioStream::doStart(double time, double hostTime) {
    refreshLatency();
    // Emptied before the clock is set, since queued chunks carry render times of the previous
    // playback.
    for (auto& [id, lane] : lanes_) clearLane(lane);
    const MediaTime t = timeline(time);
    synchronizer_->setRate(1, t.seconds(), hostTime);
    playing_ = true;
    startHost_ = hostTime;
    // Set before the feeds open: openFeed() compares its offset with the last stretch and
    // publishes the times.
    stretches_ = {TimePair{t, MediaTime{0, timelineScale}}};
    for (auto& [id, lane] : lanes_) {
        // An empty queued span ending at the start time, which gives the pump a point to read on
        // from.
        lane.queuedEnd = TimePair{t, t};
        lane.feed = openFeed(lane, t, MediaTime{0, timelineScale});
    }
    publishTimes();
    pump();
}

void AudioStream::doStop() {
    playing_ = false;
    synchronizer_->setRate(0);
    for (auto it = lanes_.begin(); it != lanes_.end();) {
        clearLane(it->second);
        if (wanted_.count(it->first)) {
            ++it;
        } else {
            synchronizer_->removeLane(it->second.renderer.get());
            it = lanes_.erase(it);
        }
    }
    stretches_.clear();
    publishTimes();
}

// Gives no feed when there is nothing to read: no composition, no audio track, or a start at or
// past the end. The lane then stays silent.
std::optional<AudioStream::Feed> AudioStream::openFeed(const Lane& lane, MediaTime from, MediaTime offset) {
    if (!composition_ || lane.track == 0) return std::nullopt;
    const av::CompositionTrack* track = composition_->track(lane.track);
    if (!track || track->mediaType() != av::TrackType::audio) return std::nullopt;
    std::tie(from, offset) = loopedStart(from, offset, loop_, lane.rate);
    MediaTime until = duration_;
    if (loop_ && loop_->second < until) until = loop_->second;
    if (until <= from) return std::nullopt;

    // Reading begins before `from`, on the grid, and runs a margin past `until` within the
    // timeline; readInto() cuts off the surplus at both ends.
    const double first = readStart(from.seconds());
    const double last = std::min(until.seconds() + tuning::readMargin, duration_.seconds());
    if (!(last > first)) return std::nullopt;
    Feed feed;
    feed.reader = std::make_unique<CompositionAudioReader>(*composition_, mix_.get(),
                                                           av::TimeRange{first, last - first}, lane.track);
    feed.offset = offset;
    feed.from = from;
    feed.until = until;
    feed.rate = CompositionAudioReader::sampleRate;
    // The reader's buffers are placed by counting frames from here: at 48000 a first second of 0.5
    // gives frame 24000.
    feed.nextFrame = std::llround(first * feed.rate);

    // Lanes wrapping at the same loop end arrive with the same offset, so the first one records
    // the stretch and the others find it there. The oldest are dropped beyond the number kept.
    if (stretches_.empty() || stretches_.back().second != offset) stretches_.push_back(TimePair{from + offset, offset});
    while (stretches_.size() > static_cast<std::size_t>(tuning::stretchesKept)) stretches_.erase(stretches_.begin());
    publishTimes();
    return feed;
}

std::optional<AudioStream::TimePair> AudioStream::stretchAt(const std::vector<TimePair>& stretches, double render) {
    if (stretches.empty()) return std::nullopt;
    // Searched from the newest, so of two stretches starting at the same time the later one
    // counts. With (4, 0) and (6, 2), render second 7 finds (6, 2); a time before the first
    // stretch gets the first.
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        if (it->first.seconds() <= render) return *it;
    return stretches.front();
}

// Resumes the lane a little ahead of what is heard; sound already queued still plays.
void AudioStream::restartLane(Lane& lane) {
    closeFeed(lane);
    // Far enough ahead of what is heard to leave time for reading before the sound is due.
    const double y = now() + latency_ + tuning::restartDelay;
    const auto stretch = stretchAt(stretches_, y);
    if (!stretch) return;
    const MediaTime render = timeline(y);
    const MediaTime media = render - stretch->second;
    lane.queuedEnd = TimePair{render, media};
    lane.feed = openFeed(lane, media, stretch->second);
    pump();
}

// After an edit or a loop change: continue exactly where the queued sound ends when enough of it is
// queued, else resume a little ahead. Sound already queued still plays.
void AudioStream::reopenLane(Lane& lane) {
    if (!lane.queuedEnd || !(lane.queuedEnd->first.seconds() > now() + latency_ + tuning::continuationMargin)) {
        restartLane(lane);
        return;
    }
    closeFeed(lane);
    const auto [render, media] = *lane.queuedEnd;
    // The difference is the offset of the pass the queued sound ended in: an end at render 6.5,
    // media 4.5 continues with offset 2.
    lane.feed = openFeed(lane, media, render - media);
    pump();
}

// A feed that read to its end goes on at the loop start when there is a loop and the feed gave sound;
// one that gave none would give none again, so the lane falls silent as it does without a loop.
void AudioStream::feedEnded(Lane& lane) {
    if (!loop_ || !lane.feed || !lane.feed->gaveSound) {
        lane.feed.reset();
        return;
    }
    const MediaTime offset = lane.feed->offset;
    lane.feed.reset();
    // Asking for the loop end makes loopedStart() move to the loop start and add one loop length:
    // for 4 to 6 s, offset 2 becomes 4. If the timeline ends at 5, the new pass is still placed a
    // full loop length on, leaving a second of silence.
    lane.feed = openFeed(lane, loop_->second, offset);
}

// Reads the lane's next buffer into `held`, trimmed to the feed's span.
AudioStream::ReadResult AudioStream::readInto(Lane& lane) {
    Feed& feed = *lane.feed;
    for (;;) {
        std::vector<float> samples(static_cast<std::size_t>(readFrames) * 2);
        auto read = feed.reader->read(samples.data(), readFrames);
        if (!read.ok()) return ReadResult::failed;
        if (*read == 0) return ReadResult::ended;
        const auto rate = static_cast<std::int32_t>(feed.rate);
        const MediaTime pts{feed.nextFrame, rate};
        long n = static_cast<long>(*read);
        // Advanced by the whole read, before trimming, to stay in step with the reader.
        feed.nextFrame += n;
        // Frames left before the feed's end: at 48000, a buffer starting 0.01 s before it keeps
        // 480 of 1024. Below one, the feed has ended.
        const long keep = std::lround((feed.until - pts).seconds() * feed.rate);
        if (keep < 1) return ReadResult::ended;
        n = std::min(n, keep);
        long skip = 0;
        if (pts < feed.from) {
            // A buffer starting 0.01 s before `from` loses its first 480 frames at 48000, and its
            // media time moves on by as many.
            skip = std::lround((feed.from - pts).seconds() * feed.rate);
            if (skip >= n) continue;  // wholly before the start
        }
        Held held;
        held.frames = static_cast<int>(n - skip);
        held.rate = feed.rate;
        // Frame counts are doubled because the samples are interleaved stereo.
        held.samples.assign(samples.begin() + skip * 2, samples.begin() + n * 2);
        held.media = MediaTime{pts.value + skip, rate};
        held.render = held.media + feed.offset;
        held.length = MediaTime{held.frames, rate};
        lane.held = std::move(held);
        feed.gaveSound = true;
        return ReadResult::held;
    }
}

// Fills each lane until its queued sound reaches the horizon, its renderer takes no more or its
// feed is gone. It runs on the queue, from the timer and directly after a start or a reopened
// feed.
void AudioStream::pump() {
    if (!playing_) return;
    const double current = now();
    const double horizon = current + latency_ + tuning::soundLead;
    for (auto& [id, lane] : lanes_) {
        while (lane.renderer->isReadyForMoreData(current)) {
            if (lane.held) {
                // Not due yet: the buffer stays held for a later pump.
                if (!(lane.held->render.seconds() < horizon)) break;
                Held& held = *lane.held;
                AudioLane::Chunk chunk{held.render.seconds(), held.rate, held.frames, std::move(held.samples)};
                lane.renderer->enqueue(std::move(chunk));
                // Marks where the next feed may join on, in render and media time; reopenLane()
                // relies on it.
                lane.queuedEnd = TimePair{held.render + held.length, held.media + held.length};
                lane.held.reset();
                continue;
            }
            if (!lane.feed || !lane.queuedEnd || !(lane.queuedEnd->first.seconds() < horizon)) break;
            // The breaks leave the switch, not the loop: a buffer just read is enqueued on the
            // next round, and a feed reopened at the loop start is read in the same pump, so the
            // wrap leaves no gap.
            switch (readInto(lane)) {
                case ReadResult::held: break;
                case ReadResult::ended: feedEnded(lane); break;
                case ReadResult::failed: lane.feed.reset(); break;  // the sound can't be read (moved, deleted)
            }
        }
    }
}

}  // namespace lumivane
