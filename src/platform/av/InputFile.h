#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

// An opened local media file: FFmpeg's demuxer with its streams read (avformat_find_stream_info).
// Confined to one thread at a time; opening may block.
//
// Only regular files are opened (checked by path, then again on the opened file, see RegularFile), and
// FFmpeg opens that very file through the "file" protocol and may use no other protocol. Streams are read
// only for the first few pictures and sounds; the others keep what the file's headers say and are marked
// discarded (AVDISCARD_ALL), so no demuxer hands over their packets. The interrupt flag (may be null, must outlive the file) is checked by FFmpeg during
// blocking calls: once it is true they fail, and avError turns that into ErrorKind::cancelled.
class InputFile {
public:
    // How many picture tracks (cover art aside) and how many sound tracks are read; later ones are passed
    // over.
    static constexpr int tracksReadPerKind = 4;

    static Result<std::unique_ptr<InputFile>> open(const std::string& path, const std::atomic<bool>* interrupt);

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    AVFormatContext* context() const { return context_.get(); }
    const std::string& path() const { return path_; }
    // The file name alone, for messages.
    const std::string& displayName() const { return displayName_; }
    bool interrupted() const { return interrupt_ && interrupt_->load(std::memory_order_relaxed); }

private:
    InputFile() = default;
    static int interruptCallback(void* opaque);

    std::string path_;
    std::string displayName_;
    const std::atomic<bool>* interrupt_ = nullptr;
    FormatContextPtr context_;
};

}  // namespace lumivane::av
