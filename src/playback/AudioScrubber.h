#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "render/TimelineBuildCache.h"

namespace lumivane {

class AudioLane;
class DispatchQueue;
class MediaStore;
class RenderSynchronizer;
struct BuiltTimeline;
struct Project;

// Makes the timeline audible while the person skims or drags the playhead without playing. The
// whole timeline's mix is kept in memory as 16-bit stereo at 32 kHz; each scrub request plays an
// 80 ms snippet from the requested time on a lane of the sound output, with a 3 ms fade in and a 5 ms
// fade out so that snippets do not click. The lane keeps the 32 kHz rate; the output's mixer
// resamples it.
//
// The cache is rendered off the main thread, once per sound-relevant edit: a fingerprint of the
// project's audio tracks, audio clips and the media store's sound records (down to which opened
// media each asset has) says when. A render whose
// result no longer matches the fingerprint when it arrives is dropped, and emptying the cache (an
// empty, silent or too long timeline) cancels the render in flight.
//
// Thread contract: main thread only (a render's result reaches it through the main event loop). The
// cache renders on its own serial queue; the output's mixer reads only what the lane holds.
class AudioScrubber {
public:
    static constexpr int sampleRate = 32000;
    static constexpr int channelCount = 2;
    static constexpr int snippetFrames = 2560;  // 80 ms
    static constexpr int fadeInFrames = 96;     // 3 ms
    static constexpr int fadeOutFrames = 160;   // 5 ms
    // Timelines this long or longer get no cache.
    static constexpr double longestTimeline = 2700;

    // What became of the renders started, for checks.
    struct RenderCounts {
        int started = 0;
        int stored = 0;     // became the cache
        int dropped = 0;    // finished, but the timeline had changed by the time it arrived
        int cancelled = 0;  // stopped before it finished
        int failed = 0;     // the mix couldn't be read; the previous cache stays
    };

    // hostTime: monotonic seconds (none: the steady clock). device: the sound output (none: the one
    // that goes with the clock, AudioDevice::forClock). renderQueue: where the cache renders (none: a
    // serial queue of its own, "lumivane.scrub-sound"). Nothing sounds before start().
    explicit AudioScrubber(std::function<double()> hostTime = {}, std::shared_ptr<AudioDevice> device = {},
                           std::shared_ptr<DispatchQueue> renderQueue = {});
    ~AudioScrubber();
    AudioScrubber(const AudioScrubber&) = delete;
    AudioScrubber& operator=(const AudioScrubber&) = delete;

    // Starts the scrub sound's clock on the output when it is not running.
    void start();
    // Cuts off the snippet still sounding and stops the scrub sound's clock.
    void silence();
    bool running() const { return running_; }

    // Renders the cache again when the fingerprint of the project's sound changed: in the background
    // for a timeline with sound shorter than longestTimeline (the old cache stays audible meanwhile);
    // otherwise the cache is emptied at once, the snippet sounding stops and a render in flight is
    // cancelled.
    void rebuild(const Project& project, MediaStore& media);
    // Plays one snippet from timeline second `time` (a negative time plays from 0), replacing a
    // snippet still sounding. No effect before start().
    void scrub(double time);

    // The snippet scrub(time) plays: snippetFrames stereo frames, interleaved, faded in and out;
    // silent where the cache has no sound.
    std::vector<float> snippet(double time) const;
    // The largest absolute sample of the cache over [time, time + length), 0 … 1; 0 for an empty or
    // out-of-range span.
    float peak(double time, double length) const;
    // Whether a rendered cache is held.
    bool ready() const { return ready_; }
    // The fingerprint the cache was (or is being) made from; none before the first rebuild.
    const std::optional<std::uint64_t>& fingerprint() const { return fingerprint_; }
    // The timeline time of the last snippet asked for.
    const std::optional<double>& lastSnippet() const { return lastSnippet_; }
    const RenderCounts& renders() const { return counts_; }

    // The hash of what the scrub mix is made from: the audio tracks' settings, the audio clips, and
    // for every asset that isn't a picture whether the media store has it open, which runtime it has
    // open (replacing an asset's media opens a new one under the same id) and whether that holds its
    // reversed sound, and whether the timeline's length allows a cache. Equal only within one run.
    static std::uint64_t fingerprintOf(const Project& project, const MediaStore& media);

    // What one cache render gives back (defined with the render).
    struct Rendered;

private:
    void startRender(const BuiltTimeline& built, std::uint64_t fingerprint);
    void arrived(std::uint64_t fingerprint, const std::stop_source& job, Rendered rendered);
    void empty();

    const std::shared_ptr<AudioDevice> device_;
    const std::shared_ptr<RenderSynchronizer> synchronizer_;
    const std::shared_ptr<AudioLane> lane_;
    std::shared_ptr<DispatchQueue> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // renders hold it weakly

    std::vector<std::int16_t> samples_;  // interleaved stereo at sampleRate
    std::optional<std::uint64_t> fingerprint_;
    TimelineBuildCache build_;  // the last sound build's tracks, taken over where an edit left them
    std::optional<std::stop_source> renderTask_;
    bool ready_ = false;
    bool running_ = false;
    std::optional<double> lastSnippet_;
    RenderCounts counts_;
};

}  // namespace lumivane
