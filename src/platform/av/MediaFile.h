#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "model/Result.h"

namespace lumivane::av {

// What a media file holds, as FFmpeg sees it. Every value here is immutable once made; the functions may
// be called from any thread and may block (they read the file).
//
// Times are in seconds in the file's own time: a track's range starts where its stream starts (which
// is not always 0) and the readers and frame grabbers take and report times on the same scale.

enum class TrackType { video, audio, other };

// From the stream's transfer characteristic tag: ARIB STD-B67 is hlg, SMPTE ST 2084 is pq, anything else
// (including no tag) is standard.
enum class ColorTransfer { standard, hlg, pq };

struct TimeRange {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
};

// Maps natural-size pixels (x to the right, y down) to the displayed picture:
//   x' = a*x + c*y + tx,  y' = b*x + d*y + ty
// The translation places the displayed picture at the origin. A phone clip stored landscape and turned
// 90° clockwise for display (ffprobe reports its display matrix as "rotation=-90") is (0, 1, -1, 0) with
// tx = naturalHeight; turned 90° counter-clockwise ("rotation=90") it is (0, -1, 1, 0) with
// ty = naturalWidth; upside down it is (-1, 0, 0, -1) with tx = naturalWidth and ty = naturalHeight.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

struct TrackInfo {
    int streamIndex = -1;
    TrackType type = TrackType::other;
    bool decodable = false;  // a decoder exists, the codec is in the readable policy and nothing was refused
    // Why a track of a readable codec can't be used, in a sentence, when the file says something no track
    // may be: pictures over maximumPictureSide pixels a side or a pixel aspect past maximumPixelAspect, sound
    // without channels, with more than maximumChannels or at a sample rate off sampleRates. Also set for
    // the tracks that were passed over (see InputFile). Empty otherwise.
    std::string refusal;
    // From the stream's start time; the duration is the stream's own when it has one, else the rest of
    // the container's.
    TimeRange range;

    // video
    double naturalWidth = 0, naturalHeight = 0;  // displayed size before rotation: width scaled by the
                                                 // sample aspect ratio, rounded to whole pixels
    AffineTransform preferredTransform;          // from the display matrix; identity without one
    double nominalFrameRate = 0;                 // average frame rate, else the base rate; 0 when unknown
    ColorTransfer transfer = ColorTransfer::standard;
    // The "LogTransferFunction" tag of the track, else of the file, as written (empty without one): how
    // log-encoded footage names its curve, e.g. "apple-log".
    std::string logTransferFunction;

    // audio
    int sampleRate = 0;
    int channels = 0;

    std::string codecName;  // FFmpeg's codec name, e.g. "h264", "aac", "pcm_s16le"
    int codecId = 0;        // FFmpeg's AVCodecID value
};

// What a track may be, checked where the file's numbers enter the program, so that no picture, buffer or
// mix is ever sized by a number a file made up.
inline constexpr int maximumPictureSide = 8192;       // the editor's own frame limit
inline constexpr double maximumPixelAspect = 100;     // pixels at most 100:1 or 1:100
inline constexpr int maximumChannels = 64;
inline constexpr int lowestSampleRate = 1000;
inline constexpr int highestSampleRate = 768000;

struct MediaFileInfo {
    std::string path;               // absolute
    std::string formatName;         // the container, by FFmpeg's short name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::vector<TrackInfo> tracks;  // in stream order
    bool playable = false;          // the container is readable and at least one track is decodable

    // The file's length in seconds: the latest end of its tracks (0 without tracks).
    double duration() const;
};

// Opens the file, reads what it holds and closes it. Any thread; may block.
//
// Only regular local files are opened: a folder, a FIFO, a device or a missing file is refused before
// FFmpeg sees it, and FFmpeg is handed "file:" plus the absolute path, so no name can select another
// protocol or pass options. When `cancel` is given and becomes true, the probe stops at FFmpeg's next
// check and returns ErrorKind::cancelled. Files FFmpeg can't read give badInput (or unsupported) with a
// sentence naming the file; still images come back either as an error or as not playable.
Result<MediaFileInfo> probeMediaFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// The readable policy: the containers and codecs this layer decodes and seeks reliably enough to edit.
// Anything else is still probed (so it can be named and converted with the ffmpeg program) but is not
// playable, and the readers refuse it.
//
// Containers, by FFmpeg's short name: MP4/MOV/M4A ("mov,mp4,m4a,3gp,3g2,mj2"), Matroska/WebM
// ("matroska,webm"), WAV ("wav"), AIFF ("aiff"), MP3 ("mp3"), FLAC ("flac"), Ogg ("ogg") and Core Audio
// Format ("caf").
// Not readable, among others: AVI, FLV, WMV/ASF, MPEG-PS/TS and still-image demuxers.
//
// Codecs: H.264, HEVC, ProRes, VP9, AV1, Motion JPEG, AAC, ALAC, every PCM variant (pcm_*), MP3, FLAC,
// Opus and Vorbis. Not readable, among others: MPEG-4 part 2, MPEG-1/2 video, VP8, WMV, Sorenson, AC-3.
//
// Any thread.
bool isReadableContainer(std::string_view formatName);
bool isReadableCodec(int codecId);

// The AVCodecID value of an FFmpeg codec name such as "h264" or "pcm_s16le"; 0 when there is none.
// Any thread.
int codecIdNamed(std::string_view codecName);

}  // namespace lumivane::av
