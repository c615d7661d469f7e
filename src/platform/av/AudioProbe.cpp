/*
 * Opens a file with a restricted set of protocols and demuxers, reads its stream information and
 * returns the length of its longest audio stream. Failures of FFmpeg calls go through avError,
 * while a file without audio gets an error of its own.
 */
#include "platform/av/AudioProbe.h"

#include <algorithm>

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace lumivane::av {

Result<double> probeAudioSeconds(const std::string& path, const std::string& formats) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return avError(AVERROR(ENOMEM), "Couldn't open the file");
    av_opt_set(raw, "protocol_whitelist", "file", 0);
    av_opt_set(raw, "format_whitelist", formats.c_str(), 0);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", formats.c_str(), 0);
    // The explicit prefix keeps a colon in the path from being read as a protocol name.
    const std::string url = "file:" + path;
    // avformat_open_input frees the context itself when it fails.
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return avError(opened, "Couldn't open the file");
    // Ownership starts only after a successful open; from here each return closes the file.
    FormatContextPtr format(raw);
    if (const int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return avError(rc, "Couldn't read the file");

    // Stays -1 until an audio stream is seen. One of unknown length counts as 0, so it still
    // passes as sound.
    double seconds = -1;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* stream = raw->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // A duration of 441000 in a time base of 1/44100 is 10 seconds.
        double length = stream->duration != AV_NOPTS_VALUE ? stream->duration * av_q2d(stream->time_base) : 0;
        if (length <= 0 && raw->duration != AV_NOPTS_VALUE) length = static_cast<double>(raw->duration) / AV_TIME_BASE;
        seconds = std::max(seconds, length);
    }
    if (seconds < 0) return makeError(ErrorKind::unsupported, "The file has no sound.");
    return seconds;
}

}  // namespace lumivane::av
