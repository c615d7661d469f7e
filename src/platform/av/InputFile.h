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
// Only regular files are opened, through the "file" protocol with an absolute path, and FFmpeg may use
// no other protocol. The interrupt flag (may be null, must outlive the file) is checked by FFmpeg during
// blocking calls: once it is true they fail, and avError turns that into ErrorKind::cancelled.
class InputFile {
public:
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
