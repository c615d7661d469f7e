/*
 * Plays a short snippet of the project's mixed sound at a given time. rebuild() takes a
 * fingerprint of the project's sound and, when it has changed, has renderMix() render the whole
 * mix on queue_; arrived() then stores the result in samples_ on the main thread. scrub() cuts a
 * faded snippet from that cache and puts it on lane_, and peak() measures the same samples. The
 * cache has no lock, so the members that use it belong on the main thread. Nothing is heard before
 * start().
 */
#include "playback/AudioScrubber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "media/MediaStore.h"
#include "model/Hashing.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "platform/audio/AudioLane.h"
#include "platform/audio/RenderSynchronizer.h"
#include "platform/av/AudioResampler.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "playback/CompositionAudioReader.h"
#include "render/BuiltTimeline.h"
#include "render/TimelineSignature.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace lumivane {

// What a cache render gives back: the samples, or why there are none.
struct AudioScrubber::Rendered {
    std::vector<std::int16_t> samples;
    // At most one flag is set, and samples is empty whenever one is.
    bool cancelled = false;
    bool failed = false;
};

namespace {

constexpr std::size_t readFrames = CompositionAudioReader::sampleRate / 10;  // a tenth of a second

// The composition's mix as 16-bit stereo at the scrub rate: read at the reader's rate, converted by
// the resampler and rounded. Stops (with `cancelled` set) as soon as a stop is requested. Any thread.
AudioScrubber::Rendered renderMix(const av::Composition& composition, const av::AudioMix* mix, double duration,
                                  std::stop_token stop) {
    using Rendered = AudioScrubber::Rendered;
    Rendered rendered;
    if (stop.stop_requested()) {
        rendered.cancelled = true;
        return rendered;
    }
    CompositionAudioReader reader(composition, mix);
    if (!reader.hasAudioTracks()) {
        rendered.failed = true;
        return rendered;
    }
    // Passes a stop on to the reader at once, from whichever thread asks for it. Declared after
    // reader, so it is destroyed first and a late stop can't reach a reader that is gone.
    std::stop_callback cancelReading(stop, [&reader] { reader.cancel(); });

    av::AudioResampler resampler(AudioScrubber::sampleRate, AudioScrubber::channelCount);
    av::FramePtr frame = av::makeFrame();
    if (!frame) {
        rendered.failed = true;
        return rendered;
    }
    std::vector<float> block(readFrames * CompositionAudioReader::channelCount);
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = CompositionAudioReader::sampleRate;
    av_channel_layout_default(&frame->ch_layout, CompositionAudioReader::channelCount);
    // The frame points into block and doesn't own it: each read refills the same memory.
    frame->data[0] = reinterpret_cast<std::uint8_t*>(block.data());
    frame->extended_data = frame->data;

    rendered.samples.reserve(static_cast<std::size_t>(std::max(duration, 0.0) * AudioScrubber::sampleRate) *
                                 AudioScrubber::channelCount +
                             4096);
    std::vector<float> converted;
    const auto append = [&rendered, &converted] {
        // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 gives 32768, which 16 bits can't
        // hold, so it is clamped to 32767.
        for (const float value : converted)
            rendered.samples.push_back(
                static_cast<std::int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L)));
        converted.clear();
    };
    for (;;) {
        auto got = reader.read(block.data(), readFrames);
        // Asked before looking at got, so a read that ended because of the stop counts as
        // cancelled and not as failed.
        if (stop.stop_requested()) {
            rendered.samples = {};
            rendered.cancelled = true;
            return rendered;
        }
        if (!got) {
            rendered.samples = {};
            rendered.failed = true;
            return rendered;
        }
        const bool end = *got == 0;
        frame->nb_samples = static_cast<int>(*got);
        frame->linesize[0] = static_cast<int>(*got * sizeof(float) * CompositionAudioReader::channelCount);
        // At the end the resampler gets null rather than an empty frame, and whatever it still
        // gives out is appended before returning.
        if (!resampler.convert(end ? nullptr : frame.get(), converted)) {
            rendered.samples = {};
            rendered.failed = true;
            return rendered;
        }
        append();
        if (end) return rendered;
    }
}

}  // namespace

// A given device wins, and hostTime then goes unused. synchronizer_ is made from device_, so
// device_ must be declared before it in the class.
AudioScrubber::AudioScrubber(std::function<double()> hostTime, std::shared_ptr<AudioDevice> device,
                             std::shared_ptr<DispatchQueue> renderQueue)
    : device_(device ? std::move(device)
                     : AudioDevice::forClock(hostTime ? HostClock(std::move(hostTime)) : HostClock())),
      synchronizer_(device_->makeSynchronizer()),
      lane_(std::make_shared<AudioLane>()),
      queue_(renderQueue ? std::move(renderQueue) : DispatchQueue::serial("lumivane.scrub-sound")) {
    synchronizer_->addLane(lane_);
}

// The flag is cleared first, so a result already on its way is ignored. It is a plain bool read on
// the main thread, so the scrubber must be destroyed there.
AudioScrubber::~AudioScrubber() {
    *alive_ = false;
    if (renderTask_) renderTask_->request_stop();
    lane_->flush();
    synchronizer_->setRate(0);
    queue_.reset();  // lets a render stop; its result finds the scrubber gone
}

void AudioScrubber::start() {
    if (running_) return;
    synchronizer_->setRate(1);
    running_ = true;
}

void AudioScrubber::silence() {
    lane_->flush();
    synchronizer_->setRate(0);
    running_ = false;
}

// Takes in audio tracks, audio clips and the state of media other than images. Changing a picture
// clip therefore causes no new render, unless it alters the answer of the length test at the end.
std::uint64_t AudioScrubber::fingerprintOf(const Project& project, const MediaStore& media) {
    TimelineSignature hash;
    hash.add(static_cast<std::int64_t>(project.audioTracks.size()));
    for (const Track& track : project.audioTracks) {
        hash.add(track.id);
        hash.add(static_cast<std::int64_t>(track.kind));
        hash.addFlag(track.hidden);
        hash.addFlag(track.muted);
        hash.add(track.gainDB);
        hash.addFlag(track.solo);
        hash.addFlag(track.locked);
        // The flag goes in before the value, to keep a track without ducking apart from one that
        // has it.
        hash.addFlag(track.duckUnder.has_value());
        if (track.duckUnder) hash.add(*track.duckUnder);
        hash.add(track.duckDB);
    }
    for (const Clip& clip : project.clips)
        if (clip.kind == ClipKind::audio) hash.add(static_cast<std::int64_t>(hashValue(clip)));
    for (const MediaAsset& asset : project.assets) {
        if (asset.kind == MediaKind::image) continue;
        hash.add(asset.id);
        const auto runtime = media.runtimes.find(asset.id);
        const bool open = runtime != media.runtimes.end() && runtime->second;
        hash.addFlag(open);
        if (open) hash.addIdentity(runtime->second.get());  // replaced media: a new runtime under the same id
        hash.addFlag(open && runtime->second->reversedAudio.has_value());
    }
    // Whether the timeline may be cached at all: its length can come from a picture clip alone.
    const double length = duration(project);
    hash.addFlag(length > 0 && length < longestTimeline);
    return hash.value();
}

void AudioScrubber::rebuild(const Project& project, MediaStore& media) {
    const std::uint64_t fingerprint = fingerprintOf(project, media);
    if (fingerprint_ == fingerprint) return;
    // Kept before the build is tried, so a timeline that can't be built or has no sound isn't
    // tried again on each call, but once something in the fingerprint changes.
    fingerprint_ = fingerprint;
    const double length = duration(project);
    if (length > 0 && length < longestTimeline) {
        BuiltTimeline::Parameters sound;
        sound.video = false;
        sound.audio = true;
        sound.renderWidth = 16;
        sound.renderHeight = 16;
        if (const auto built = BuiltTimeline::build(project, media, sound, &build_); built && built->hasAudio) {
            startRender(*built, fingerprint);
            return;
        }
    }
    empty();
}

void AudioScrubber::startRender(const BuiltTimeline& built, std::uint64_t fingerprint) {
    // The old render is told to stop, but samples_ and ready_ stay, so scrubbing goes on with the
    // previous sound until the new one arrives.
    if (renderTask_) renderTask_->request_stop();
    std::stop_source job;
    renderTask_ = job;
    ++counts_.started;
    // Copies what the job needs, since built is a local of rebuild(). The copy of job shares its
    // stop state with renderTask_, so a stop asked for there reaches the render.
    queue_->async([composition = built.composition, mix = built.audioMix, duration = built.duration, job, fingerprint,
                   alive = std::weak_ptr<bool>(alive_), this] {
        Rendered rendered = renderMix(*composition, mix.get(), duration, job.get_token());
        // The scrubber may be destroyed while the render runs, so its members are touched on the
        // main thread, after the flag has been checked, and not on the queue.
        runOnMain([alive, this, fingerprint, job, rendered = std::move(rendered)]() mutable {
            const auto scrubber = alive.lock();
            if (scrubber && *scrubber) arrived(fingerprint, job, std::move(rendered));
        });
    });
}

void AudioScrubber::arrived(std::uint64_t fingerprint, const std::stop_source& job, Rendered rendered) {
    if (rendered.cancelled) {
        ++counts_.cancelled;
        return;
    }
    if (rendered.failed) {
        ++counts_.failed;
        return;
    }
    // The timeline moved on while this render ran (its stop came too late to end it).
    if (fingerprint_ != fingerprint || job.stop_requested()) {
        // The fingerprint alone wouldn't do: after a change from A to B and back to A, the first
        // render for A matches again, though it was stopped and a newer one has been started.
        ++counts_.dropped;
        return;
    }
    samples_ = std::move(rendered.samples);
    ready_ = true;
    renderTask_.reset();
    ++counts_.stored;
}

// Leaves the synchronizer's rate alone, so a running scrubber goes on and plays silence.
void AudioScrubber::empty() {
    if (renderTask_) renderTask_->request_stop();
    renderTask_.reset();
    samples_ = {};
    lane_->flush();
    ready_ = false;
}

std::vector<float> AudioScrubber::snippet(double time) const {
    // Full length and zeroed from the start, so an empty cache or a time past its end gives
    // silence, and scrub() can rely on snippetFrames frames.
    std::vector<float> out(static_cast<std::size_t>(snippetFrames) * channelCount, 0.0f);
    const double first = std::floor(std::max(time, 0.0) * sampleRate);
    const std::size_t cached = samples_.size() / channelCount;
    if (first >= static_cast<double>(cached)) return out;
    const auto start = static_cast<std::size_t>(first);
    const std::size_t frames = std::min<std::size_t>(snippetFrames, cached - start);
    for (std::size_t k = 0; k < frames; ++k) {
        // The ramps soften the edges, where a sudden jump would click: the first frame has gain 0,
        // and a frame that lies in both ramps gets their product.
        float gain = k < static_cast<std::size_t>(fadeInFrames) ? static_cast<float>(k) / fadeInFrames : 1.0f;
        const std::size_t remaining = snippetFrames - k;
        if (remaining < static_cast<std::size_t>(fadeOutFrames)) gain *= static_cast<float>(remaining) / fadeOutFrames;
        const std::size_t at = (start + k) * channelCount;
        out[k * 2] = samples_[at] / 32768.0f * gain;
        out[k * 2 + 1] = samples_[at + 1] / 32768.0f * gain;
    }
    return out;
}

void AudioScrubber::scrub(double time) {
    lastSnippet_ = time;
    if (!running_) return;
    AudioLane::Chunk chunk;
    chunk.rate = sampleRate;
    chunk.frames = snippetFrames;
    chunk.samples = snippet(time);
    // The first instant the output hasn't rendered yet.
    chunk.start = synchronizer_->renderTime(synchronizer_->clock().now() + device_->outputLatency());
    // Drops what is left of the last snippet, so quick scrubbing doesn't line up snippets one
    // behind another.
    lane_->flush();
    lane_->enqueue(std::move(chunk));
}

float AudioScrubber::peak(double time, double length) const {
    // Written as negations so that NaN is turned away as well.
    if (!(time >= 0) || !(length > 0)) return 0;
    const double first = 2 * std::floor(time * sampleRate);
    if (first >= static_cast<double>(samples_.size())) return 0;
    const auto begin = static_cast<std::size_t>(first);
    const std::size_t end =
        std::min(begin + 2 * static_cast<std::size_t>(std::floor(length * sampleRate)), samples_.size());
    int largest = 0;
    // Widened to int before abs(), as -32768 has no positive 16-bit counterpart, then capped: a
    // full-scale sample of either sign gives 32767 / 32768, just under 1.
    for (std::size_t i = begin; i < end; ++i) largest = std::max(largest, std::min(std::abs(int(samples_[i])), 32767));
    return static_cast<float>(largest) / 32768.0f;
}

}  // namespace lumivane
