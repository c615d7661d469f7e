#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace lumivane {

// One voice of the sound output: a queue of sound stamped with the render time at which it plays, the
// counterpart of a sample-buffer audio renderer. A lane belongs to one RenderSynchronizer, whose render
// clock says which of its sound is heard when; the device mixes it at its own rate, resampling each
// piece from the rate it was queued at. Sound nobody queued is silence: a lane never waits or stalls.
//
// Threads: every member may be called from any thread; the producer (one thread at a time) queues and
// flushes, the output's mixer consumes. Locks are held only for a few list operations.
class AudioLane {
public:
    // A stretch of stereo sound: frames × 2 interleaved floats at `rate`, its first frame playing at
    // render second `start`.
    struct Chunk {
        double start = 0;
        double rate = 48000;
        int frames = 0;
        std::vector<float> samples;

        double end() const { return start + frames / rate; }
    };

    AudioLane() = default;
    AudioLane(const AudioLane&) = delete;
    AudioLane& operator=(const AudioLane&) = delete;

    // Queues sound after what is queued. A chunk that is empty or has no positive rate is dropped.
    void enqueue(Chunk chunk);
    // Drops everything queued: the lane is silent until more is queued.
    void flush();
    // Whether less than tuning::laneQueueLimit seconds of sound lie queued after render second `now`.
    bool isReadyForMoreData(double now) const;
    // Render second at which the queued sound ends; none when nothing is queued.
    std::optional<double> queuedEnd() const;

    // 0 silences the lane, 1 plays it as queued.
    void setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    // Mixer side: adds this lane's sound for output frames i = 0 … frames − 1, heard at render seconds
    // renderStart + i × step, into `out` (stereo, interleaved), and lets go of sound that has played.
    void mixInto(float* out, int frames, double renderStart, double step);

private:
    float frameSample(std::size_t chunk, long index, int channel) const;

    mutable std::mutex lock_;
    std::deque<Chunk> queue_;
    std::vector<Chunk> spent_;  // played sound, freed by the producer rather than by the mixer
    std::atomic<float> volume_{1.0f};
};

}  // namespace lumivane
