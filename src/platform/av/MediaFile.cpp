/*
 * Opens a media file through InputFile, turns each FFmpeg stream into a TrackInfo of plain values,
 * and closes the file again when the probe returns. trackOf does the work per stream, drawing on
 * small helpers for times, display transform, transfer curve and limits. A track can be listed and
 * still not be decodable: the codec policy, a missing decoder or a refusal sentence each rule it
 * out. The container policy is applied last, over the whole file. Nothing is shared between calls.
 */
#include "platform/av/MediaFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/av/InputFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace lumivane::av {

namespace {

// The timestamp must be a real one: callers test for AV_NOPTS_VALUE first, since that marker would
// convert to a huge negative time.
double seconds(int64_t ts, AVRational base) { return static_cast<double>(ts) * av_q2d(base); }

// FFmpeg writes an unknown rate as 0/0 or 0/1; both give 0 here, which callers read as "unknown".
double rateOf(AVRational rate) { return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0; }

// The stream's own numbers win over the container's, and a start known to neither stays 0.
TimeRange rangeOf(const AVFormatContext& format, const AVStream& stream) {
    TimeRange range;
    if (stream.start_time != AV_NOPTS_VALUE)
        range.start = seconds(stream.start_time, stream.time_base);
    else if (format.start_time != AV_NOPTS_VALUE)
        range.start = seconds(format.start_time, AV_TIME_BASE_Q);

    // A duration of zero counts as unknown, like a missing one, and falls through to the
    // container's.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        range.duration = seconds(stream.duration, stream.time_base);
    } else if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        // The rest of the container from where this stream starts.
        const double containerStart =
            format.start_time != AV_NOPTS_VALUE ? seconds(format.start_time, AV_TIME_BASE_Q) : 0.0;
        // With a container from 0 s lasting 10 s and a stream starting at 2 s without a duration,
        // the end is 10 and the stream gets 8 s. A stream starting after that end gets 0, not a
        // negative length.
        const double containerEnd = containerStart + seconds(format.duration, AV_TIME_BASE_Q);
        range.duration = std::max(0.0, containerEnd - range.start);
    }
    return range;
}

// The display matrix gives only the linear part reliably (demuxers differ on the translation), so the
// translation is worked out to put the displayed picture at the origin.
AffineTransform transformOf(const AVStream& stream, double width, double height) {
    // Starts as the identity, which is what a stream without a complete matrix gets.
    AffineTransform t;
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return t;
    // Copied out instead of cast, because side data is raw bytes and the rotation check below
    // wants an int32_t array.
    std::array<int32_t, 9> matrix{};
    std::memcpy(matrix.data(), data, sizeof(int32_t) * 9);
    // FFmpeg's layout is [a b u; c d v; x y w] in 16.16 fixed point, and it maps (p, q) to
    // (a*p + c*q + x, b*p + d*q + y): the same reading as ours.
    constexpr double unit = 65536.0;
    // Indices 2 and 5 are u and v, and 6 and 7 the translation, so all four are passed over. An
    // entry of 65536 reads as 1; 65535 reads as about 0.99998, which the rounding below brings to
    // 1.
    t.a = matrix[0] / unit;
    t.b = matrix[1] / unit;
    t.c = matrix[3] / unit;
    t.d = matrix[4] / unit;
    if (!std::isfinite(av_display_rotation_get(matrix.data())))
        return AffineTransform{};  // degenerate: ignore it
    // Whole numbers for the common quarter turns and flips, so callers can compare exactly.
    for (double* v : {&t.a, &t.b, &t.c, &t.d})
        if (std::abs(*v - std::round(*v)) < 1e-4)
            *v = std::round(*v) + 0.0;  // + 0.0 turns -0 into 0
    // These are the picture's four corners after the linear part; the smallest x and y are what
    // the translation must cancel. For 1920 × 1080 with (0, 1, -1, 0), x takes 0 and -1080 and y
    // takes 0 and 1920, so tx is 1080 and ty is 0.
    const double xs[] = {0.0, t.a * width, t.c * height, t.a * width + t.c * height};
    const double ys[] = {0.0, t.b * width, t.d * height, t.b * width + t.d * height};
    t.tx = -*std::min_element(std::begin(xs), std::end(xs)) + 0.0;
    t.ty = -*std::min_element(std::begin(ys), std::end(ys)) + 0.0;
    return t;
}

ColorTransfer transferOf(AVColorTransferCharacteristic trc) {
    switch (trc) {
        case AVCOL_TRC_ARIB_STD_B67:
            return ColorTransfer::hlg;
        case AVCOL_TRC_SMPTE2084:
            return ColorTransfer::pq;
        default:
            return ColorTransfer::standard;
    }
}

std::string sizeText(double width, double height) {
    return std::to_string(static_cast<long long>(width)) + " \u00D7 " + std::to_string(static_cast<long long>(height));
}

// Why a picture of this coded size and pixel aspect can't be used; empty when it can.
std::string pictureRefusal(int width, int height, double aspect) {
    // Tests the coded size, before any widening by the pixel aspect. Exactly maximumPictureSide
    // still passes.
    if (width > maximumPictureSide || height > maximumPictureSide)
        return "Its pictures are " + sizeText(width, height) + " pixels; the editor reads pictures up to " +
               std::to_string(maximumPictureSide) + " pixels a side.";
    // Written as a negated range so that a NaN aspect would be refused too. An aspect of 0.005 is
    // below 1/100 and is reported the other way up, as 200 times as high as wide.
    if (!(aspect >= 1 / maximumPixelAspect && aspect <= maximumPixelAspect))
        return "Its pixels are " + std::to_string(std::lround(aspect >= 1 ? aspect : 1 / aspect)) + " times as " +
               (aspect >= 1 ? "wide as they are high" : "high as they are wide") + "; the editor reads pixels "
               "up to 100 times wider or higher than square.";
    return {};
}

// Why sound of this shape can't be used; empty when it can.
std::string soundRefusal(int channels, int sampleRate) {
    // Only the first failing check is reported. Both ends of the sample rate range are themselves
    // allowed.
    if (channels < 1) return "Its sound has no channels.";
    if (channels > maximumChannels)
        return "Its sound has " + std::to_string(channels) + " channels; the editor reads up to " +
               std::to_string(maximumChannels) + ".";
    if (sampleRate < lowestSampleRate || sampleRate > highestSampleRate)
        return "Its sound is sampled at " + std::to_string(sampleRate) + " Hz, outside " +
               std::to_string(lowestSampleRate) + "\u2026" + std::to_string(highestSampleRate) + " Hz.";
    return {};
}

// Fills in what applies to every kind of stream first, then the part for its kind, and settles
// refusals last, since they override the decodable flag set from the codec.
TrackInfo trackOf(const AVFormatContext& format, const AVStream& stream) {
    const AVCodecParameters& codec = *stream.codecpar;
    TrackInfo track;
    track.streamIndex = stream.index;
    track.codecId = static_cast<int>(codec.codec_id);
    if (const char* name = avcodec_get_name(codec.codec_id))
        track.codecName = name;
    // Both are needed: the policy may allow a codec for which the linked FFmpeg was built without
    // a decoder.
    track.decodable = isReadableCodec(track.codecId) && avcodec_find_decoder(codec.codec_id) != nullptr;
    track.range = rangeOf(format, stream);

    switch (codec.codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            // Cover art arrives as a video stream, so it has to be caught before the video fields
            // are filled in.
            if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) {
                track.type = TrackType::other;  // cover art, not a moving picture
                track.decodable = false;
                break;
            }
            track.type = TrackType::video;
            // FFmpeg's function takes non-const pointers, hence the casts. Without a frame to look
            // at, it goes by what the container and the codec parameters say.
            const AVRational sar = av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(&format),
                                                                const_cast<AVStream*>(&stream), nullptr);
            // An unknown aspect comes as 0/1 and is taken as square pixels.
            const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
            if (track.refusal.empty()) track.refusal = pictureRefusal(codec.width, codec.height, aspect);
            // A coded width of 1440 with 4:3 pixels gives a natural width of 1920. The transform
            // below depends on both natural sizes, so they must be set first.
            track.naturalWidth = std::round(codec.width * aspect);
            track.naturalHeight = codec.height;
            track.preferredTransform = transformOf(stream, track.naturalWidth, track.naturalHeight);
            track.nominalFrameRate = rateOf(stream.avg_frame_rate);
            if (track.nominalFrameRate == 0)
                track.nominalFrameRate = rateOf(stream.r_frame_rate);
            track.transfer = transferOf(codec.color_trc);
            // The track's own tag, else the file's (key matched without regard to case).
            for (const AVDictionary* tags : {static_cast<const AVDictionary*>(stream.metadata),
                                             static_cast<const AVDictionary*>(format.metadata)})
                if (const AVDictionaryEntry* entry = av_dict_get(tags, "LogTransferFunction", nullptr, 0)) {
                    track.logTransferFunction = entry->value;
                    // Leaves only the loop over the two dictionaries, so the track's tag is not
                    // overwritten by the file's.
                    break;
                }
            break;
        }
        case AVMEDIA_TYPE_AUDIO:
            track.type = TrackType::audio;
            track.sampleRate = codec.sample_rate;
            track.channels = codec.ch_layout.nb_channels;
            if (track.refusal.empty()) track.refusal = soundRefusal(track.channels, track.sampleRate);
            break;
        default:
            track.type = TrackType::other;
            track.decodable = false;
            break;
    }
    // A stream set to be discarded delivers no packets, so it can't be read even if its codec is
    // fine. This replaces any refusal found above; other kinds of stream keep theirs empty.
    if (stream.discard == AVDISCARD_ALL && track.type != TrackType::other)
        track.refusal = "It has more tracks of this kind than the editor reads (the first " +
                        std::to_string(InputFile::tracksReadPerKind) + ").";
    // Has to come after every place that sets a refusal, so that a refused track is never reported
    // as decodable.
    if (!track.refusal.empty())
        track.decodable = false;
    return track;
}

}  // namespace

double MediaFileInfo::duration() const {
    double seconds = 0;
    // Tracks of every type count, decodable or not. Video from 0 to 10 s and sound from 0.5 s
    // lasting 10 s give 10.5.
    for (const TrackInfo& track : tracks) seconds = std::max(seconds, track.range.end());
    return seconds;
}

Result<MediaFileInfo> probeMediaFile(const std::string& path, const std::atomic<bool>* cancel) {
    auto input = InputFile::open(path, cancel);
    if (!input)
        return input.error();
    // Borrowed from input, which must stay alive while streams are read. What goes into info is
    // held by value and outlives it.
    const AVFormatContext& format = *(*input)->context();

    MediaFileInfo info;
    info.path = (*input)->path();
    info.formatName = format.iformat && format.iformat->name ? format.iformat->name : "";
    bool anyDecodable = false;
    // Streams that can't be used are added too, so a track's place in the list matches its
    // stream's place in the file.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        info.tracks.push_back(trackOf(format, *format.streams[i]));
        anyDecodable = anyDecodable || info.tracks.back().decodable;
    }
    // Both halves matter: H.264 in an AVI file is a decodable track, yet the file is not playable.
    info.playable = isReadableContainer(info.formatName) && anyDecodable;
    return info;
}

bool isReadableContainer(std::string_view formatName) {
    static constexpr std::string_view readable[] = {
        "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "wav", "aiff", "mp3", "flac", "ogg", "caf",
    };
    // Compares the whole name as the demuxer gives it, so "mp4" alone is not found.
    return std::find(std::begin(readable), std::end(readable), formatName) != std::end(readable);
}

bool isReadableCodec(int codecId) {
    switch (static_cast<AVCodecID>(codecId)) {
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_PRORES:
        case AV_CODEC_ID_VP9:
        case AV_CODEC_ID_AV1:
        case AV_CODEC_ID_MJPEG:
        case AV_CODEC_ID_AAC:
        case AV_CODEC_ID_ALAC:
        case AV_CODEC_ID_MP3:
        case AV_CODEC_ID_FLAC:
        case AV_CODEC_ID_OPUS:
        case AV_CODEC_ID_VORBIS:
            return true;
        default:
            break;
    }
    // Every PCM variant, whatever its sample format, byte order or framing.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(static_cast<AVCodecID>(codecId));
    // The name has to begin with "pcm_": "pcm_s24le" passes and "adpcm_ms" does not. An id FFmpeg
    // doesn't know has no descriptor and is not readable.
    return descriptor && descriptor->type == AVMEDIA_TYPE_AUDIO && std::string_view(descriptor->name).starts_with("pcm_");
}

int codecIdNamed(std::string_view codecName) {
    // A string_view need not end in a null character, which FFmpeg's lookup requires, so it is
    // copied first.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(std::string(codecName).c_str());
    return descriptor ? static_cast<int>(descriptor->id) : 0;
}

}  // namespace lumivane::av
