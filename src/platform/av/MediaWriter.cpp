#include "platform/av/MediaWriter.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"
#include "platform/av/DecodedPlanes.h"
#include "platform/av/PictureBudget.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace lumivane::av {

namespace {

// The x264 and x265 speed preset of every export: a good picture at the asked bit rate without making
// the person wait for the slower presets' last few percent.
constexpr const char* encoderPreset = "fast";
constexpr int sampleRate = 48000;
constexpr int channels = 2;
// Frames per PCM packet of a WAVE file (a tenth of a second).
constexpr int pcmFramesPerPacket = 4800;

struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const {
        if (!context) return;
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;

// BT.709 primaries, transfer and matrix, limited range: the tags of the stream and of every picture.
template <class Tagged>
void tagBt709(Tagged& target) {
    target.color_primaries = AVCOL_PRI_BT709;
    target.color_trc = AVCOL_TRC_BT709;
    target.colorspace = AVCOL_SPC_BT709;
    target.color_range = AVCOL_RANGE_MPEG;
}

std::string inQuotes(const std::string& name) { return "“" + name + "”"; }

}  // namespace

struct MediaWriter::Output {
    OutputContextPtr context;
    std::filesystem::path path;
    std::string name;
    std::mutex lock;  // the file: header, packets, trailer

    // Hands an encoded packet of the stream to the file.
    Result<void> write(AVPacket* packet, int streamIndex, AVRational encoderTimeBase) {
        packet->stream_index = streamIndex;
        av_packet_rescale_ts(packet, encoderTimeBase, context->streams[streamIndex]->time_base);
        std::lock_guard guard(lock);
        const int code = av_interleaved_write_frame(context.get(), packet);
        if (code < 0) return avError(code, "Couldn't write " + inQuotes(name));
        return {};
    }
};

namespace {

// Sends the frame (null: the end) to an encoder whose packets go nowhere (a first pass), and drops
// what it gives, through `packet`.
Result<void> encodeForNothing(AVCodecContext* encoder, AVPacket* packet, const AVFrame* frame) {
    int code = avcodec_send_frame(encoder, frame);
    while (code >= 0) {
        code = avcodec_receive_packet(encoder, packet);
        av_packet_unref(packet);
    }
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
    return avError(code, "Couldn't encode the video");
}

}  // namespace

// One encoder and its stream; drained into the file after every frame it is given.
struct Encoder {
    CodecContextPtr codec;
    int streamIndex = -1;
    PacketPtr packet = makePacket();

    // Sends the frame (null: the end) and writes every packet the encoder has ready.
    Result<void> encode(const AVFrame* frame, MediaWriter::Output& output, const char* what) {
        int code = avcodec_send_frame(codec.get(), frame);
        if (code < 0) return avError(code, std::string("Couldn't encode the ") + what);
        while (true) {
            code = avcodec_receive_packet(codec.get(), packet.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
            if (code < 0) return avError(code, std::string("Couldn't encode the ") + what);
            Result<void> written = output.write(packet.get(), streamIndex, codec->time_base);
            av_packet_unref(packet.get());
            if (!written) return written;
        }
    }
};

struct MediaWriter::Picture {
    FramePtr frame;
    bool decoded = false;  // the decoder's own planes, not a buffer of ours
};

struct MediaWriter::Video {
    Encoder encoder;
    VideoEncoding encoding;
    // With two passes, the first pass's encoder until finishFirstPass; the encoder above is made then.
    CodecContextPtr firstPass;
    int width = 0, height = 0;
    // Converters not in use, each with the source size it was made for, and frames the encoder is done
    // with, for the next conversions. Several conversions may run at once, each with a converter of its
    // own.
    struct Converter {
        SwsContextPtr context;
        int sourceWidth = 0, sourceHeight = 0;
    };
    std::mutex spareLock;
    std::vector<Converter> converters;
    std::vector<FramePtr> spare;
};

struct MediaWriter::Audio {
    Encoder encoder;
    FramePtr frame = makeFrame();
    int frameSize = 0;    // frames per encoded frame
    int filled = 0;       // frames waiting in `frame`
    std::int64_t pts = 0; // frames handed to the encoder
    bool pcm = false;
};

Result<std::unique_ptr<MediaWriter>> MediaWriter::open(const std::filesystem::path& path, Container container,
                                                       const std::string& shownName) {
    auto writer = std::unique_ptr<MediaWriter>(new MediaWriter());
    writer->output_ = std::make_unique<Output>();
    Output& output = *writer->output_;
    output.path = path;
    output.name = shownName.empty() ? path.filename().string() : shownName;
    AVFormatContext* context = nullptr;
    int code = avformat_alloc_output_context2(&context, nullptr, container == Container::mp4 ? "mp4" : "wav",
                                              path.c_str());
    if (code < 0 || !context) return avError(code, "Couldn't make " + inQuotes(output.name));
    output.context.reset(context);
    code = avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return avError(code, "Couldn't write " + inQuotes(output.name));
    writer->removePassFile();  // left by an earlier write to this path that never finished
    return writer;
}

MediaWriter::~MediaWriter() {
    if (video_ && video_->encoding.twoPasses) removePassFile();
}

std::filesystem::path MediaWriter::passFile() const {
    std::filesystem::path file = output_->path;
    return file += ".pass";
}

void MediaWriter::removePassFile() const {
    // The encoder writes its measurements under a second name first (left behind if the process died).
    std::error_code ignored;
    std::filesystem::remove(passFile(), ignored);
    std::filesystem::path temporary = passFile();
    std::filesystem::remove(temporary += ".temp", ignored);
}

namespace {

// Which of an encoding's passes an encoder is set up for.
enum class Pass { only, first, second };

// The quantiser of a first pass, near where the second pass will land for the bit rate, so that the
// first pass measures pictures much like those the second makes: about 26 at 0.05 bits a pixel, six
// more for every halving of the bits.
int firstPassQuantiser(const VideoEncoding& encoding) {
    const double pixelsPerSecond = static_cast<double>(encoding.width) * encoding.height / encoding.frameDuration.seconds();
    const double bitsPerPixel = static_cast<double>(encoding.bitRate) / std::max(pixelsPerSecond, 1.0);
    if (!(bitsPerPixel > 0)) return 26;
    return static_cast<int>(std::lround(std::clamp(26 - 6 * std::log2(bitsPerPixel / 0.05), 10.0, 40.0)));
}

// An encoder for the encoding's pictures, opened; the pass file carries the first pass's measurements
// to the second.
Result<CodecContextPtr> openVideoEncoder(const VideoEncoding& encoding, bool globalHeader, Pass pass,
                                         const std::filesystem::path& passFile) {
    const bool hevc = encoding.codec == VideoEncoding::Codec::hevc;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) return makeError(ErrorKind::unsupported, "The video encoder isn't available.");
    CodecContextPtr context(avcodec_alloc_context3(codec));
    AVCodecContext* c = context.get();
    if (!c) return makeError(ErrorKind::failed, "Out of memory.");
    c->width = encoding.width;
    c->height = encoding.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{static_cast<int>(encoding.frameDuration.value), encoding.frameDuration.timescale};
    c->framerate = av_inv_q(c->time_base);
    c->bit_rate = pass == Pass::first ? 0 : encoding.bitRate;
    c->gop_size = encoding.keyFrameInterval;
    tagBt709(*c);
    c->thread_count = 0;  // as many encoder threads as the machine has cores
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", encoderPreset, 0);
    std::string x264Params;
    // The encoder keeps a picture per thread and per frame it looks ahead: large pictures get fewer of
    // both, within the encoder's budget (which the preset's own numbers stay inside up to 4K). Past that,
    // each picture held costs the encoder about four bare pictures (padding, half-pel planes and a
    // quarter-size copy), and the largest keep a single reference picture.
    int held = picturesWithinBudget(yuv420Bytes(encoding.width, encoding.height), 64, encoderBudgetBytes);
    if (held < 64) {
        held = picturesWithinBudget(4 * yuv420Bytes(encoding.width, encoding.height), 64, encoderBudgetBytes);
        c->thread_count = std::max(1, held / 4);
        c->max_b_frames = held < 16 ? 0 : 2;
        if (held < 8) c->refs = 1;
        const std::string lookahead = std::to_string(std::max(0, held - c->thread_count - 1));
        if (hevc)
            av_dict_set(&options, "x265-params",
                        ("log-level=error:frame-threads=" + std::to_string(c->thread_count) + ":rc-lookahead=" +
                         lookahead + ":bframes=" + std::to_string(c->max_b_frames))
                            .c_str(),
                        0);
        else
            av_dict_set(&options, "rc-lookahead", lookahead.c_str(), 0);
        // Where even two such pictures don't fit, motion is searched in whole pixels only, so that the
        // reference pictures carry no half-pel planes (three more full-size luma planes each). The frame
        // rate is declared constant (as it is): the rate control then keeps no extra input picture for
        // timing, and the pictures come out the same.
        if (!hevc && held < 4) x264Params = "subme=0:force-cfr=1";
    }
    if (!hevc && pass != Pass::only) {
        // Two passes: the first at a constant quantiser, the second from its measurements. Neither then
        // looks at quarter-size copies of the pictures, as long as no scene cuts are looked for and no
        // weighted prediction is tried (the first pass's picture types and the key frame interval stand).
        x264Params += std::string(x264Params.empty() ? "" : ":") + "scenecut=0:weightp=0:mbtree=0";
        c->flags |= pass == Pass::first ? AV_CODEC_FLAG_PASS1 : AV_CODEC_FLAG_PASS2;
        av_dict_set(&options, "stats", passFile.c_str(), 0);
        if (pass == Pass::first) av_dict_set(&options, "qp", std::to_string(firstPassQuantiser(encoding)).c_str(), 0);
    }
    if (!x264Params.empty()) av_dict_set(&options, "x264-params", x264Params.c_str(), 0);
    if (hevc) {
        if (!av_dict_get(options, "x265-params", nullptr, 0)) av_dict_set(&options, "x265-params", "log-level=error", 0);
    } else {
        c->profile = FF_PROFILE_H264_HIGH;
        av_dict_set(&options, "profile", "high", 0);
    }
    const int code = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (code < 0) return avError(code, "The video encoder refused the picture size");
    return context;
}

// The stream's parameters from its encoder.
void describeStream(AVStream& stream, const AVCodecContext& encoder, bool hevc) {
    avcodec_parameters_from_context(stream.codecpar, &encoder);
    if (hevc) stream.codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');  // the tag players expect in MP4
    stream.time_base = encoder.time_base;
    stream.avg_frame_rate = encoder.framerate;
}

}  // namespace

Result<void> MediaWriter::addVideoInput(const VideoEncoding& asked) {
    AVFormatContext* context = output_->context.get();
    VideoEncoding encoding = asked;
    const bool hevc = encoding.codec == VideoEncoding::Codec::hevc;
    encoding.twoPasses = encoding.twoPasses && !hevc;
    if (!avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264"))
        return makeError(ErrorKind::unsupported, "The video encoder isn't available.");
    const AVCodecID id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    if (avformat_query_codec(context->oformat, id, FF_COMPLIANCE_NORMAL) != 1)
        return makeError(ErrorKind::unsupported, "The file type takes no video.");

    auto video = std::make_unique<Video>();
    if (!video->encoder.packet) return makeError(ErrorKind::failed, "Out of memory.");
    const bool globalHeader = context->oformat->flags & AVFMT_GLOBALHEADER;
    // With two passes, the first pass's encoder stands in until finishFirstPass: the stream's parameters
    // come from the second's.
    auto opened = openVideoEncoder(encoding, globalHeader, encoding.twoPasses ? Pass::first : Pass::only, passFile());
    if (!opened) return opened.error();
    (encoding.twoPasses ? video->firstPass : video->encoder.codec) = std::move(*opened);

    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream) return makeError(ErrorKind::failed, "Out of memory.");
    if (!encoding.twoPasses) describeStream(*stream, *video->encoder.codec, hevc);
    video->encoder.streamIndex = stream->index;
    video->encoding = encoding;
    video->width = encoding.width;
    video->height = encoding.height;
    video_ = std::move(video);
    return {};
}

Result<void> MediaWriter::addAudioInput(const AudioEncoding& encoding) {
    AVFormatContext* context = output_->context.get();
    const bool pcm = encoding.codec == AudioEncoding::Codec::pcm24;
    const AVCodec* codec = pcm ? avcodec_find_encoder(AV_CODEC_ID_PCM_S24LE) : avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return makeError(ErrorKind::unsupported, "The sound encoder isn't available.");

    auto audio = std::make_unique<Audio>();
    audio->pcm = pcm;
    audio->encoder.codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = audio->encoder.codec.get();
    if (!c || !audio->frame || !audio->encoder.packet) return makeError(ErrorKind::failed, "Out of memory.");
    c->sample_rate = sampleRate;
    c->sample_fmt = pcm ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&c->ch_layout, channels);
    c->time_base = AVRational{1, sampleRate};
    if (!pcm) c->bit_rate = encoding.bitRate;
    if (pcm) c->bits_per_raw_sample = 24;
    if (context->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int code = avcodec_open2(c, codec, nullptr);
    if (code < 0) return avError(code, "Couldn't set up the sound encoder");

    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream) return makeError(ErrorKind::failed, "Out of memory.");
    avcodec_parameters_from_context(stream->codecpar, c);
    stream->time_base = c->time_base;
    audio->encoder.streamIndex = stream->index;

    audio->frameSize = c->frame_size > 0 ? c->frame_size : pcmFramesPerPacket;
    AVFrame* frame = audio->frame.get();
    frame->format = c->sample_fmt;
    frame->sample_rate = sampleRate;
    frame->nb_samples = audio->frameSize;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return makeError(ErrorKind::failed, "Out of memory.");
    audio_ = std::move(audio);
    return {};
}

bool MediaWriter::firstPassNeeded() const { return video_ && video_->firstPass; }

Result<void> MediaWriter::appendFirstPass(std::shared_ptr<Picture> picture, std::int64_t index) {
    Video& video = *video_;
    if (!video.firstPass) return makeError(ErrorKind::failed, "The pictures have no first pass.");
    AVFrame* frame = picture->frame.get();
    frame->pts = index;
    Result<void> measured = encodeForNothing(video.firstPass.get(), video.encoder.packet.get(), frame);
    recycle(std::move(picture));
    return measured;
}

Result<void> MediaWriter::finishFirstPass() {
    Video& video = *video_;
    if (!video.firstPass) return makeError(ErrorKind::failed, "The pictures have no first pass.");
    Result<void> drained = encodeForNothing(video.firstPass.get(), video.encoder.packet.get(), nullptr);
    // Closing the first pass's encoder writes its measurements; its memory is gone before the second's
    // is taken.
    video.firstPass.reset();
    if (!drained) return drained;
    AVFormatContext* context = output_->context.get();
    auto opened = openVideoEncoder(video.encoding, context->oformat->flags & AVFMT_GLOBALHEADER, Pass::second, passFile());
    removePassFile();  // read whole by the encoder when it opened
    if (!opened) return opened.error();
    video.encoder.codec = std::move(*opened);
    describeStream(*context->streams[video.encoder.streamIndex], *video.encoder.codec,
                   video.encoding.codec == VideoEncoding::Codec::hevc);
    return {};
}

Result<void> MediaWriter::start() {
    if (firstPassNeeded()) return makeError(ErrorKind::failed, "The pictures' first pass isn't finished.");
    AVDictionary* options = nullptr;
    if (video_) av_dict_set(&options, "movflags", "+faststart", 0);  // the index at the front
    std::lock_guard guard(output_->lock);
    const int code = avformat_write_header(output_->context.get(), &options);
    av_dict_free(&options);
    if (code < 0) return avError(code, "Couldn't write " + inQuotes(output_->name));
    started_ = true;
    return {};
}

Result<std::shared_ptr<MediaWriter::Picture>> MediaWriter::convertVideo(const VideoFrame& input) {
    Video& video = *video_;
    auto picture = std::make_shared<Picture>();
    // Decoded planes of the encoder's own size and kind are taken as they are (the encoder copies them).
    if (input.planes && input.planes->width() == video.width && input.planes->height() == video.height) {
        picture->frame = makeFrame();
        picture->decoded = true;
        if (!picture->frame || av_frame_ref(picture->frame.get(), &input.planes->frame()) < 0)
            return makeError(ErrorKind::failed, "Out of memory.");
        tagBt709(*picture->frame);
        return picture;
    }
    auto converted = withPixels(input);
    if (!converted) return converted.error();
    const VideoFrame& source = *converted;
    Video::Converter converter;
    {
        std::lock_guard guard(video.spareLock);
        if (!video.converters.empty()) {
            converter = std::move(video.converters.back());
            video.converters.pop_back();
        }
        if (!video.spare.empty()) {
            picture->frame = std::move(video.spare.back());
            video.spare.pop_back();
        }
    }
    if (!converter.context || converter.sourceWidth != source.width || converter.sourceHeight != source.height) {
        converter.context.reset(sws_getContext(source.width, source.height, AV_PIX_FMT_BGRA, video.width,
                                               video.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                               nullptr));
        if (!converter.context) return makeError(ErrorKind::failed, "Couldn't convert the picture for encoding.");
        // BT.709 both ways (the default would be BT.601, which shifts colours); full-range RGB in,
        // limited-range Y'CbCr out.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter.context.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        converter.sourceWidth = source.width;
        converter.sourceHeight = source.height;
    }
    if (!picture->frame) {
        picture->frame = makeFrame();
        AVFrame* frame = picture->frame.get();
        if (!frame) return makeError(ErrorKind::failed, "Out of memory.");
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = video.width;
        frame->height = video.height;
        tagBt709(*frame);
        if (av_frame_get_buffer(frame, 0) < 0) return makeError(ErrorKind::failed, "Out of memory.");
    }
    AVFrame* frame = picture->frame.get();
    // The encoder may still hold a picture made from this memory: then the frame gets new memory.
    if (av_frame_make_writable(frame) < 0) return makeError(ErrorKind::failed, "Out of memory.");
    const std::uint8_t* planes[1] = {source.pixels->data()};
    const int strides[1] = {source.bytesPerLine};
    const int rows = sws_scale(converter.context.get(), planes, strides, 0, source.height, frame->data,
                               frame->linesize);
    if (rows <= 0) return avError(rows < 0 ? rows : AVERROR_BUG, "Couldn't convert the picture for encoding");
    std::lock_guard guard(video.spareLock);
    video.converters.push_back(std::move(converter));
    return picture;
}

Result<void> MediaWriter::appendVideo(std::shared_ptr<Picture> picture, std::int64_t index) {
    Video& video = *video_;
    AVFrame* frame = picture->frame.get();
    frame->pts = index;
    Result<void> encoded = video.encoder.encode(frame, *output_, "video");
    recycle(std::move(picture));
    return encoded;
}

void MediaWriter::recycle(std::shared_ptr<Picture> picture) {
    if (picture->decoded) {  // the encoder has its copy: the decoder gets its buffers back
        picture->frame.reset();
        return;
    }
    Video& video = *video_;
    std::lock_guard guard(video.spareLock);
    if (video.spare.size() < 8) video.spare.push_back(std::move(picture->frame));
}

Result<void> MediaWriter::finishVideo() { return video_->encoder.encode(nullptr, *output_, "video"); }

namespace {

// Full scale of 24-bit samples carried in the top bits of 32-bit ones.
std::int32_t pcm24(float value) {
    const float clipped = std::clamp(value, -1.0f, 1.0f);
    return static_cast<std::int32_t>(std::lrint(clipped * 8388607.0f)) * 256;
}

}  // namespace

Result<void> MediaWriter::appendAudio(const float* interleaved, std::size_t frames) {
    Audio& audio = *audio_;
    std::size_t used = 0;
    while (used < frames) {
        if (audio.filled == 0 && av_frame_make_writable(audio.frame.get()) < 0)
            return makeError(ErrorKind::failed, "Out of memory.");
        AVFrame* frame = audio.frame.get();
        const std::size_t take = std::min<std::size_t>(frames - used, audio.frameSize - audio.filled);
        const float* in = interleaved + used * channels;
        if (audio.pcm) {
            auto* out = reinterpret_cast<std::int32_t*>(frame->data[0]) + audio.filled * channels;
            for (std::size_t i = 0; i < take * channels; ++i) out[i] = pcm24(in[i]);
        } else {
            auto* left = reinterpret_cast<float*>(frame->data[0]) + audio.filled;
            auto* right = reinterpret_cast<float*>(frame->data[1]) + audio.filled;
            for (std::size_t i = 0; i < take; ++i) {
                left[i] = in[2 * i];
                right[i] = in[2 * i + 1];
            }
        }
        audio.filled += static_cast<int>(take);
        used += take;
        if (audio.filled == audio.frameSize) {
            frame->nb_samples = audio.frameSize;
            frame->pts = audio.pts;
            audio.pts += audio.filled;
            audio.filled = 0;
            Result<void> encoded = audio.encoder.encode(frame, *output_, "sound");
            if (!encoded) return encoded;
        }
    }
    return {};
}

Result<void> MediaWriter::finishAudio() {
    Audio& audio = *audio_;
    if (audio.filled > 0) {
        AVFrame* frame = audio.frame.get();
        frame->nb_samples = audio.filled;  // a short last frame
        frame->pts = audio.pts;
        audio.pts += audio.filled;
        audio.filled = 0;
        Result<void> encoded = audio.encoder.encode(frame, *output_, "sound");
        frame->nb_samples = audio.frameSize;
        if (!encoded) return encoded;
    }
    return audio.encoder.encode(nullptr, *output_, "sound");
}

void MediaWriter::close() {
    std::lock_guard guard(output_->lock);
    AVFormatContext* context = output_->context.get();
    if (context->pb) avio_closep(&context->pb);
}

Result<void> MediaWriter::finish() {
    std::lock_guard guard(output_->lock);
    AVFormatContext* context = output_->context.get();
    int code = av_write_trailer(context);
    if (code < 0) return avError(code, "Couldn't finish " + inQuotes(output_->name));
    code = avio_closep(&context->pb);
    if (code < 0) return avError(code, "Couldn't finish " + inQuotes(output_->name));
    return {};
}

}  // namespace lumivane::av
