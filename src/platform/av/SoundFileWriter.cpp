/*
 * Turns a span of floats into a one-channel audio file through FFmpeg's muxing calls, with no
 * encoder: the samples themselves are the packet payload. The container context is made first,
 * then its one stream is described, the file opened, and header, packets and trailer written in
 * that order. Each failure returns at once with the file's quoted name, and the local owner of the
 * context cleans up.
 */
#include "platform/av/SoundFileWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

namespace {

constexpr std::size_t packetFrames = 4096;

// An output context with its file, closed and freed together.
struct OutputFile {
    // Null until allocation succeeds. An early return before the file is opened leaves `pb` null,
    // so only the context is freed.
    AVFormatContext* context = nullptr;
    ~OutputFile() {
        if (!context) return;
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

}  // namespace

Result<void> writeMonoFloatCaf(const std::filesystem::path& path, std::span<const float> samples, int sampleRate) {
    const std::string name = "\"" + path.filename().string() + "\"";
    OutputFile output;
    int code = avformat_alloc_output_context2(&output.context, nullptr, "caf", path.c_str());
    if (code < 0 || !output.context) return avError(code, "Couldn't make " + name);
    AVStream* stream = avformat_new_stream(output.context, nullptr);
    if (!stream) return avError(AVERROR(ENOMEM), "Couldn't make " + name);
    AVCodecParameters* codec = stream->codecpar;
    codec->codec_type = AVMEDIA_TYPE_AUDIO;
    codec->codec_id = AV_CODEC_ID_PCM_F32LE;
    codec->format = AV_SAMPLE_FMT_FLT;
    codec->sample_rate = sampleRate;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->bits_per_coded_sample = 32;
    codec->block_align = 4;
    codec->bit_rate = static_cast<std::int64_t>(sampleRate) * 32;
    // One tick is one sample, so a packet's timestamp is simply the index of its first sample.
    stream->time_base = AVRational{1, sampleRate};

    code = avio_open(&output.context->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return avError(code, "Couldn't write " + name);
    // No creation time or encoder tag that would change from one write to the next.
    output.context->flags |= AVFMT_FLAG_BITEXACT;
    if ((code = avformat_write_header(output.context, nullptr)) < 0) return avError(code, "Couldn't write " + name);

    PacketPtr packet(av_packet_alloc());
    if (!packet) return avError(AVERROR(ENOMEM), "Couldn't write " + name);
    // 10000 samples go out as packets of 4096, 4096 and 1808. An empty span skips the loop and
    // still gets a header and trailer.
    for (std::size_t at = 0; at < samples.size(); at += packetFrames) {
        const std::size_t frames = std::min(packetFrames, samples.size() - at);
        if ((code = av_new_packet(packet.get(), static_cast<int>(frames * 4))) < 0)
            return avError(code, "Couldn't write " + name);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto bits = std::bit_cast<std::uint32_t>(samples[at + i]);
            // Lowest byte first whatever the machine's own order: 1.0f is 0x3F800000 and is stored
            // as 00 00 80 3F.
            for (int b = 0; b < 4; ++b) packet->data[i * 4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
        packet->pts = packet->dts = static_cast<std::int64_t>(at);
        packet->duration = static_cast<std::int64_t>(frames);
        packet->stream_index = stream->index;
        packet->time_base = stream->time_base;
        // Writing the header may have changed the stream's time base, so the sample counts are
        // converted to the one now in force.
        av_packet_rescale_ts(packet.get(), AVRational{1, sampleRate}, stream->time_base);
        code = av_write_frame(output.context, packet.get());
        // av_write_frame leaves the packet with the caller. Its buffer is released before the
        // result is checked, and before the next round allocates another.
        av_packet_unref(packet.get());
        if (code < 0) return avError(code, "Couldn't write " + name);
    }
    if ((code = av_write_trailer(output.context)) < 0) return avError(code, "Couldn't finish " + name);
    return {};
}

}  // namespace lumivane::av
