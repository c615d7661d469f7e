#pragma once

// One owner per FFmpeg object: each C handle lives in a unique_ptr whose deleter calls the matching free
// function, so decoding code never frees anything by hand.

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace lumivane::av {

struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;

// One option dictionary per stream, for avformat_find_stream_info (which may swap them for others);
// whatever they hold at the end is freed together.
class StreamOptions {
public:
    explicit StreamOptions(unsigned streams) : dictionaries_(streams, nullptr) {}
    ~StreamOptions() {
        for (AVDictionary*& dictionary : dictionaries_)
            av_dict_free(&dictionary);
    }
    StreamOptions(const StreamOptions&) = delete;
    StreamOptions& operator=(const StreamOptions&) = delete;

    void set(unsigned stream, const char* key, const char* value) {
        av_dict_set(&dictionaries_.at(stream), key, value, 0);
    }
    AVDictionary** data() { return dictionaries_.data(); }

private:
    std::vector<AVDictionary*> dictionaries_;
};

// A channel layout value; custom layouts own memory, released when it goes.
class ChannelLayout {
public:
    ChannelLayout() = default;
    ~ChannelLayout() { av_channel_layout_uninit(&layout_); }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;

    void copyFrom(const AVChannelLayout& other) { av_channel_layout_copy(&layout_, &other); }
    void setDefault(int channels) {
        av_channel_layout_uninit(&layout_);
        av_channel_layout_default(&layout_, channels);
    }
    AVChannelLayout* get() { return &layout_; }
    const AVChannelLayout* get() const { return &layout_; }

private:
    AVChannelLayout layout_{};
};

// Empty frames and packets; null only when memory ran out.
inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

}  // namespace lumivane::av
