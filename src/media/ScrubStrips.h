#pragma once

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "media/AssetWorkQueue.h"
#include "media/FrameGrabberFactory.h"
#include "model/SourceBounds.h"
#include "model/Uuid.h"

namespace lumivane {

class MediaRuntime;

// Filmstrips: for each video asset a row of 24 to 120 small JPEG pictures spread evenly over its whole
// content (four per second of source, from where the file's content starts), for quick previews such as
// the picture under the pointer on a library tile.
//
// File "<cacheFileName>.strip" in the "Scrub" cache folder: a binary property list whose root is an array
// of data items, one JPEG file each, written atomically and only when the strip is complete. Strips are
// loaded or made one at a time on a background queue through a frame grabber that decodes forward (and
// seeks ahead only past a keyframe); they stay compressed in memory, and the pictures of the one asset
// asked about last are kept decoded.
//
// Threads: every member function is main-thread only, except the static ones, which any thread may call.
// Own it through a shared_ptr: background work holds it weakly and its results are dropped once it is
// gone; letting it go also stops a strip being made.
class ScrubStrips : public std::enable_shared_from_this<ScrubStrips> {
public:
    static constexpr int fewestPictures = 24;
    static constexpr int mostPictures = 120;
    static constexpr double picturesPerSecond = 4;
    static constexpr double grabTolerance = 1.0 / 15;
    static constexpr int largestSide = 480;
    static constexpr int jpegQuality = 78;

    struct Strip {
        std::vector<QByteArray> frames;  // complete JPEG files
    };

    struct Request {
        Uuid id;
        std::shared_ptr<MediaRuntime> runtime;
        double endSecond = 0;  // the file's second its content ends at, as the asset records it
    };

    ScrubStrips();
    ~ScrubStrips();
    ScrubStrips(const ScrubStrips&) = delete;
    ScrubStrips& operator=(const ScrubStrips&) = delete;

    // How strips get their grabber; tests hand in their own.
    FrameGrabberFactory grabberFactory = makeFrameGrabber;

    // Asks for the asset's strip: nothing when it is there or being made, or when the runtime has no video
    // or the end second isn't above 0. With priority the request goes to the front of the queue (moving a
    // queued one there, with this call's runtime and end); without, to the back (a queued one stays
    // where it is). A request for an asset forgotten while its strip is being made is kept and queued
    // again when that work ends.
    void enqueue(const Uuid& id, std::shared_ptr<MediaRuntime> runtime, bool priority, double endSecond);
    // Drops the asset's strip, queued requests and decoded pictures; work under way for it is thrown away.
    void forget(const Uuid& id);
    // The picture nearest `fraction` of the asset's length (0 = start, 1 = end; clamped), or none.
    std::optional<QImage> image(const Uuid& id, double fraction);

    const std::map<Uuid, Strip>& strips() const { return strips_; }
    // Queued, worked on, stale and parked requests.
    const AssetWorkQueue<Request>& work() const { return work_; }
    const std::map<int, QImage>& decoded() const { return decoded_; }
    const std::optional<Uuid>& decodedFor() const { return decodedFor_; }

    // --- The work itself; any thread -----------------------------------------------------------------
    static std::filesystem::path folder();
    // The strip of a file whose content starts at `first` (after 0: a file whose tracks both begin late)
    // has a name of its own, so a strip made over another stretch of it is never taken for it.
    static std::filesystem::path stripFile(const std::string& url, double first = 0);
    // The number of pictures for a duration, and the file's second of picture k of n over the content
    // (kept inside it: the last picture lies contentEndMargin before its end).
    static int pictureCount(double duration);
    static double pictureTime(int k, int n, const SourceBounds& content);
    // Loads the strip file when it holds at least one picture; otherwise asks a grabber from makeGrabber for
    // each picture in turn, waiting for each answer, and writes the file when all are there. A picture that
    // can't be had repeats the one before it; when the first can't be had there is no strip and no file.
    // Nothing, too, when `cancel` becomes true or the process is closing (DispatchQueue::closing). Blocks;
    // not on the grabber's own thread.
    // The pictures are spread over the file's seconds of its content.
    static std::optional<std::vector<QByteArray>> build(
        const std::filesystem::path& file, const SourceBounds& content,
        const std::function<std::shared_ptr<av::FrameGrabber>()>& makeGrabber, const std::atomic<bool>* cancel = nullptr);

private:
    void startNext();
    void finish(const Uuid& id, std::optional<std::vector<QByteArray>> result);

    std::map<Uuid, Strip> strips_;
    AssetWorkQueue<Request> work_;
    std::map<int, QImage> decoded_;
    std::optional<Uuid> decodedFor_;
    const std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace lumivane
