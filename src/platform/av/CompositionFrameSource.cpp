#include "platform/av/CompositionFrameSource.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "platform/av/AvError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane::av {

namespace {

// A segment that starts up to this long after the output time already shows in that frame, as the
// compositor's layers do.
constexpr double frameLead = 1e-4;

}  // namespace

CompositionFrameSource::CompositionFrameSource(std::shared_ptr<const Composition> composition,
                                               VideoComposition videoComposition, Options options)
    : composition_(composition ? std::move(composition) : std::make_shared<const Composition>()),
      videoComposition_(std::move(videoComposition)),
      options_(options) {}

CompositionFrameSource::~CompositionFrameSource() {
    // Queued work holds no pointer to this source beyond its life: the queue is drained here first,
    // and reads ahead, which use the readers, are waited for.
    queue_.reset();
    std::lock_guard guard(frameLock_);
    finishReads();
}

DispatchQueue& CompositionFrameSource::readQueue() {
    static auto queue = DispatchQueue::concurrent("lumivane.frame-read", 16);
    return *queue;
}

int CompositionFrameSource::renderWidth() const {
    return static_cast<int>(std::lround(videoComposition_.renderWidth));
}
int CompositionFrameSource::renderHeight() const {
    return static_cast<int>(std::lround(videoComposition_.renderHeight));
}

double CompositionFrameSource::frameTime(std::int64_t n) const {
    const MediaTime step = videoComposition_.frameDuration;
    return static_cast<double>(n) * static_cast<double>(step.value) / step.timescale;
}

std::int64_t CompositionFrameSource::frameCount() const {
    MediaTime end = composition_->duration();
    if (videoComposition_.instruction) end = std::max(end, videoComposition_.instruction->timeRange.end());
    const MediaTime step = videoComposition_.frameDuration;
    if (step.value <= 0) return 0;
    // ⌈end ÷ step⌉ exactly.
    const __int128 num = static_cast<__int128>(end.value) * step.timescale;
    const __int128 den = static_cast<__int128>(step.value) * end.timescale;
    return static_cast<std::int64_t>((num + den - 1) / den);
}

CompositionFrameSource::Reads CompositionFrameSource::startReads(double time) {
    Reads reads;
    reads.time = time;
    for (std::int32_t id : videoComposition_.instruction->requiredSourceTrackIDs) {
        const CompositionTrack* track = composition_->track(id);
        const CompositionSegment* segment = track ? track->segmentAt(time + frameLead) : nullptr;
        if (!segment) continue;
        auto& reader = readers_[id];
        if (!reader) {
            VideoOutput out;
            out.maxWidth = out.maxHeight = options_.sourceLimit;
            out.convertHDR = true;
            reader = std::make_unique<TrackFrameReader>(out);
        }
        // Inside the segment's source range, whatever the rounding of its ends.
        const double first = segment->source.start.seconds();
        const double last = std::max(first, segment->source.end().seconds() - 1e-6);
        const double at = std::clamp(segment->sourceTime(std::max(time, segment->target.start.seconds())), first, last);
        auto promise = std::make_shared<std::promise<std::optional<VideoFrame>>>();
        reads.pictures.emplace_back(id, promise->get_future());
        readQueue().async([promise, reader = reader.get(), media = segment->media, at] {
            auto picture = reader->frameAt(media, at);
            promise->set_value(picture ? std::optional<VideoFrame>(std::move(*picture)) : std::nullopt);
        });
    }
    return reads;
}

void CompositionFrameSource::finishReads() {
    if (!ahead_) return;
    for (auto& [id, picture] : ahead_->pictures) picture.wait();
    ahead_.reset();
}

Result<VideoFrame> CompositionFrameSource::frame(double time) {
    std::lock_guard guard(frameLock_);
    const VideoComposition& vc = videoComposition_;
    if (!vc.instruction || !vc.compositor)
        return makeError(ErrorKind::badInput, "The composition has nothing to draw its frames with.");

    // The pictures read ahead for this time, else read now (the readers are free only once reads
    // for another time have finished).
    Reads reads;
    if (ahead_ && std::abs(ahead_->time - time) < 1e-9) {
        reads = std::move(*ahead_);
        ahead_.reset();
    } else {
        finishReads();
        reads = startReads(time);
    }
    CompositionRequest request;
    request.compositionTime = time;
    request.instruction = vc.instruction.get();
    request.renderWidth = renderWidth();
    request.renderHeight = renderHeight();
    for (auto& [id, picture] : reads.pictures)
        if (auto got = picture.get()) request.sourceFrames.emplace_back(id, std::move(*got));

    // The next frame's pictures decode while this one is composed.
    const double next = time + videoComposition_.frameDuration.seconds();
    if (next < vc.instruction->timeRange.end().seconds()) ahead_ = startReads(next);
    return vc.compositor->compose(request);
}

void CompositionFrameSource::requestFrame(double time, std::function<void(Result<VideoFrame>)> completion) {
    std::int64_t generation;
    {
        std::lock_guard guard(generationLock_);
        generation = generation_;
        if (!queue_) queue_ = DispatchQueue::serial("lumivane.compositor");
    }
    queue_->async([this, time, generation, completion = std::move(completion)] {
        bool cancelled;
        {
            std::lock_guard guard(generationLock_);
            cancelled = generation != generation_;
        }
        Result<VideoFrame> result = cancelled ? Result<VideoFrame>(cancelledError()) : frame(time);
        if (completion) completion(std::move(result));
    });
}

void CompositionFrameSource::cancelAllPending() {
    std::lock_guard guard(generationLock_);
    ++generation_;
}

}  // namespace lumivane::av
