#include "platform/av/InputFile.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/av/AvError.h"
#include "platform/av/MediaFile.h"
#include "platform/files/RegularFile.h"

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

// The absolute path of a media file and the file itself, opened only when it is a regular, non-empty file
// (following symbolic links).
struct CheckedFile {
    fs::path absolute;
    RegularFile file;
};

Result<CheckedFile> checkedLocalFile(const std::string& path) {
    if (path.empty())
        return makeError(ErrorKind::badInput, "No media file was named.");
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return makeError(ErrorKind::badInput, "The media file name " + inQuotes(path) + " can't be used.");
    absolute = absolute.lexically_normal();
    auto file = RegularFile::open(absolute);
    if (!file)
        return file.error();
    if (file->size() == 0)
        return makeError(ErrorKind::badInput, inQuotes(absolute.filename().string()) + " is empty.");
    return CheckedFile{std::move(absolute), std::move(*file)};
}

// A file may hold hundreds of tracks. Only the first few pictures and sounds are looked into while the
// streams are read (each needs a decoder then); the others are passed over, so that a file of a thousand
// tracks costs about as much as one of a few. Cover art and other kinds of stream are passed over too.
//
// Marks the streams to pass over and hides their codec from avformat_find_stream_info (which would open
// a decoder for each); the returned list puts the codecs back afterwards.
std::vector<std::pair<AVStream*, AVCodecID>> passOverStreams(AVFormatContext& format) {
    std::vector<std::pair<AVStream*, AVCodecID>> passed;
    int pictures = 0, sounds = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        AVStream* stream = format.streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        const bool picture = type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
        const bool sound = type == AVMEDIA_TYPE_AUDIO;
        if ((picture && pictures++ < InputFile::tracksReadPerKind) || (sound && sounds++ < InputFile::tracksReadPerKind))
            continue;
        stream->discard = AVDISCARD_ALL;
        passed.emplace_back(stream, stream->codecpar->codec_id);
        stream->codecpar->codec_id = AV_CODEC_ID_NONE;
    }
    return passed;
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
    file->path_ = checked->absolute.string();
    file->displayName_ = checked->absolute.filename().string();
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
    // FFmpeg opens the very file checked above, through this process's descriptor of it.
    const std::string url = "file:" + checked->file.procPath();
    if (int rc = avformat_open_input(&raw, url.c_str(), nullptr, nullptr); rc < 0)
        return avError(rc, context);
    file->context_.reset(raw);

    // In the containers this layer reads, pictures aren't decoded while the streams are read: their
    // headers carry sizes, aspect ratios, colour tags and timing, and decoding a few HD pictures here
    // would cost more than everything else together. Sound is still decoded where its headers fall
    // short, and other containers (converted before use) are read the usual way.
    //
    // An H.264 decoder told to pass over every picture never reads a slice header, so it can't tell how
    // many pictures it holds back, and the reading went on to its five-second limit (megabytes of HD
    // packets, read and thrown away). Told to pass over all but keyframes it reads the first keyframe's
    // header, which tells, and the reading stops there with the same stream details.
    AVFormatContext* format = file->context_.get();
    StreamOptions options(format->nb_streams);
    if (format->iformat && format->iformat->name && isReadableContainer(format->iformat->name))
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (const AVCodecParameters* codec = format->streams[i]->codecpar; codec->codec_type == AVMEDIA_TYPE_VIDEO)
                options.set(i, "skip_frame", codec->codec_id == AV_CODEC_ID_H264 ? "nonkey" : "all");
    const auto passedOver = passOverStreams(*format);
    const int rc = avformat_find_stream_info(format, options.data());
    for (auto [stream, codec] : passedOver)
        stream->codecpar->codec_id = codec;
    if (rc < 0)
        return avError(rc, "Couldn't read the streams of " + inQuotes(file->displayName_));
    if (file->interrupted())
        return cancelledError();
    return file;
}

}  // namespace lumivane::av
