#include "media/ScrubCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "media/FileStamp.h"
#include "media/ScrubFiles.h"
#include "platform/av/ForwardVideoReader.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/dispatch/ConcurrentFor.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AtomicFile.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// One build at a time in the whole process, in the background.
DispatchQueue& buildQueue() {
    static auto queue = DispatchQueue::serial("lumivane.proxies");
    return *queue;
}

// A picture is taken from a decoded frame up to this long before its time.
constexpr double lead = 1.0 / 24;
// Proxies longer than this many pictures (about 96 days) are not made.
constexpr std::uint64_t mostPictures = 100'000'000;

void putLittleEndian(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t littleEndianAt(std::string_view bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

// Linux mounts rarely keep access times, and pruning goes by them: a proxy that is used says so itself.
void markUsed(const fs::path& path) {
    const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    (void)::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

std::string_view ScrubCache::Store::picture(std::size_t index) const {
    const auto [begin, end] = ranges.at(index);
    return file->bytes().substr(begin, end - begin);
}

ScrubCache::ScrubCache() = default;

ScrubCache::~ScrubCache() { gone_->store(true); }

// --- Queue -------------------------------------------------------------------------------------------

void ScrubCache::enqueue(const Uuid& id, const std::string& url, double endSecond) {
    Request request{id, url, endSecond};
    if (work_.parkIfStale(request)) return;
    if (frames_.count(id) || work_.isWorkingOn(id) || !(endSecond > 0) || work_.isQueued(id)) return;
    work_.pushBack(std::move(request));
    startNext();
}

void ScrubCache::forget(const Uuid& id) {
    frames_.erase(id);
    work_.forget(id);
}

void ScrubCache::startNext() {
    auto next = work_.takeNext();
    if (!next) return;
    std::weak_ptr<ScrubCache> weak = weak_from_this();
    std::shared_ptr<std::atomic<bool>> gone = gone_;
    buildQueue().async([weak, gone, next = std::move(*next)] {
        auto result = build(next.url, next.endSecond, gone.get());
        runOnMain([weak, id = next.id, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finish(id, std::move(result));
        });
    });
}

void ScrubCache::finish(const Uuid& id, std::optional<Store> result) {
    if (work_.finish(id) && result) frames_[id] = std::move(*result);
    startNext();
}

QImage ScrubCache::Picture::decode() const {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "JPG");
}

std::optional<ScrubCache::Picture> ScrubCache::picture(const Uuid& id, double time) const {
    auto found = frames_.find(id);
    if (found == frames_.end() || found->second.ranges.empty() || std::isnan(time)) return std::nullopt;
    const Store& store = found->second;
    const double nearest = std::round(time * picturesPerSecond);  // halves away from zero
    const std::size_t last = store.count() - 1;
    const std::size_t index = nearest <= 0 ? 0 : nearest >= static_cast<double>(last) ? last : static_cast<std::size_t>(nearest);
    return Picture{store.file, store.picture(index), index};
}

// --- Files ---------------------------------------------------------------------------------------------

fs::path ScrubCache::folder() { return scrubFolder(); }

fs::path ScrubCache::proxyFile(const std::string& url) { return folder() / (cacheFileName(url) + ".scrub709"); }

std::optional<ScrubCache::Store> ScrubCache::readFile(const fs::path& path) {
    auto file = MappedFile::open(path);
    if (!file) return std::nullopt;
    auto ranges = pictureRanges(file->bytes());
    if (!ranges) return std::nullopt;
    return Store{std::move(file), std::move(*ranges)};
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> ScrubCache::pictureRanges(std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    if (size <= 8) return std::nullopt;
    const std::uint64_t n = littleEndianAt(bytes, 0);
    // The header alone must fit in the file (which also keeps 8 + 8n from overflowing).
    if (n == 0 || n > (size - 8) / 8) return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ranges.reserve(n);
    std::uint64_t start = 8 + 8 * n;
    const std::uint64_t pictures = start;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t total = littleEndianAt(bytes, 8 + 8 * i);
        if (total > size - pictures) return std::nullopt;  // past the end (or overflowing)
        const std::uint64_t end = pictures + total;
        if (end <= start) return std::nullopt;  // an empty picture, or totals that shrink
        ranges.emplace_back(start, end);
        start = end;
    }
    return ranges;
}

std::optional<QByteArray> ScrubCache::encodeFrame(const av::VideoFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0 || !frame.pixels) return std::nullopt;
    const QImage image(frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine,
                       QImage::Format_ARGB32_Premultiplied);
    return encodeJpeg(image, jpegQuality);
}

std::optional<ScrubCache::Store> ScrubCache::build(const std::string& url, double endSecond,
                                                   const std::atomic<bool>* cancel) {
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    const fs::path target = proxyFile(url);
    if (auto store = readFile(target)) {
        markUsed(target);
        return store;
    }
    const double lastPicture = std::ceil(endSecond * picturesPerSecond);
    if (!std::isfinite(lastPicture) || lastPicture < 0 || lastPicture >= static_cast<double>(mostPictures)) return std::nullopt;
    const std::uint64_t n = static_cast<std::uint64_t>(lastPicture) + 1;

    auto info = av::probeMediaFile(url);
    if (!info) return std::nullopt;
    auto track = std::find_if(info->tracks.begin(), info->tracks.end(),
                              [](const av::TrackInfo& t) { return t.type == av::TrackType::video; });
    if (track == info->tracks.end()) return std::nullopt;
    const int width = static_cast<int>(track->naturalWidth), height = static_cast<int>(track->naturalHeight);
    const av::LargePictureTurn turn(width, height);
    // The whole track, whatever its stated length; only the pictures that fill a slot are converted.
    av::VideoOutput output;
    output.maxWidth = output.maxHeight = longestSide;
    output.convertHDR = true;  // HLG and PQ pictures in BT.709, as everywhere else
    auto reader = av::ForwardVideoReader::open(url, track->streamIndex, output);
    if (!reader) return std::nullopt;
    // While an export runs, a reader of very large pictures is let go of; afterwards the track is read
    // again from its start, and the pictures before those already stored fill no slot, so they cost only
    // their decoding.
    auto giveWayToExports = [&] {
        if (!av::LargePictureTurn::needed(width, height) || !av::LargePictureTurn::exportRunning()) return true;
        reader->reset();
        av::LargePictureTurn::waitForExports(cancelled);
        if (cancelled()) return false;
        reader = av::ForwardVideoReader::open(url, track->streamIndex, output);
        return reader.ok();
    };

    auto writer = AtomicFileWriter::open(target);
    if (!writer) return std::nullopt;
    (void)writer->write(std::string(8 + 8 * n, '\0'));  // the header, filled in at the end

    // Converted pictures wait in a small batch whose buffers are used again and again, are encoded
    // together on every core, then written in order.
    const std::size_t batchSize = std::max(2u, std::thread::hardware_concurrency());
    std::vector<av::VideoFrame> batch(batchSize);
    std::vector<std::uint64_t> covers(batchSize);  // how many pictures in a row each one fills
    std::size_t held = 0;
    std::vector<std::uint64_t> totals;
    totals.reserve(n);
    std::uint64_t sum = 0;
    QByteArray last;
    auto store = [&](const QByteArray& bytes) {
        (void)writer->write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        sum += static_cast<std::uint64_t>(bytes.size());
        totals.push_back(sum);
    };
    auto flush = [&] {
        std::vector<std::optional<QByteArray>> encoded(held);
        runConcurrently(static_cast<int>(held), [&](int i) { encoded[i] = encodeFrame(batch[i]); });
        for (std::size_t i = 0; i < held; ++i) {
            if (!encoded[i]) return false;
            for (std::uint64_t s = 0; s < covers[i]; ++s) store(*encoded[i]);
            last = *encoded[i];
        }
        held = 0;
        return true;
    };

    std::uint64_t assigned = 0;  // pictures given a frame so far
    while (assigned < n) {
        if (cancelled() || !giveWayToExports()) return std::nullopt;
        auto time = (*reader)->next();
        if (!time || !*time) break;  // decoding that stops early repeats the last picture below
        std::uint64_t covered = 0;
        while (assigned < n && **time + lead >= static_cast<double>(assigned) / picturesPerSecond) {
            ++assigned;
            ++covered;
        }
        if (covered == 0) continue;
        if (!(*reader)->picture(batch[held])) return std::nullopt;
        covers[held++] = covered;
        if (held == batchSize && !flush()) return std::nullopt;
    }
    reader->reset();
    if (!flush() || totals.empty() || cancelled()) return std::nullopt;
    while (totals.size() < n) store(last);

    std::string header;
    header.reserve(8 + 8 * n);
    putLittleEndian(header, n);
    for (std::uint64_t total : totals) putLittleEndian(header, total);
    (void)writer->seek(0);
    (void)writer->write(header);
    if (!writer->commit()) return std::nullopt;
    prune(folder());
    return readFile(target);
}

void ScrubCache::prune(const fs::path& folder, std::uint64_t limit) {
    struct Entry {
        fs::path path;
        struct timespec accessed;
        std::uint64_t size;
    };
    std::error_code ec;
    fs::directory_iterator listing(folder, ec);
    if (ec) return;
    std::vector<Entry> proxies;
    for (const fs::directory_entry& item : listing) {
        const fs::path& path = item.path();
        const std::string extension = path.extension().string();
        if (extension == ".scrubhd" || extension == ".scrub10") {
            fs::remove(path, ec);
            continue;
        }
        struct stat info {};
        if (extension != ".scrub709" || ::stat(path.c_str(), &info) != 0) continue;
        proxies.push_back(Entry{path, info.st_atim, static_cast<std::uint64_t>(info.st_size)});
    }
    std::stable_sort(proxies.begin(), proxies.end(), [](const Entry& a, const Entry& b) {
        return a.accessed.tv_sec != b.accessed.tv_sec ? a.accessed.tv_sec < b.accessed.tv_sec
                                                      : a.accessed.tv_nsec < b.accessed.tv_nsec;
    });
    std::uint64_t total = 0;
    for (const Entry& entry : proxies) total += entry.size;
    for (const Entry& entry : proxies) {
        if (total <= limit) break;
        fs::remove(entry.path, ec);
        total -= entry.size;
    }
}

}  // namespace lumivane
