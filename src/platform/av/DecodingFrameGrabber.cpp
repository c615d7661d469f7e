#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"
#include "platform/av/FrameGrabber.h"
#include "platform/av/FreedMemory.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/av/PictureBudget.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/VideoScaler.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane::av {

namespace {

// Timestamps are exact rationals; requested times come through doubles.
constexpr double sameTime = 1e-6;
// Without an index to ask, a request at most this far past the last picture decodes forward.
constexpr double forwardReach = 2.0;

// Pictures up to this many pixels are decoded by one thread: more would only cost their start and memory.
constexpr std::int64_t smallPicture = 640 * 480;
// Larger pictures get at most this many decoder threads (a grabber decodes a few pictures at a time, and
// several grabbers decode side by side).
constexpr int mostDecoderThreads = 4;

int decoderThreadsFor(const TrackInfo& track) {
    const auto width = static_cast<int>(track.naturalWidth), height = static_cast<int>(track.naturalHeight);
    if (static_cast<std::int64_t>(width) * height <= smallPicture) return 1;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Each thread holds a picture of its own besides those the decoder keeps for reference.
    const int affordable = picturesWithinBudget(yuv420Bytes(width, height), mostDecoderThreads + 2) - 2;
    return std::clamp(std::min(affordable, cores), 1, mostDecoderThreads);
}

std::atomic<int> openDecoders{0};

// The workers of every grabber in the process, taking turns: a grabber has no thread of its own.
std::shared_ptr<DispatchQueue> grabbingPool() {
    static const auto* const pool = new std::shared_ptr<DispatchQueue>(DispatchQueue::concurrent(
        "lumivane.grab", static_cast<int>(std::max(4u, std::thread::hardware_concurrency()))));
    return *pool;
}

// A decoded picture and its time.
struct Picture {
    FramePtr frame = makeFrame();
    double time = 0;
    bool present = false;
};

// Everything the work needs. Shared by the grabber and its queued work, so it lives until the last piece
// of work is done. The decoder and the pictures are touched only by the grabber's queue, one piece of work at
// a time.
class Worker {
public:
    Worker(std::string path, TrackInfo track, FrameGrabberSettings settings)
        : path_(std::move(path)), track_(std::move(track)), settings_(std::move(settings)) {
        scaler_.setConvertHDR(settings_.convertHDR);
        // A grabber converts a picture now and then, mostly into a smaller one: bands on threads of the
        // scaler's own would save little and keep those threads waiting while its decoder stays open.
        scaler_.setBanded(false);
    }
    ~Worker() {
        if (decoder_) openDecoders.fetch_sub(1);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    std::atomic<bool> stopped{false};           // the grabber is gone
    std::atomic<std::uint64_t> generation{0};  // moved on by cancelAll()
    std::atomic<int> waiting{0};               // requests queued and not yet served
    std::atomic<std::uint64_t> served{0};      // requests taken up so far

    void serve(double time, std::uint64_t requestGeneration, const FrameGrabber::Completion& completion);
    bool decoderOpen() const { return decoder_ != nullptr; }
    // Lets go of the decoder and its pictures; the next request opens the file again.
    void close() {
        forget();
        if (decoder_) openDecoders.fetch_sub(1);
        decoder_.reset();
        opened_ = false;
        for (Picture* picture : {&previous_, &latest_, &spare_})
            if (picture->frame) av_frame_unref(picture->frame.get());
    }
    // A request of background work that holds a large-picture turn waits while an export runs, with the
    // decoder let go of meanwhile.
    void giveWayToExports(std::uint64_t requestGeneration) {
        if (!LargePictureTurn::exportRunning()) return;
        close();
        LargePictureTurn::waitForExports([&] { return abandoned(requestGeneration); });
    }

private:
    bool abandoned(std::uint64_t requestGeneration) const {
        return stopped.load() || generation.load() != requestGeneration;
    }
    Result<const Picture*> pictureAt(double time, std::uint64_t requestGeneration);
    Result<QImage> imageOf(const AVFrame& frame);
    void forget() {
        previous_.present = latest_.present = false;
        atEnd_ = false;
    }

    const std::string path_;
    const TrackInfo track_;
    const FrameGrabberSettings settings_;

    bool opened_ = false;
    std::optional<Error> openFailure_;
    std::unique_ptr<StreamDecoder> decoder_;
    VideoScaler scaler_;
    // Where the decoder stands: the last two pictures it gave, oldest first, and whether it has ended.
    Picture previous_, latest_, spare_;
    bool atEnd_ = false;
};

void Worker::serve(double time, std::uint64_t requestGeneration, const FrameGrabber::Completion& completion) {
    if (!completion)
        return;
    if (abandoned(requestGeneration))
        return completion(std::nullopt, time, cancelledError());
    if (!opened_) {
        opened_ = true;
        auto decoder = StreamDecoder::open(path_, track_.streamIndex, TrackType::video, &stopped,
                                           decoderThreadsFor(track_));
        if (decoder) {
            decoder_ = std::move(*decoder);
            openDecoders.fetch_add(1);
        } else
            openFailure_ = decoder.error();
    }
    if (openFailure_)
        return completion(std::nullopt, time, openFailure_);
    if (!previous_.frame || !latest_.frame || !spare_.frame)
        return completion(std::nullopt, time, avError(AVERROR(ENOMEM), "Couldn't make a picture"));

    auto picture = pictureAt(time, requestGeneration);
    if (!picture) {
        if (picture.error().kind != ErrorKind::cancelled)
            forget();  // after a failure, start the next request afresh
        return completion(std::nullopt, time, abandoned(requestGeneration) ? cancelledError() : picture.error());
    }
    auto image = imageOf(*(*picture)->frame);
    const double shownTime = (*picture)->time;
    // A decoder of very large pictures holds several of them (hundreds of megabytes): with no request
    // waiting, it is let go of until the next one.
    if (waiting.load() <= 1 && LargePictureTurn::needed((*picture)->frame->width, (*picture)->frame->height)) {
        close();
        returnFreedMemory();
    }
    if (!image)
        return completion(std::nullopt, time, image.error());
    completion(std::move(*image), shownTime, std::nullopt);
}

Result<const Picture*> Worker::pictureAt(double time, std::uint64_t requestGeneration) {
    // Carry on from where the decoder stands when the request is at or after the older of the last two
    // pictures, unless a seek would land on a keyframe past the last one.
    bool forward = latest_.present && previous_.present ? time >= previous_.time - sameTime
                                                        : latest_.present && time >= latest_.time - sameTime;
    if (forward && !atEnd_ && time > latest_.time + sameTime) {
        const std::optional<double> keyframe = decoder_->keyframeAtOrBefore(time);
        forward = keyframe ? *keyframe <= latest_.time + sameTime : time - latest_.time <= forwardReach;
    }
    if (!forward) {
        forget();
        if (auto moved = decoder_->seek(time); !moved)
            return moved.error();
    }

    // Decode until a picture at or after the time is in hand, or the track ends.
    while (!atEnd_ && (!latest_.present || latest_.time < time - sameTime)) {
        if (abandoned(requestGeneration))
            return cancelledError();
        // The older picture in hand can't be the answer any more (the later one is nearer) and would be
        // dropped once the next is decoded: it goes back to the decoder first, so that the decoder needn't
        // make another picture meanwhile (a hundred megabytes at 8192 × 8192).
        av_frame_unref(previous_.frame.get());
        previous_.present = false;
        auto got = decoder_->nextFrame(*spare_.frame, spare_.time);
        if (!got)
            return got.error();
        if (!*got) {
            atEnd_ = true;
            break;
        }
        spare_.present = true;
        std::swap(previous_, latest_);
        std::swap(latest_, spare_);
    }

    // The picture showing at the time, and the one after it.
    const Picture* showing = nullptr;
    const Picture* next = nullptr;
    if (latest_.present && latest_.time <= time + sameTime) {
        showing = &latest_;
    } else {
        if (previous_.present && previous_.time <= time + sameTime)
            showing = &previous_;
        if (latest_.present)
            next = &latest_;
    }
    if (!showing && !next)
        return makeError(ErrorKind::badInput, "The video track of “" + decoder_->displayName() + "” has no pictures.");
    if (!showing)
        return next;  // before the first picture
    if (!next)
        return showing;
    const double before = time - showing->time;
    const double after = next->time - time;
    const bool showingFits = before <= settings_.toleranceBefore + sameTime;
    const bool nextFits = after <= settings_.toleranceAfter + sameTime;
    if (nextFits && (!showingFits || after < before))
        return next;
    return showing;
}

Result<QImage> Worker::imageOf(const AVFrame& frame) {
    const AffineTransform t = settings_.applyOrientation ? track_.preferredTransform : AffineTransform{};
    const PixelSize natural = VideoScaler::naturalSize(frame);

    // Fit the picture as it will be shown, then scale the stored picture to match.
    const PixelSize shown{static_cast<int>(std::lround(std::abs(t.a) * natural.width + std::abs(t.c) * natural.height)),
                          static_cast<int>(std::lround(std::abs(t.b) * natural.width + std::abs(t.d) * natural.height))};
    const PixelSize fitted = VideoScaler::fitWithin(shown, settings_.maxWidth, settings_.maxHeight);
    const bool quarterTurn = std::abs(t.a) < 1e-9 && std::abs(t.d) < 1e-9;
    PixelSize size;
    if (quarterTurn) {
        size = {fitted.height, fitted.width};
    } else if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) {
        size = fitted;
    } else {
        const double scale = shown.width > 0 ? static_cast<double>(fitted.width) / shown.width : 1.0;
        size = {std::max(1, static_cast<int>(std::lround(natural.width * scale))),
                std::max(1, static_cast<int>(std::lround(natural.height * scale)))};
    }

    QImage image(size.width, size.height,
                 VideoScaler::hasAlpha(frame) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return avError(AVERROR(ENOMEM), "Couldn't make a picture");
    if (auto converted = scaler_.convert(frame, size.width, size.height, image.bits(),
                                         static_cast<int>(image.bytesPerLine()));
        !converted)
        return converted.error();
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)
        return image;
    // QTransform(m11, m12, m21, m22, dx, dy) reads like ours: x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy.
    // transformed() moves the result back to the origin itself.
    const bool exact = quarterTurn || (t.b == 0 && t.c == 0 && std::abs(t.a) == 1 && std::abs(t.d) == 1);
    return image.transformed(QTransform(t.a, t.b, t.c, t.d, 0, 0),
                             exact ? Qt::FastTransformation : Qt::SmoothTransformation);
}

// Decoders of grabbers that no request waits for are kept open for the next request (which then often goes
// on decoding forward instead of seeking), but only those used last: the others are let go of, so that a
// program with many files open holds the memory and threads of a few decoders, not of one per grabber.
class IdleDecoders {
public:
    static constexpr std::size_t kept = 3;

    static IdleDecoders& shared() {
        static auto* const decoders = new IdleDecoders();  // used by workers until the process ends
        return *decoders;
    }

    // The worker's decoder is open and no request waits for it. `served` is its count of requests served.
    void wentIdle(const std::shared_ptr<Worker>& worker, std::weak_ptr<DispatchQueue> lane, std::uint64_t served) {
        std::vector<Entry> older;
        {
            std::lock_guard hold(mutex_);
            remove(worker.get());
            idle_.push_back(Entry{worker, worker.get(), std::move(lane), served});
            while (idle_.size() > kept) {
                older.push_back(std::move(idle_.front()));
                idle_.pop_front();
            }
        }
        for (Entry& entry : older) {
            auto stale = entry.worker.lock();
            auto lane = entry.lane.lock();
            if (!stale || !lane) continue;  // its grabber is gone, and the decoder with it
            // Closed on its own queue, unless a request came meanwhile.
            lane->async([stale, served = entry.served] {
                if (stale->served.load() != served || stale->waiting.load() != 0 || !stale->decoderOpen()) return;
                stale->close();
                returnFreedMemory();
            });
        }
    }

    void busy(const Worker* worker) {
        std::lock_guard hold(mutex_);
        remove(worker);
    }

private:
    struct Entry {
        std::weak_ptr<Worker> worker;
        const Worker* key;
        std::weak_ptr<DispatchQueue> lane;
        std::uint64_t served;
    };
    void remove(const Worker* worker) {
        idle_.remove_if([worker](const Entry& entry) { return entry.key == worker; });
    }

    std::mutex mutex_;
    std::list<Entry> idle_;  // least recently used first
};

class DecodingFrameGrabber final : public FrameGrabber {
public:
    DecodingFrameGrabber(const std::string& path, const TrackInfo& track, FrameGrabberSettings settings)
        : queue_(DispatchQueue::serial(settings.queueLabel, grabbingPool())),
          worker_(std::make_shared<Worker>(path, track, std::move(settings))) {}

    ~DecodingFrameGrabber() override {
        worker_->stopped.store(true);
        // Don't wait for the worker: hand the queue and the worker to one last piece of work, which runs
        // after what is queued (each request completing without an image); the decoder is freed there.
        std::shared_ptr<DispatchQueue> queue = std::move(queue_);
        DispatchQueue* last = queue.get();
        last->async([queue = std::move(queue), worker = std::move(worker_)] {});
    }

    void requestImage(double time, Completion completion) override {
        const std::uint64_t generation = worker_->generation.load();
        const bool givesWay = LargePictureTurn::heldHere();
        worker_->waiting.fetch_add(1);
        std::weak_ptr<DispatchQueue> lane = queue_;
        queue_->async([worker = worker_, lane, time, generation, givesWay, completion = std::move(completion)] {
            IdleDecoders::shared().busy(worker.get());
            const std::uint64_t served = worker->served.fetch_add(1) + 1;
            if (givesWay) worker->giveWayToExports(generation);
            worker->serve(time, generation, completion);
            if (worker->waiting.fetch_sub(1) == 1 && worker->decoderOpen() && !worker->stopped.load())
                IdleDecoders::shared().wentIdle(worker, lane, served);
        });
    }

    void cancelAll() override { worker_->generation.fetch_add(1); }

private:
    std::shared_ptr<DispatchQueue> queue_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace

int openGrabberDecoders() { return openDecoders.load(); }

std::shared_ptr<FrameGrabber> makeDecodingFrameGrabber(const std::string& path, const TrackInfo& videoTrack,
                                                       FrameGrabberSettings settings) {
    return std::make_shared<DecodingFrameGrabber>(path, videoTrack, std::move(settings));
}

}  // namespace lumivane::av
