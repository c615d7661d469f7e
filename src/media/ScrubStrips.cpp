/*
 * Makes filmstrips, rows of JPEG pictures spread evenly over a video's content, and serves single
 * pictures from them. Requests wait in work_; startNext passes one to a serial background queue,
 * where build loads the strip from disk or grabs, encodes and saves it. finish then stores the
 * result on the main thread and starts the next request. image() decodes pictures on demand and
 * keeps the decoded ones of a single asset.
 */
#include "media/ScrubStrips.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "media/BinaryPlist.h"
#include "media/FileStamp.h"
#include "media/MediaRuntime.h"
#include "media/ScrubFiles.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AtomicFile.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// One strip at a time in the whole process, in the background.
DispatchQueue& buildQueue() {
    static auto queue = DispatchQueue::serial("lumivane.strips");
    return *queue;
}

// Far more than 120 pictures of 480 pixels can take.
constexpr std::size_t largestStripFile = 256u << 20;

// Asks the grabber for one picture and waits for its answer.
std::optional<QImage> grab(av::FrameGrabber& grabber, double time) {
    struct Answer {
        std::mutex mutex;
        std::condition_variable arrived;
        bool done = false;
        std::optional<QImage> image;
    };
    // Owned jointly by the callback and the waiting thread, as the answer may come on another
    // thread.
    auto answer = std::make_shared<Answer>();
    grabber.requestImage(time, [answer](std::optional<QImage> image, double, std::optional<Error>) {
        std::lock_guard<std::mutex> hold(answer->mutex);
        answer->image = std::move(image);
        answer->done = true;
        answer->arrived.notify_one();
    });
    std::unique_lock<std::mutex> hold(answer->mutex);
    // Waits for `done`, not for an image, because a failed grab answers without one; an answer
    // that came before the wait is noticed too.
    answer->arrived.wait(hold, [&] { return answer->done; });
    return std::move(answer->image);
}

}  // namespace

ScrubStrips::ScrubStrips() = default;

// A build under way sees the flag before its next picture and gives up.
ScrubStrips::~ScrubStrips() { gone_->store(true); }

// --- Queue -------------------------------------------------------------------------------------------

void ScrubStrips::enqueue(const Uuid& id, std::shared_ptr<MediaRuntime> runtime, bool priority, double endSecond) {
    Request request{id, std::move(runtime), endSecond};
    if (work_.parkIfStale(request)) return;
    if (strips_.count(id) || work_.isWorkingOn(id)) return;
    // Written as a negation so that an end second that isn't a number is refused as well.
    if (!request.runtime || !request.runtime->videoTrack || !(endSecond > 0)) return;
    // A priority request goes to the front even when the asset is already queued; an ordinary one
    // is then dropped.
    if (priority) work_.pushFront(std::move(request));
    else if (!work_.isQueued(id)) work_.pushBack(std::move(request));
    else return;
    startNext();
}

void ScrubStrips::forget(const Uuid& id) {
    strips_.erase(id);
    work_.forget(id);
    // Without this, a strip made later for the same asset would show the old decoded pictures.
    if (decodedFor_ == id) {
        decoded_.clear();
        decodedFor_.reset();
    }
}

void ScrubStrips::startNext() {
    auto next = work_.takeNext();
    if (!next) return;
    std::weak_ptr<ScrubStrips> weak = weak_from_this();
    // Held strongly, unlike the object itself, so the build can still read the flag after the
    // destructor has run.
    std::shared_ptr<std::atomic<bool>> gone = gone_;
    FrameGrabberFactory factory = grabberFactory;
    buildQueue().async([weak, gone, factory, next = std::move(*next)] {
        const MediaRuntime& runtime = *next.runtime;
        // Decoding very large pictures takes a turn; a strip already on disk needs none.
        std::optional<av::LargePictureTurn> turn;
        // build calls this only after finding no usable strip on disk. The turn lives outside the
        // lambda so that it lasts through all the grabs, not just the making of the grabber.
        auto grabber = [&] {
            if (const auto& track = runtime.videoTrack)
                turn.emplace(static_cast<int>(track->naturalWidth), static_cast<int>(track->naturalHeight));
            return factory(runtime, grabTolerance, largestSide, largestSide);
        };
        // A content start beyond the end is pulled back to it: start 5 with end 3 gives 3.
        const double first = std::min(runtime.contentStart().value_or(0), next.endSecond);
        auto result = build(stripFile(runtime.path(), first), {first, next.endSecond}, grabber, gone.get());
        runOnMain([weak, id = next.id, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finish(id, std::move(result));
        });
    });
}

void ScrubStrips::finish(const Uuid& id, std::optional<std::vector<QByteArray>> result) {
    // A failed or empty result stores nothing, yet the next request still starts, so one bad file
    // doesn't hold up the queue.
    if (work_.finish(id) && result && !result->empty()) strips_[id] = Strip{std::move(*result)};
    startNext();
}

std::optional<QImage> ScrubStrips::image(const Uuid& id, double fraction) {
    auto found = strips_.find(id);
    if (found == strips_.end() || found->second.frames.empty() || std::isnan(fraction)) return std::nullopt;
    const std::vector<QByteArray>& frames = found->second.frames;
    const int last = static_cast<int>(frames.size()) - 1;
    // With 60 pictures, `last` is 59 and a fraction of 0.5 gives 29.5, so picture 30. Clamping
    // comes before the cast, which keeps huge fractions out of the int conversion.
    const double nearest = std::round(fraction * last);  // halves away from zero
    const int index = nearest <= 0 ? 0 : nearest >= last ? last : static_cast<int>(nearest);
    if (decodedFor_ != id) {
        decoded_.clear();
        decodedFor_ = id;
    }
    if (auto held = decoded_.find(index); held != decoded_.end()) return held->second;
    QImage picture = QImage::fromData(frames[index], "JPG");
    // A picture that can't be decoded isn't remembered, so the next call tries it again.
    if (picture.isNull()) return std::nullopt;
    decoded_[index] = picture;
    return picture;
}

// --- Files ---------------------------------------------------------------------------------------------

fs::path ScrubStrips::folder() { return scrubFolder(); }

fs::path ScrubStrips::stripFile(const std::string& url, double first) {
    if (!(first > 0)) return folder() / (cacheFileName(url) + ".strip");
    return folder() / (cacheFileName(url) + "-from-" + std::to_string(std::llround(first * 1000)) + "ms.strip");
}

int ScrubStrips::pictureCount(double duration) {
    const double wanted = std::trunc(duration * picturesPerSecond);
    if (!(wanted > fewestPictures)) return fewestPictures;  // also for a duration that isn't a number
    // Compared as a double before the cast, so a very long duration can't overflow the int.
    return wanted < mostPictures ? static_cast<int>(wanted) : mostPictures;
}

// Needs n of at least 2. The first picture falls on the content's start and the last on its end:
// start 2, length 10 and five pictures give 2, 4.5, 7, 9.5 and 12, each then passed through keep.
double ScrubStrips::pictureTime(int k, int n, const SourceBounds& content) {
    return content.keep(content.first + static_cast<double>(k) / (n - 1) * content.length());
}

std::optional<std::vector<QByteArray>> ScrubStrips::build(
    const fs::path& file, const SourceBounds& content, const std::function<std::shared_ptr<av::FrameGrabber>()>& makeGrabber,
    const std::atomic<bool>* cancel) {
    // A file that can't be read or decoded, or holds no pictures, falls through to a new build
    // that writes over it.
    if (auto read = readWholeFile(file, largestStripFile)) {
        auto frames = BinaryPlist::decodeDataArray(*read);
        if (frames && !frames->empty()) return frames;
    }
    if (!std::isfinite(content.length())) return std::nullopt;
    const int n = pictureCount(content.length());
    auto grabber = makeGrabber();
    if (!grabber) return std::nullopt;

    std::vector<QByteArray> frames;
    frames.reserve(n);
    for (int k = 0; k < n; ++k) {
        // A process on its way out encodes no more pictures.
        if ((cancel && cancel->load()) || DispatchQueue::closing()) return std::nullopt;
        std::optional<QByteArray> jpeg;
        if (auto picture = grab(*grabber, pictureTime(k, n, content))) jpeg = encodeJpeg(*picture, jpegQuality);
        // A failed picture repeats the one before it, so the count stays n and image() still maps
        // fractions evenly.
        if (jpeg) frames.push_back(std::move(*jpeg));
        else if (!frames.empty()) frames.push_back(frames.back());
        else return std::nullopt;  // without its first picture there is no strip
    }
    const QByteArray encoded = BinaryPlist::encodeDataArray(frames);
    (void)writeFileAtomically(file, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
    // Returned even when saving failed; the strip then works for now and is built again next time.
    return frames;
}

}  // namespace lumivane
