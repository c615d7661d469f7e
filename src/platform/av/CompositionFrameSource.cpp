#include "platform/av/CompositionFrameSource.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "platform/av/AvError.h"
#include "platform/av/DecodedPlanes.h"
#include "platform/av/PictureBudget.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane::av {

namespace {

// A segment that starts up to this long after the output time already shows in that frame, as the
// compositor's layers do.
constexpr double frameLead = 1e-4;

// Output times whose pictures are kept: a standing player's frame and the one after it.
constexpr std::size_t keptTimes = 2;

bool sameTime(double a, double b) { return std::abs(a - b) < 1e-9; }

std::size_t bytesOf(const std::vector<std::pair<std::int32_t, VideoFrame>>& pictures) {
    std::size_t bytes = 0;
    for (const auto& [id, picture] : pictures)
        if (picture.pixels) bytes += picture.pixels->size();
        else if (picture.planes) bytes += picture.planes->bytes();
    return bytes;
}

}  // namespace

CompositionFrameSource::CompositionFrameSource(std::shared_ptr<const Composition> composition,
                                               VideoComposition videoComposition, Options options)
    : CompositionFrameSource(std::move(composition), std::move(videoComposition), options, std::make_shared<Reading>()) {}

CompositionFrameSource::CompositionFrameSource(std::shared_ptr<const Composition> composition,
                                               VideoComposition videoComposition, Options options,
                                               std::shared_ptr<Reading> reading)
    : composition_(composition ? std::move(composition) : std::make_shared<const Composition>()),
      videoComposition_(std::move(videoComposition)),
      options_(options),
      reading_(std::move(reading)) {}

std::unique_ptr<CompositionFrameSource> CompositionFrameSource::withVideoComposition(VideoComposition videoComposition) const {
    return std::unique_ptr<CompositionFrameSource>(
        new CompositionFrameSource(composition_, std::move(videoComposition), options_, reading_));
}

CompositionFrameSource::~CompositionFrameSource() {
    // Queued work holds no pointer to this source beyond its life: the queue is drained here first.
    // The readers go with the last source sharing them (Reading waits for its reads ahead).
    queue_.reset();
}

CompositionFrameSource::Reading::~Reading() { finishReads(); }

void CompositionFrameSource::Reading::finishReads() {
    if (!ahead) return;
    for (auto& [id, picture] : ahead->pictures) picture.wait();
    ahead.reset();
}

const CompositionFrameSource::Read* CompositionFrameSource::Reading::recall(double time,
                                                                           const std::vector<std::int32_t>& tracks) const {
    for (const Read& read : kept)
        if (sameTime(read.time, time) && read.tracks == tracks) return &read;
    return nullptr;
}

void CompositionFrameSource::Reading::keep(Read read) {
    std::erase_if(kept, [&](const Read& k) { return sameTime(k.time, read.time); });
    kept.push_back(std::move(read));
    // The newest stays; older ones only while all of them fit a picture budget.
    std::size_t bytes = 0;
    for (const Read& k : kept) bytes += bytesOf(k.pictures);
    while (kept.size() > 1 && (kept.size() > keptTimes || bytes > pictureBudgetBytes)) {
        bytes -= bytesOf(kept.front().pictures);
        kept.pop_front();
    }
}

void CompositionFrameSource::takeReadersFrom(const CompositionFrameSource& previous) {
    if (previous.reading_ == reading_ || !(previous.options_ == options_)) return;
    std::lock_guard guard(reading_->lock);
    reading_->previous = previous.reading_;
}

void CompositionFrameSource::Reading::takeOverPrevious() {
    if (!previous) return;
    const std::shared_ptr<Reading> from = std::move(previous);
    previous.reset();
    std::lock_guard guard(from->lock);
    from->takeOverPrevious();  // one that never read a frame still has its own predecessor's readers there
    from->finishReads();
    for (auto it = from->readers.begin(); it != from->readers.end();) {
        auto& reader = it->second;
        const auto mine = readers.find(it->first);
        if (reader && (mine == readers.end() || !mine->second) && !reader->fileChanged()) {
            readers[it->first] = std::move(reader);
            it = from->readers.erase(it);
        } else {
            ++it;
        }
    }
}

int CompositionFrameSource::readerSeeks() const {
    std::lock_guard guard(reading_->lock);
    int count = 0;
    for (const auto& [id, reader] : reading_->readers) count += reader->opens() + reader->seeks();
    return count;
}

int CompositionFrameSource::readerThreads() const {
    std::lock_guard guard(reading_->lock);
    if (reading_->ahead)
        for (const auto& [id, picture] : reading_->ahead->pictures) picture.wait();
    int most = 0;
    for (const auto& [id, reader] : reading_->readers) most = std::max(most, reader->decoderThreads());
    return most;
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
    reads.tracks = videoComposition_.instruction->requiredSourceTrackIDs;
    for (std::int32_t id : reads.tracks) {
        const CompositionTrack* track = composition_->track(id);
        const CompositionSegment* segment = track ? track->segmentAt(time + frameLead) : nullptr;
        if (!segment) continue;
        auto& reader = reading_->readers[id];
        if (!reader) {
            VideoOutput out;
            out.maxWidth = out.maxHeight = options_.sourceLimit;
            out.convertHDR = true;
            out.convertInBands = options_.convertInBands;
            out.fastScaling = options_.live;
            // A source for stills converts its pictures while its readers confirm them (TrackFrameReader.h).
            reader = std::make_unique<TrackFrameReader>(out, options_.decoderThreads, options_.planesPast, !options_.readAhead);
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

Result<VideoFrame> CompositionFrameSource::frame(double time) { return compose(time, {}); }

Result<VideoFrame> CompositionFrameSource::frame(double time, std::function<bool()> abandoned) {
    return compose(time, std::move(abandoned));
}

Result<VideoFrame> CompositionFrameSource::compose(double time, std::function<bool()> abandoned) {
    std::lock_guard one(frameLock_);
    const VideoComposition& vc = videoComposition_;
    if (!vc.instruction || !vc.compositor)
        return makeError(ErrorKind::badInput, "The composition has nothing to draw its frames with.");
    CompositionRequest request;
    request.compositionTime = time;
    request.instruction = vc.instruction.get();
    request.renderWidth = renderWidth();
    request.renderHeight = renderHeight();
    // The compositor's own preparations go on while the pictures are read.
    request.sourceFrames = pictures(time, [&] { vc.compositor->prepareFor(*vc.instruction, time); });
    request.abandoned = std::move(abandoned);
    request.live = options_.live;
    // Composed outside the readers' lock: a source made for a new look doesn't wait for this one.
    return vc.compositor->compose(request);
}

std::vector<std::pair<std::int32_t, VideoFrame>> CompositionFrameSource::pictures(double time,
                                                                                   const std::function<void()>& meanwhile) {
    Reading& r = *reading_;
    std::lock_guard guard(r.lock);
    r.takeOverPrevious();
    const VideoComposition& vc = videoComposition_;
    const std::vector<std::int32_t>& tracks = vc.instruction->requiredSourceTrackIDs;
    std::vector<std::pair<std::int32_t, VideoFrame>> result;
    if (const Read* again = r.recall(time, tracks)) {
        // Read a moment ago (the same frame under a new look): the readers stay where they are.
        result = again->pictures;
    } else {
        // The pictures read ahead for this time, else read now (the readers are free only once reads
        // for another time have finished).
        Reads reads;
        if (r.ahead && sameTime(r.ahead->time, time) && r.ahead->tracks == tracks) {
            reads = std::move(*r.ahead);
            r.ahead.reset();
        } else {
            r.finishReads();
            reads = startReads(time);
        }
        if (meanwhile) meanwhile();
        Read read{time, tracks, {}};
        for (auto& [id, picture] : reads.pictures)
            if (auto got = picture.get()) read.pictures.emplace_back(id, std::move(*got));
        result = read.pictures;
        if (options_.keepPictures) r.keep(std::move(read));
    }

    // The next frame's pictures decode while this one is composed.
    const double next = time + videoComposition_.frameDuration.seconds();
    const bool nextReady = r.recall(next, tracks) || (r.ahead && sameTime(r.ahead->time, next) && r.ahead->tracks == tracks);
    if (options_.readAhead && next < vc.instruction->timeRange.end().seconds() && !nextReady) {
        r.finishReads();
        r.ahead = startReads(next);
    }
    return result;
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
        // A request cancelled while being composed stops early where the compositor can.
        auto abandoned = [this, generation] {
            std::lock_guard guard(generationLock_);
            return generation != generation_;
        };
        Result<VideoFrame> result = cancelled ? Result<VideoFrame>(cancelledError()) : compose(time, abandoned);
        if (completion) completion(std::move(result));
    });
}

void CompositionFrameSource::cancelAllPending() {
    std::lock_guard guard(generationLock_);
    ++generation_;
}

}  // namespace lumivane::av
