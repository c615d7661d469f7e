/*
 * Answers requests for the picture at a time by cutting the track into short fixed-length chunks,
 * decoding runs of them in passes and converting the chosen picture last. A request plans passes
 * while holding the instance lock, starts them after releasing it, then waits on the chunk's
 * future. The decoding threads fill the chunks and make those futures ready one by one. Chunks,
 * readers' wishes and the request clock are shared under that one lock; conversion and the
 * process-wide list of instances have locks of their own. Keyframe times must be read before
 * anything is planned.
 */
#include "platform/av/ReverseFrames.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/av/AvHandles.h"
#include "platform/av/PictureBuffers.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/VideoScaler.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace lumivane {

namespace {

// How often a request waiting for the exact picture asks whether it is cancelled.
constexpr auto cancelLook = std::chrono::milliseconds(20);
constexpr auto idleLimit = std::chrono::seconds(2);
constexpr double nudge = 0.000001;
// Pictures belong to the chunk whose span, moved this much earlier, holds their time.
constexpr double edge = 0.0001;
constexpr std::size_t keptConverted = 2;
constexpr std::int64_t mostChunksPerPass = 32;
// A limit not asked for in this many requests (of any limit) is no longer played: its chunks may make room.
constexpr std::int64_t stillPlayed = 16;

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}
// Weak pointers, so being listed keeps no instance alive. Touch the list only while holding
// registryLock().
std::vector<std::weak_ptr<ReverseFrames>>& registry() {
    static std::vector<std::weak_ptr<ReverseFrames>> sources;
    return sources;
}

// Counts the picture with rows packed to 1-byte alignment, so row padding is left out. An error
// from the library comes back as 0, which decodePass doesn't store as a measured size.
std::size_t bytesOf(const AVFrame& frame) {
    const int size = av_image_get_buffer_size(static_cast<AVPixelFormat>(frame.format), frame.width, frame.height, 1);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

}  // namespace

// One decoder's run over the chunks first...last of a limit.
struct ReverseFrames::Pass {
    std::int64_t first = 0, last = 0, limit = 0;
    double length = 0;
    // chunks and promises run in parallel: the entry for chunk k is at k - first in both.
    std::vector<std::shared_ptr<Chunk>> chunks;  // first...last
    std::vector<std::shared_ptr<std::promise<void>>> promises;
    std::atomic<bool> abandoned{false};  // nothing it decodes is wanted any more: stop
};

// A frame rate of 1 or less, or one that is not a number, becomes 30. pictureBytes() already runs
// while pictureMemory_ is being initialised, so the natural size, the pixel format and
// measuredPictureBytes_ must stay declared before it in the class. For 8-bit 1920 × 1080 that
// makes 536870912 / 3110400, so 172 pictures.
ReverseFrames::ReverseFrames(std::shared_ptr<const av::MediaFileInfo> asset_, av::TrackInfo track_, double width,
                             double height, PixelFormat format, double fps_,
                             std::optional<av::VideoOutput> readSettings_)
    : asset(std::move(asset_)),
      track(std::move(track_)),
      naturalWidth(width),
      naturalHeight(height),
      pixelFormat(format),
      fps(fps_ > 1 ? fps_ : 30),
      readSettings(std::move(readSettings_)),
      pictureMemory_(std::make_shared<av::PictureBuffers>(
          std::max<std::size_t>(4, defaultMemoryLimit / std::max<std::size_t>(pictureBytes(), 1)))),
      convertedPool_(keptConverted + 2) {}

// Defined here because the header only forward-declares VideoScaler, and destroying the unique_ptr
// to it needs the complete type.
ReverseFrames::~ReverseFrames() = default;

// At 30 fps, 16 frames would be 0.533 s and are cut to 0.5; at 60 fps they are 0.267 s and stay.
// Above 2000 pixels, 8 frames at 30 fps are cut from 0.267 to 0.25.
double ReverseFrames::chunkLength(std::int64_t limit, double fps) {
    if (limit <= 2000) return std::clamp(16 / fps, 0.15, 0.5);
    return std::clamp(8 / fps, 0.1, 0.25);
}

// For 8-bit 3840 × 2160, a tenth of the limit is about 53.7 million bytes and a picture 12441600,
// so 4 pictures fit. At 30 fps the chunk is then 4 / 30 = 0.133 s instead of 0.25.
double ReverseFrames::chunkLength(std::int64_t limit, double fps, std::size_t pictureBytes) {
    const double usual = chunkLength(limit, fps);
    const double perPicture = static_cast<double>(std::max<std::size_t>(pictureBytes, 1));
    const double fit = std::floor(static_cast<double>(defaultMemoryLimit) / 10 / perPicture);
    return std::min(usual, std::max(fit, 1.0) / fps);
}

double ReverseFrames::chunkLengthFor(std::int64_t limit) const {
    // From the natural size, never from a measured picture: a chunk's length must not change once chunks exist.
    return chunkLength(limit, fps, naturalPictureBytes());
}

DispatchQueue& ReverseFrames::decodeQueue() {
    std::call_once(queueMade_, [this] { decodeQueue_ = DispatchQueue::concurrent("lumivane.reverse", decoders); });
    return *decodeQueue_;
}

// 4:2:0 has one luma sample a pixel and two chroma planes of a quarter each, hence 1.5; 10-bit
// samples take two bytes.
std::size_t ReverseFrames::naturalPictureBytes() const {
    const double samples = std::max(naturalWidth, 1.0) * std::max(naturalHeight, 1.0) * 1.5;
    return static_cast<std::size_t>(samples * (pixelFormat == PixelFormat::yuv420p10 ? 2 : 1));
}

// Zero means that nothing has been measured yet. The answer can therefore change during playback,
// which is fine for memory estimates but not for chunk lengths.
std::size_t ReverseFrames::pictureBytes() const {
    if (const std::size_t measured = measuredPictureBytes_.load()) return measured;
    return naturalPictureBytes();
}

// With no known duration the end is infinite, so the comparisons against it never stop a run.
double ReverseFrames::trackEnd() const {
    return track.range.duration > 0 ? track.range.end() : std::numeric_limits<double>::infinity();
}

double ReverseFrames::chunkBytes(double length) const {
    return std::ceil(length * fps) * static_cast<double>(pictureBytes());
}

std::int64_t ReverseFrames::chunksAhead(double length) const {
    // What the memory holds, less the chunk asked for and the one before it.
    const double fits = std::floor(static_cast<double>(memoryLimit()) / std::max(chunkBytes(length), 1.0)) - 2;
    // For 1080p at 30 fps, a 0.5 s chunk is estimated at 15 pictures or 46656000 bytes. The
    // default limit holds 11 of them, which leaves 9 ahead. At least 1 is tried even when memory
    // holds fewer.
    return static_cast<std::int64_t>(std::clamp(fits, 1.0, static_cast<double>(mostChunksPerPass)));
}

// Must run before planLocked, which reads keyframes_ without a guard of its own; call_once makes
// that reading sound, since the list doesn't change afterwards. If the file can't be opened the
// list stays empty and isn't tried again.
void ReverseFrames::readKeyframes() {
    std::call_once(keyframesRead_, [this] {
        if (auto decoder = av::StreamDecoder::open(asset->path, track.streamIndex, av::TrackType::video, nullptr))
            keyframes_ = (*decoder)->keyframeTimes();
    });
}

// Needs keyframes_ in ascending order. When no keyframe qualifies the answer is minus infinity, so
// a downward run isn't cut short by one.
double ReverseFrames::keyframeAtOrBefore(double time) const {
    auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), time + edge);
    return after == keyframes_.begin() ? -std::numeric_limits<double>::infinity() : *(after - 1);
}

std::optional<av::VideoFrame> ReverseFrames::frame(std::int64_t limit, double t, const Waiting& waiting) {
    return lookup(limit, t, true, waiting);
}

std::optional<av::VideoFrame> ReverseFrames::forwardFrame(std::int64_t limit, double t, const Waiting& waiting) {
    return lookup(limit, t, false, waiting);
}

void ReverseFrames::setBeforePass(std::function<void()> hook) {
    std::lock_guard hold(beforePassLock_);
    beforePass_ = std::move(hook);
}

// Call without lock_ held: the decoding thread needs it to publish the chunk waited for. A live
// wait never reports stopped or cancelled, even when it runs out of time.
ReverseFrames::Waited ReverseFrames::await(const Chunk& c, const Waiting& waiting) {
    if (waiting.live) {
        (void)c.decoded.wait_for(liveWait());  // a chunk that takes longer is answered from what it has
        return Waited::usable;
    }
    if (!waiting.cancelled) {
        c.decoded.wait();
    } else {
        while (c.decoded.wait_for(cancelLook) != std::future_status::ready)
            if (waiting.cancelled()) return Waited::cancelled;
    }
    std::lock_guard hold(lock_);
    return c.stopped ? Waited::stopped : Waited::usable;
}

std::optional<av::VideoFrame> ReverseFrames::lookup(std::int64_t limit, double t, bool reverse, const Waiting& waiting) {
    const double length = chunkLengthFor(limit);
    const double shifted = reverse ? t - nudge : t + nudge;
    // Times before the start are answered from chunk 0.
    const auto index = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(shifted / length)));
    readKeyframes();
    // Asked again from the start when a chunk it waited for was stopped before it was whole (only a
    // request that waits for the exact picture does).
    for (;;) {
        if (waiting.cancelled && waiting.cancelled()) return std::nullopt;
        std::shared_ptr<Chunk> current = request(index, limit, length, reverse, waiting.live);
        Waited waited = await(*current, waiting);
        if (waited == Waited::cancelled) return std::nullopt;
        if (waited == Waited::stopped) continue;
        std::optional<Picture> found;
        {
            // After a live wait that ran out, frames may still be empty, because a chunk's
            // pictures are put in all together.
            std::lock_guard hold(lock_);
            const auto& frames = current->frames;
            // Pictures are in presentation order, so the first match from the back is the latest
            // one that qualifies.
            for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                if (reverse ? it->time < shifted : it->time <= shifted) {
                    found = *it;
                    break;
                }
            // Before the track's first picture, that first picture is shown rather than none.
            if (!found && index == 0 && !frames.empty()) found = frames.front();
        }
        // The time falls before the chunk's first picture, or the chunk has none, so the picture
        // on show then began in the chunk before.
        if (!found && index > 0) {
            auto previous = chunk(index - 1, limit, length);
            waited = await(*previous, waiting);
            if (waited == Waited::cancelled) return std::nullopt;
            if (waited == Waited::stopped) continue;
            std::lock_guard hold(lock_);
            if (!previous->frames.empty()) found = previous->frames.back();
            else if (!current->frames.empty()) found = current->frames.front();
        }
        if (!found) return std::nullopt;
        // Runs without lock_, so a slow conversion holds up no other request. found shares
        // ownership of the frame, so the chunk may be dropped meanwhile.
        return converted(*found, limit);
    }
}

std::shared_ptr<ReverseFrames::Chunk> ReverseFrames::request(std::int64_t index, std::int64_t limit, double length,
                                                             bool reverse, bool live) {
    std::shared_ptr<Chunk> current;
    std::vector<std::shared_ptr<Pass>> queued;
    {
        std::lock_guard hold(lock_);
        // Counts requests, not time. It orders chunks by last use and tells how long ago a reader
        // last asked.
        ++clock_;
        const Reader reader{limit, live};
        askedAt_[reader] = clock_;
        lastTouched_ = std::chrono::steady_clock::now();
        const std::int64_t step = reverse ? -1 : 1;
        const std::int64_t ahead = chunksAhead(length);
        const double end = trackEnd();
        // The chunk asked for, the one before it (a reverse request may fall back on it) and those ahead in
        // the direction of play are wanted; others may make room.
        std::vector<Key>& wanted = wanted_[reader];
        // Must be set before the calls below: abandoning and evicting both read wanted_ to decide
        // what to spare.
        wanted = {Key{index, limit}, Key{index - 1, limit}};
        for (std::int64_t k = index + step; std::abs(k - index) <= ahead && k >= 0 && double(k) * length < end; k += step)
            wanted.push_back(Key{k, limit});
        if (!chunks_.count(Key{index, limit})) abandonUnwantedLocked(limit);  // a jump: what was decoded ahead is moot
        // Without onlyIfRoom the chunk is made even when memory is over its limit, so the at()
        // that follows finds it.
        planLocked(index, limit, length, reverse, ahead, queued);
        current = chunks_.at(Key{index, limit});
        current->lastUsed = clock_;
        // Ahead, nearest first: runs of missing chunks, a pass each.
        for (std::size_t w = 2; w < wanted.size(); ++w) {
            const Key key = wanted[w];
            if (auto found = chunks_.find(key); found != chunks_.end()) {
                found->second->lastUsed = clock_;
                continue;
            }
            if (!planLocked(key.index, limit, length, reverse, ahead, queued, true)) break;  // no room yet
        }
    }
    // Only after lock_ is released: start() locks other idle instances in turn, and two instances
    // each holding their own lock could wait for each other.
    start(std::move(queued));
    return current;
}

// Leaves wanted_ as it was, so the chunk may soon be dropped from the map; the returned pointer
// keeps it for the caller.
std::shared_ptr<ReverseFrames::Chunk> ReverseFrames::chunk(std::int64_t index, std::int64_t limit, double length) {
    readKeyframes();
    std::shared_ptr<Chunk> made;
    std::vector<std::shared_ptr<Pass>> queued;
    {
        std::lock_guard hold(lock_);
        ++clock_;
        lastTouched_ = std::chrono::steady_clock::now();
        planLocked(index, limit, length, true, chunksAhead(length), queued);
        made = chunks_.at(Key{index, limit});
        made->lastUsed = clock_;
    }
    start(std::move(queued));
    return made;
}

bool ReverseFrames::planLocked(std::int64_t index, std::int64_t limit, double length, bool down, std::int64_t most,
                               std::vector<std::shared_ptr<Pass>>& queued, bool onlyIfRoom) {
    if (chunks_.count(Key{index, limit})) return true;
    // Past the track's end nothing more is decoded ahead (the chunk asked for itself is still made).
    const double end = trackEnd();
    // Going down, a run stops at the keyframe its top chunk is decoded from: the chunks below it come
    // from an earlier keyframe, in a pass of their own that can run beside this one for the same work.
    const double keyframe = keyframeAtOrBefore(static_cast<double>(index) * length);
    std::int64_t first = index, last = index;
    // The run counts index itself, so it has at most `most` chunks. Going down from chunk 10 of
    // 0.5 s with a keyframe at 4.0 s, it takes 9 and 8 (from 4.0 s) and stops before 7 (from 3.5
    // s).
    for (std::int64_t n = 1; n < most; ++n) {
        const std::int64_t next = down ? first - 1 : last + 1;
        if (next < 0 || static_cast<double>(next) * length >= end || chunks_.count(Key{next, limit})) break;
        if (down && static_cast<double>(next) * length < keyframe - edge) break;
        (down ? first : last) = next;
    }
    const std::size_t estimate =
        static_cast<std::size_t>(chunkBytes(length)) * static_cast<std::size_t>(last - first + 1);
    // A pass ahead waits for room rather than shrinking: short runs from a far keyframe cost the most.
    if (!evictLocked(estimate, limit, !onlyIfRoom) && onlyIfRoom) return false;

    auto pass = std::make_shared<Pass>();
    pass->first = first;
    pass->last = last;
    pass->limit = limit;
    pass->length = length;
    // The chunks enter the map before any decoding, so a second request for one of them waits on
    // the same future instead of decoding it again.
    for (std::int64_t k = first; k <= last; ++k) {
        auto promise = std::make_shared<std::promise<void>>();
        auto made = std::make_shared<Chunk>();
        made->decoded = promise->get_future().share();
        made->lastUsed = clock_;
        // An equal share of the estimate, counted by evictLocked until decodePass puts in the real
        // size.
        made->bytes = estimate / static_cast<std::size_t>(last - first + 1);
        chunks_[Key{k, limit}] = made;
        pass->chunks.push_back(made);
        pass->promises.push_back(std::move(promise));
    }
    ++decodes_;
    // Held weakly: the queued task owns the pass, so the entry expires once the pass is done.
    passes_.push_back(pass);
    queued.push_back(std::move(pass));
    return true;
}

// A wish counts while its reader asked within the last 16 ticks of clock_: one last asking at 40
// still counts at 56, not at 57. Both the live and the other reader of the limit are looked at.
bool ReverseFrames::wantedLocked(const Key& key) const {
    for (const bool live : {false, true}) {
        const Reader reader{key.limit, live};
        const auto found = wanted_.find(reader);
        if (found == wanted_.end() || std::find(found->second.begin(), found->second.end(), key) == found->second.end())
            continue;
        const auto asked = askedAt_.find(reader);
        if (asked != askedAt_.end() && clock_ - asked->second <= stillPlayed) return true;
    }
    return false;
}

void ReverseFrames::abandonUnwantedLocked(std::int64_t limit) {
    std::erase_if(passes_, [](const std::weak_ptr<Pass>& p) { return p.expired(); });
    for (const auto& weak : passes_) {
        const auto pass = weak.lock();
        if (!pass || pass->limit != limit) continue;
        bool wanted = false;
        for (std::int64_t k = pass->first; k <= pass->last && !wanted; ++k) wanted = wantedLocked(Key{k, limit});
        if (wanted) continue;
        // The decoding thread sees this before its next picture. Below, a chunk is erased only if
        // it is this pass's own, since the key may by now belong to a newer pass.
        pass->abandoned.store(true);
        // Its chunks leave at once (those not decoded yet come out empty); asked for again, they are
        // decoded again.
        for (std::int64_t k = pass->first; k <= pass->last; ++k)
            if (auto found = chunks_.find(Key{k, pass->limit});
                found != chunks_.end() && found->second == pass->chunks[static_cast<std::size_t>(k - pass->first)])
                chunks_.erase(found);
    }
}

// The sum includes estimates for chunks still decoding. When it returns false, what it dropped on
// the way stays dropped.
bool ReverseFrames::evictLocked(std::size_t incoming, std::int64_t limit, bool asked) {
    std::size_t held = incoming;
    for (const auto& [key, c] : chunks_) held += c->bytes;
    const std::size_t most = memoryLimit();
    while (held > most) {
        // The least recently used chunk that is decoded and not wanted by the last request (of its limit).
        auto victim = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            if ((!asked || it->first.limit == limit) && wantedLocked(it->first)) continue;
            // A zero wait only asks whether the chunk is ready. One still decoding is kept, since
            // its pass would go on filling it anyway.
            if (it->second->decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            if (victim == chunks_.end() || it->second->lastUsed < victim->second->lastUsed) victim = it;
        }
        if (victim == chunks_.end()) return false;  // everything left is wanted or still decoding
        // The min keeps the unsigned total from wrapping below zero.
        held -= std::min(held, victim->second->bytes);
        chunks_.erase(victim);
    }
    return true;
}

void ReverseFrames::start(std::vector<std::shared_ptr<Pass>> passes) {
    if (passes.empty()) return;
    dropIdleChunks(this);
    // Each task holds the instance, so it outlives its queued passes. This requires that a
    // shared_ptr owns the instance; otherwise shared_from_this() throws.
    auto self = shared_from_this();
    for (auto& pass : passes)
        decodeQueue().async([self, pass = std::move(pass)] { self->decodePass(*pass); });
}

// Decodes the pass from front to back and hands over each chunk as soon as a picture of a later
// one appears, so waiters needn't wait for the whole run. The loop at the end publishes whatever
// is left, with no pictures if the file couldn't be opened or sought.
void ReverseFrames::decodePass(const Pass& pass) {
    const double from = static_cast<double>(pass.first) * pass.length;
    const double to = static_cast<double>(pass.last + 1) * pass.length;
    std::int64_t next = pass.first;  // the chunk still being filled
    std::vector<Picture> pictures;
    std::size_t bytes = 0;
    auto publish = [&] {
        const auto at = static_cast<std::size_t>(next - pass.first);
        {
            std::lock_guard hold(lock_);
            // Pictures, size and stopped flag go in before the promise is set, so a woken waiter
            // finds them complete. Chunks published before the pass was abandoned keep stopped
            // false.
            pass.chunks[at]->frames = std::move(pictures);
            pass.chunks[at]->bytes = bytes;
            pass.chunks[at]->stopped = pass.abandoned.load();
        }
        pass.promises[at]->set_value();
        // A moved-from vector has no promised content, so it is cleared before the next chunk uses
        // it.
        pictures.clear();
        bytes = 0;
        ++next;
    };

    {
        std::function<void()> hook;
        {
            std::lock_guard hold(beforePassLock_);
            hook = beforePass_;
        }
        // Called on a copy, outside beforePassLock_, so a hook that blocks doesn't block
        // setBeforePass().
        if (hook) hook();
    }
    auto decoder =
        av::StreamDecoder::open(asset->path, track.streamIndex, av::TrackType::video, nullptr, 0, pictureMemory_);
    // A pass from the stream's start needs no seek, as a newly opened decoder already stands
    // there.
    if (decoder && (from <= (*decoder)->streamStart() + 1e-6 || (*decoder)->seek(from))) {
        for (;;) {
            av::FramePtr frame = av::makeFrame();
            double p = 0;
            if (!frame) break;
            if (pass.abandoned.load()) break;
            auto got = (*decoder)->nextFrame(*frame, p);
            // An error or the end of the stream ends the pass with the pictures it has. A picture
            // within 0.0001 s of the end belongs to the next chunk.
            if (!got || !*got || p >= to - edge) break;
            // Pictures between the keyframe and the run are decoded only because later ones build
            // on them.
            if (p < from - edge) continue;
            // With 0.5 s chunks, a picture at 4.49995 s counts as 4.50005 and goes to chunk 9, so
            // small rounding in timestamps doesn't put it in chunk 8. Chunks skipped on the way to
            // the owner are published empty.
            const auto owner = std::clamp(static_cast<std::int64_t>(std::floor((p + edge) / pass.length)), pass.first,
                                          pass.last);
            while (next < owner) publish();
            const std::size_t size = bytesOf(*frame);
            if (size > 0) measuredPictureBytes_.store(size);
            bytes += size;
            pictures.push_back({p, std::shared_ptr<AVFrame>(frame.release(), [](AVFrame* f) { av_frame_free(&f); })});
        }
    }
    while (next <= pass.last) publish();
}

// convertLock_ is held throughout, because all requests share one scaler and the short list of
// converted pictures.
std::optional<av::VideoFrame> ReverseFrames::converted(const Picture& picture, std::int64_t limit) {
    std::lock_guard hold(convertLock_);
    for (const Converted& c : convertedLately_)
        if (c.frame == picture.frame && c.limit == limit) return c.picture;
    if (!scaler_) {
        scaler_ = std::make_unique<av::VideoScaler>();
        scaler_->setConvertHDR(readSettings && readSettings->convertHDR);
    }
    // Frames larger than 1.02 × the limit are scaled down to it, each side an even number of pixels
    // (halves rounded away from zero); others keep their natural size.
    const AVFrame& frame = *picture.frame;
    const double longer = std::max(naturalWidth, naturalHeight);
    // With a limit of 1900, a 1920-wide picture stays as it is, since 1.02 × 1900 is 1938. With a
    // limit of 1000, 1920 × 1080 becomes 1000 × 562: half of 562.5 rounds to 281, then doubles.
    const double scale = longer > 1.02 * static_cast<double>(limit) ? static_cast<double>(limit) / longer : 1.0;
    av::PixelSize size = av::VideoScaler::naturalSize(frame);
    if (scale < 1)
        size = {std::max(2, static_cast<int>(2 * std::round(naturalWidth * scale / 2))),
                std::max(2, static_cast<int>(2 * std::round(naturalHeight * scale / 2)))};
    av::VideoFrame out = convertedPool_.frame(size.width, size.height, picture.time);
    if (!scaler_->convert(frame, size.width, size.height, out.pixels->data(), out.bytesPerLine)) return std::nullopt;
    out.opaque = !av::VideoScaler::hasAlpha(frame);
    // The oldest is at the front and goes first. A failed conversion returned earlier, so it is
    // never kept.
    if (convertedLately_.size() >= keptConverted) convertedLately_.erase(convertedLately_.begin());
    convertedLately_.push_back({picture.frame, limit, out});
    return out;
}

// liveSources() hands back owning pointers and releases the registry lock, so no instance lock is
// taken under it and no instance disappears during the loop.
void ReverseFrames::dropIdleChunks(const ReverseFrames* except) {
    for (const auto& source : liveSources())
        if (source.get() != except) source->dropChunksIfIdle();
}

void ReverseFrames::dropChunksIfIdle() {
    {
        std::lock_guard hold(lock_);
        if (std::chrono::steady_clock::now() - lastTouched_ <= idleLimit) return;
        // Passes and waiting requests hold their own pointers to their chunks, so clearing the map
        // under them only means that those chunks are decoded again if asked for later.
        chunks_.clear();
    }
    pictureMemory_->dropKept();
}

std::vector<ReverseFrames::Key> ReverseFrames::chunkKeys() {
    std::lock_guard hold(lock_);
    std::vector<Key> keys;
    for (const auto& [k, c] : chunks_) keys.push_back(k);
    return keys;
}

// Chunks still decoding count with their estimate, so the sum can shift once they are done.
std::size_t ReverseFrames::bytesHeld() {
    std::lock_guard hold(lock_);
    std::size_t held = 0;
    for (const auto& [k, c] : chunks_) held += c->bytes;
    return held;
}

void ReverseFrames::ageLastTouched(std::chrono::steady_clock::duration by) {
    std::lock_guard hold(lock_);
    lastTouched_ -= by;
}

// The constructor can't do this, as no shared_ptr to the instance exists yet; whoever creates one
// must register it for dropIdleChunks() to reach it. Entries of instances already gone are cleared
// out here.
void ReverseFrames::registerSource(const std::shared_ptr<ReverseFrames>& source) {
    std::lock_guard guard(registryLock());
    auto& sources = registry();
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const auto& w) { return w.expired(); }),
                  sources.end());
    sources.push_back(source);
}

std::vector<std::shared_ptr<ReverseFrames>> ReverseFrames::liveSources() {
    std::lock_guard guard(registryLock());
    std::vector<std::shared_ptr<ReverseFrames>> live;
    for (const auto& weak : registry())
        if (auto s = weak.lock()) live.push_back(std::move(s));
    return live;
}

}  // namespace lumivane
