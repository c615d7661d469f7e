#pragma once

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/AssetWorkQueue.h"
#include "media/MappedFile.h"
#include "model/Uuid.h"

namespace lumivane {

namespace av {
struct VideoFrame;
}

// Scrub proxies: for each opened video asset, a file of small pictures taken twelve times per second of
// source time, so that scrubbing shows a picture for any time at once instead of seeking a reader.
//
// File "<cacheFileName>.scrub709" in the "Scrub" cache folder: n (at least 1), then n running totals
// end[0] … end[n−1] (end[i] = the bytes of pictures 0 to i together), all unsigned 64-bit little-endian,
// then the pictures back to back. Picture i shows source time i / 12 s and is a complete JPEG file at the
// video track's stored orientation, at most 1920 pixels on its longer side. Bytes after the last picture
// are ignored. The file is only ever read by this program.
//
// Proxies are loaded or built one asset at a time, in the order asked for, on a background queue; a
// loaded proxy stays memory-mapped. The folder is kept to 6,000,000,000 bytes of proxies by dropping the
// least recently used, and a proxy counts as used whenever it is loaded.
//
// Threads: every member function is main-thread only, except the static ones, which any thread may call.
// Own it through a shared_ptr: background work holds it weakly and its results are dropped once it is gone;
// letting it go also stops a build under way.
class ScrubCache : public std::enable_shared_from_this<ScrubCache> {
public:
    static constexpr double picturesPerSecond = 12;
    static constexpr int longestSide = 1920;
    static constexpr int jpegQuality = 86;
    static constexpr std::uint64_t folderLimit = 6'000'000'000;

    // One loaded proxy: the mapped file and, for each picture, its byte range [first, second) in it.
    struct Store {
        std::shared_ptr<const MappedFile> file;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;

        std::size_t count() const { return ranges.size(); }
        std::string_view picture(std::size_t index) const;
    };

    // One proxy picture still in its JPEG form, so that whoever shows it decodes it where it suits (any
    // thread); the mapping stays alive with it.
    struct Picture {
        std::shared_ptr<const MappedFile> file;
        std::string_view bytes;
        std::size_t index = 0;  // which picture of the proxy
        // Null when the bytes aren't a picture.
        QImage decode() const;
    };

    struct Request {
        Uuid id;
        std::string url;  // the media file
        double endSecond = 0;  // the file's second its content ends at, as the asset records it
    };

    ScrubCache();
    ~ScrubCache();
    ScrubCache(const ScrubCache&) = delete;
    ScrubCache& operator=(const ScrubCache&) = delete;

    // Asks for the asset's proxy: nothing when it is loaded or being worked on, already queued, or the
    // end second isn't above 0. A request for an asset forgotten while it was being worked on is kept and
    // queued again when that work ends.
    void enqueue(const Uuid& id, const std::string& url, double endSecond);
    // Drops the asset's proxy and queued requests; the result of work under way for it is thrown away.
    void forget(const Uuid& id);
    // The picture nearest `time` (seconds; clamped to the proxy), still as JPEG, or none without a proxy
    // or for a time that isn't a number. Only the lookup: whoever shows it decodes it, off the main thread.
    std::optional<Picture> picture(const Uuid& id, double time) const;

    const std::map<Uuid, Store>& frames() const { return frames_; }
    // Queued, worked on, stale and parked requests.
    const AssetWorkQueue<Request>& work() const { return work_; }

    // --- The work itself; any thread -----------------------------------------------------------------
    // The "Scrub" cache folder, made on demand.
    static std::filesystem::path folder();
    // Where the proxy of a media file lives.
    static std::filesystem::path proxyFile(const std::string& url);
    // Loads the file's proxy when a valid one is on disk; otherwise builds it from the first video track in
    // one forward pass, writes it atomically, prunes the folder and loads it. Nothing when the media has no
    // readable video, not one picture could be made, a picture can't be encoded, the file can't be written,
    // or `cancel` became true. Blocks.
    static std::optional<Store> build(const std::string& url, double endSecond, const std::atomic<bool>* cancel = nullptr);
    // A proxy file, checked as a whole: nothing when it is missing, at most 8 bytes long, says it holds no
    // pictures, or has a running total that doesn't grow or points past its end.
    static std::optional<Store> readFile(const std::filesystem::path& path);
    // The pictures' byte ranges in a proxy file's bytes, as readFile takes them; nothing for a damaged file.
    static std::optional<std::vector<std::pair<std::size_t, std::size_t>>> pictureRanges(std::string_view bytes);
    // One picture as JPEG, never scaled: the frame must already fit within 1920 pixels, as build reads it.
    static std::optional<QByteArray> encodeFrame(const av::VideoFrame& frame);
    // Deletes the proxies of earlier forms (".scrubhd", ".scrub10"), then the least recently used
    // ".scrub709" files until those left add up to at most `limit` bytes.
    static void prune(const std::filesystem::path& folder, std::uint64_t limit = folderLimit);

private:
    void startNext();
    void finish(const Uuid& id, std::optional<Store> result);

    std::map<Uuid, Store> frames_;
    AssetWorkQueue<Request> work_;

    const std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace lumivane
