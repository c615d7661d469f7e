#include "platform/av/InputFile.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/av/AvError.h"
#include "platform/av/MediaFile.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace lumivane::av {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& name) { return "“" + name + "”"; }

void quietenFFmpeg() {
    // Failures reach callers as Results with FFmpeg's words in them; its own chatter about damaged or
    // unusual files would only clutter the log.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// Refuses anything but an existing, non-empty regular file (following symbolic links) and gives its
// absolute path.
Result<fs::path> checkedLocalFile(const std::string& path) {
    if (path.empty())
        return makeError(ErrorKind::badInput, "No media file was named.");
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return makeError(ErrorKind::badInput, "The media file name " + inQuotes(path) + " can't be used.");
    absolute = absolute.lexically_normal();
    const std::string name = inQuotes(absolute.filename().string());
    const fs::file_status status = fs::status(absolute, ec);
    if (status.type() == fs::file_type::not_found)
        return makeError(ErrorKind::notFound, "There is no file " + name + ".");
    if (ec)
        return makeError(ErrorKind::io, "Couldn't look at " + name + ": " + ec.message() + ".");
    if (status.type() == fs::file_type::directory)
        return makeError(ErrorKind::badInput, name + " is a folder, not a media file.");
    if (status.type() != fs::file_type::regular)
        return makeError(ErrorKind::unsupported, name + " is not a regular file, so it can't be read as media.");
    const auto size = fs::file_size(absolute, ec);
    if (ec)
        return makeError(ErrorKind::io, "Couldn't look at " + name + ": " + ec.message() + ".");
    if (size == 0)
        return makeError(ErrorKind::badInput, name + " is empty.");
    return absolute;
}

}  // namespace

int InputFile::interruptCallback(void* opaque) {
    const auto* flag = static_cast<const std::atomic<bool>*>(opaque);
    return flag && flag->load(std::memory_order_relaxed) ? 1 : 0;
}

Result<std::unique_ptr<InputFile>> InputFile::open(const std::string& path, const std::atomic<bool>* interrupt) {
    quietenFFmpeg();
    auto checked = checkedLocalFile(path);
    if (!checked)
        return checked.error();

    std::unique_ptr<InputFile> file(new InputFile());
    file->path_ = checked->string();
    file->displayName_ = checked->filename().string();
    file->interrupt_ = interrupt;
    const std::string context = "Couldn't open " + inQuotes(file->displayName_);
    if (file->interrupted())
        return cancelledError();

    // avformat_open_input frees the context itself when it fails, so it is owned only once opened.
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return avError(AVERROR(ENOMEM), context);
    raw->interrupt_callback.callback = &InputFile::interruptCallback;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
    av_opt_set(raw, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + file->path_;
    if (int rc = avformat_open_input(&raw, url.c_str(), nullptr, nullptr); rc < 0)
        return avError(rc, context);
    file->context_.reset(raw);

    // In the containers this layer reads, pictures aren't decoded while the streams are read: their
    // headers carry sizes, aspect ratios, colour tags and timing, and decoding a few HD pictures here
    // would cost more than everything else together. Sound is still decoded where its headers fall
    // short, and other containers (converted before use) are read the usual way.
    AVFormatContext* format = file->context_.get();
    StreamOptions options(format->nb_streams);
    if (format->iformat && format->iformat->name && isReadableContainer(format->iformat->name))
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                options.set(i, "skip_frame", "all");
    if (int rc = avformat_find_stream_info(format, options.data()); rc < 0)
        return avError(rc, "Couldn't read the streams of " + inQuotes(file->displayName_));
    if (file->interrupted())
        return cancelledError();
    return file;
}

}  // namespace lumivane::av
