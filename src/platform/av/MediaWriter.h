#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "model/Result.h"
#include "platform/av/MediaReader.h"
#include "platform/av/MediaTime.h"

namespace lumivane::av {

// How the pictures of a written file are encoded.
struct VideoEncoding {
    enum class Codec { h264, hevc };  // H.264 High profile (libx264) or HEVC Main (libx265)
    Codec codec = Codec::h264;
    int width = 0;   // even, at least 2
    int height = 0;
    MediaTime frameDuration{1, 30};
    std::int64_t bitRate = 0;  // average, bits per second
    int keyFrameInterval = 60;  // at most this many pictures between key frames
    // H.264 only: the pictures are encoded twice. The first pass, at a constant quantiser, only measures
    // them; the second spends the bit rate as the first pass found it best spent. Neither pass then keeps
    // the quarter-size copies of its pictures that a single pass at a bit rate needs, which matters for
    // the largest pictures.
    bool twoPasses = false;
};

// How the sound of a written file is encoded: always 48 kHz stereo.
struct AudioEncoding {
    enum class Codec { aac, pcm24 };
    Codec codec = Codec::aac;
    int bitRate = 256000;  // AAC only
};

// The writing side of a media file, standing where the platform's asset writer stands: an MP4 with one
// video and one sound track (index at the front), or a WAVE file of 24-bit PCM sound.
//
// Pictures arrive as BGRA (premultiplied over black; alpha is dropped) of any size and are converted to
// limited-range Y'CbCr 4:2:0 with the BT.709 matrix; the stream and every frame carry BT.709 primaries,
// transfer and matrix. Sound arrives as interleaved 32-bit float stereo at 48 kHz; values beyond ±1 are
// clipped for PCM.
//
// Use: open, add the inputs, start, append to each input until it ends, finish each input, then finish
// the file. With two passes (VideoEncoding::twoPasses), every picture first goes to appendFirstPass, in
// order, then finishFirstPass, and only then start() and the rest as above. Nothing is renamed or deleted
// here but the first pass's measurements, which lie beside the file (its name + ".pass") until the second
// pass has read them.
//
// Threads: set up and finish on one thread at a time. After start(), the video input (appendVideo,
// finishVideo) and the sound input (appendAudio, finishAudio) may each be driven from its own thread at
// the same time; the two meet only at the file, under a lock. The encoders use threads of their own.
class MediaWriter {
public:
    enum class Container { mp4, wav };

    // Makes the file at `path` (replacing any file there). Fails with a plain sentence naming the file
    // as `shownName` (the path's file name when empty): a caller writing under a temporary name gives the
    // name the person knows.
    static Result<std::unique_ptr<MediaWriter>> open(const std::filesystem::path& path, Container container,
                                                     const std::string& shownName = {});
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // Before start(). Fails when the encoder refuses the settings (a size it can't encode, for example)
    // or the container takes no pictures; the writer is then as it was.
    Result<void> addVideoInput(const VideoEncoding& encoding);
    // Before start(). Fails when the sound encoder can't be set up; the writer is then as it was.
    Result<void> addAudioInput(const AudioEncoding& encoding);

    // Writes the file's header. Call once, after the inputs are added (and the first pass is finished).
    Result<void> start();

    // A picture converted for the video encoder.
    struct Picture;
    // Converts a BGRA picture for the video encoder, at the encoder's size; decoded planes of that size
    // (VideoFrame::planes) are taken as they are, without a copy. Any thread; several calls may
    // run at once, also beside the encoding of earlier pictures; still safe after finish() or close().
    Result<std::shared_ptr<Picture>> convertVideo(const VideoFrame& frame);
    // Encodes converted picture number `index` (shown at index × frame duration). Indexes rise by one.
    Result<void> appendVideo(std::shared_ptr<Picture> picture, std::int64_t index);
    // Drains the video encoder. No more pictures afterwards.
    Result<void> finishVideo();

    // Whether the video input waits for a first pass (VideoEncoding::twoPasses) that isn't finished yet.
    bool firstPassNeeded() const;
    // Measures converted picture number `index` in the first pass; nothing is written to the file.
    // Indexes rise by one from 0, as appendVideo's will.
    Result<void> appendFirstPass(std::shared_ptr<Picture> picture, std::int64_t index);
    // Ends the first pass and sets up the second from its measurements. Fails when either encoder
    // fails; the export can't go on then.
    Result<void> finishFirstPass();

    // Encodes `frames` frames of interleaved stereo, following on from the last ones.
    Result<void> appendAudio(const float* interleaved, std::size_t frames);
    // Encodes what remains buffered and drains the sound encoder.
    Result<void> finishAudio();

    // Writes the index (moving it to the front of an MP4) and closes the file. After both inputs are
    // finished.
    Result<void> finish();
    // Closes the file without finishing it (a failed or cancelled write); harmless after finish().
    void close();

    struct Output;  // the file, its lock and its name
    struct Video;
    struct Audio;

private:
    MediaWriter() = default;

    std::filesystem::path passFile() const;
    void removePassFile() const;
    // A picture the encoder is done with: decoded planes go back to their decoder, our own frames are
    // kept for the next conversions.
    void recycle(std::shared_ptr<Picture> picture);

    std::unique_ptr<Output> output_;
    std::unique_ptr<Video> video_;
    std::unique_ptr<Audio> audio_;
    bool started_ = false;
};

}  // namespace lumivane::av
