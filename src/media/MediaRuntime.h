#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

#include "media/MediaRefusal.h"
#include "model/SourceBounds.h"
#include "platform/av/FrameGrabber.h"
#include "platform/av/MediaFile.h"
#include "platform/color/SourceColor.h"

namespace lumivane {

class ReverseFrames;

// How decoded frames are turned for display (the EXIF orientation numbers).
enum class ImageOrientation { up = 1, down = 3, right = 6, left = 8 };

// The opened form of one audio or video asset. Held by shared pointer and compared by identity:
// work that outlives a re-import checks that the store still holds the very runtime it started
// with. The fields from videoTrack to sourceColor are set when the file is opened and never
// change; the rest belong to the main thread.
class MediaRuntime {
public:
    struct ReversedAudio {
        std::shared_ptr<const av::MediaFileInfo> asset;
        av::TrackInfo track;
        av::TimeRange range;
    };

    explicit MediaRuntime(std::shared_ptr<const av::MediaFileInfo> asset) : asset(std::move(asset)) {}

    const std::shared_ptr<const av::MediaFileInfo> asset;  // the opened file
    std::optional<av::TrackInfo> videoTrack;
    std::optional<av::TrackInfo> audioTrack;
    av::TimeRange videoRange;
    av::TimeRange audioRange;
    double audioRate = 0;
    ImageOrientation orientation = ImageOrientation::up;
    double naturalWidth = 0;   // before the orientation is applied
    double naturalHeight = 0;
    SourceColor sourceColor = SourceColor::standard;

    std::optional<ReversedAudio> reversedAudio;
    std::shared_ptr<av::FrameGrabber> generator;        // thumbnails
    std::shared_ptr<av::FrameGrabber> scrubGenerator;   // hover scrubbing, made on first use
    std::shared_ptr<av::FrameGrabber> viewerGenerator;  // full size, made on first use

    const std::string& path() const { return asset->path; }

    // The file's one clock, which its video and its sound keep together: a second of one lands on the
    // timeline where the same second of the other does, even when the tracks start apart (a camcorder
    // file whose pictures begin half a second after its sound). Source times are seconds of this clock
    // (the file's own time, see SourceBounds); it starts at the earliest start of the tracks taken (0
    // without any).
    double clockStart() const;
    // Where the file's content starts among those seconds, as its asset records it (contentStart), when
    // the clock starts after 0: the second its pictures stand at a clip's start (pictureClockStart: the
    // pictures' own first second when the sound leads them by less than one of their frames, as the
    // priming of a QuickTime file's AAC sound does, else the clock's start). None when the content starts
    // at 0 or before it (a sound coder's priming puts the sound's first samples just before 0).
    std::optional<double> contentStart() const;
    // The second a clip's pictures stand at its start when the clip starts before them: the pictures'
    // own first second when they begin less than one of their frames after the file's clock, else the
    // clock's start (so the clip shows nothing until they begin). A lead that short comes from a sound
    // coder's priming or the container's rounding (a WebM file's Opus sound starts 7 ms before its
    // pictures), not from a camera that started late; the pictures then start at the clip's start,
    // within a frame of the sound, rather than leave the clip's first frame without a picture at every
    // cut. Their frame counts as at least 1/60 s and at most 1/24 s, whatever rate the file states: a
    // container's guess (a timebase taken for a rate, or none) neither makes the rule vanish nor lets
    // it swallow a real lead.
    double pictureClockStart() const;
    // The first second of the clock with a picture: the video track's start when the pictures begin
    // after their clock does (a source time before it shows none), else minus infinity (before the
    // file's start the first picture stands in, as it always did).
    double pictureStart() const;
    // Where the sound levels of a clip begin among its source seconds (Clip::sourceTime): the levels of
    // the audio track, read from its first sample on (its waveform; back to front for a reversed clip),
    // put level second x at the clip's source second x + this. Going forward the track's first sample is
    // heard at the track's start on the clock; played backwards its last sample is heard at the file's
    // end (the end of the pictures, or of the sound without video). 0 for a file whose tracks start at 0
    // and end together.
    double soundLevelsStart(bool reversed) const;

    // The reversed-frame source of the video track, made on first use and remembered (none
    // without a video track). Main thread.
    std::shared_ptr<ReverseFrames> reverseFrames();

private:
    bool reverseFramesMade_ = false;
    std::shared_ptr<ReverseFrames> reverseFrames_;
};

// What opening a file measured.
struct ProbeInfo {
    double duration = 0;    // seconds
    std::int64_t width = 0;   // as displayed (after rotation); 0 without video
    std::int64_t height = 0;
    double fps = 0;         // the video track's nominal rate as reported; 0 without video
};

struct OpenedMedia {
    std::shared_ptr<MediaRuntime> runtime;
    ProbeInfo probe;
};

// Opens one file as audio or video: the first usable video track and the first usable audio
// track. Nothing when the file can't be read here (not a regular file, unknown container, no usable
// track, a video track that can't be used, no length). A video track is usable only when its picture
// as displayed is at most maximumPictureSide pixels a side and no more than 100 times wider than high
// or higher than wide. Blocks; any thread; touches no shared state.
std::optional<OpenedMedia> openMedia(const std::string& path, const std::atomic<bool>* cancel = nullptr);
// The same, saying why not.
std::variant<OpenedMedia, MediaRefusal> openMediaOrRefusal(const std::string& path,
                                                           const std::atomic<bool>* cancel = nullptr);

// The file's content as the asset made of it records it (MediaAsset::firstSecond to its endSecond): from
// where its content starts (MediaRuntime::contentStart) to the end of its pictures, else of its sound. For
// readers that open a file by its path (analyses, checks).
SourceBounds contentOf(const OpenedMedia& opened);

// Whether the first picture of an opened video decodes (a cut-short file may promise seconds of video
// and hold none): none when it does or the media has no video, else the refusal. Blocks; any thread.
std::optional<MediaRefusal> firstPictureRefusal(const MediaRuntime& runtime);

// How a preferred transform turns the picture, looking at a and b only.
ImageOrientation orientationOf(const av::AffineTransform& transform);

}  // namespace lumivane
