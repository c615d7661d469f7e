/*
 * Checks that pictures from the factory's grabbers have the colours the rest of the program
 * computes for HDR and log sources. Each test makes a tiny tagged video, takes its first picture
 * through a grabber, reads the same frame directly with a MediaReader and compares the two pixel
 * by pixel. The direct read without settings gives the unconverted frame, which proves that the
 * conversion really changes something.
 */
#include <QImage>

#include <future>

#include <gtest/gtest.h>

#include "media/FrameGrabberFactory.h"
#include "media/MediaRuntime.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Turns the callback into a blocking call that works whether the answer comes during the request
// or from another thread. The lambda refers to the local promise, which is sound because get()
// doesn't return before the answer is set; a grabber that never answers would block here for good.
std::optional<QImage> grab(av::FrameGrabber& grabber, double time) {
    std::promise<std::optional<QImage>> answer;
    grabber.requestImage(time, [&](std::optional<QImage> image, double, std::optional<Error>) { answer.set_value(image); });
    return answer.get_future().get();
}

// Decodes the first frame of the track, or gives nothing when the file can't be opened or holds no
// frame. The QImage constructor used here only wraps the frame's buffer, so copy() is needed for a
// picture that outlives the frame.
std::optional<QImage> read(const std::string& path, const av::TrackInfo& track, av::VideoOutput out) {
    auto reader = av::MediaReader::openVideo(path, track.streamIndex, track.range, out);
    if (!reader) return std::nullopt;
    auto frame = (*reader)->nextVideoFrame();
    if (!frame || !*frame) return std::nullopt;
    const av::VideoFrame& f = **frame;
    return QImage(f.pixels->data(), f.width, f.height, f.bytesPerLine, QImage::Format_RGB32).copy();
}

TEST(FrameGrabberFactory, HdrSourcesAreConvertedForDisplayAsTheReaderSettingsSay) {
    MediaFixtures fixtures;
    const auto path = fixtures.get("hlg.mp4", joined(videoInput("testsrc", 160, 120, 10, 0.5), h264Options(),
                                                     Arguments{"-color_primaries", "bt2020", "-color_trc", "arib-std-b67",
                                                               "-colorspace", "bt2020nc"})).string();
    auto media = openMedia(path);
    ASSERT_TRUE(media);
    const MediaRuntime& runtime = *media->runtime;
    ASSERT_EQ(runtime.sourceColor, SourceColor::hlg);

    // The requested size is the video's own 160 by 120, so no scaling blurs the exact comparison
    // below.
    auto grabber = makeFrameGrabber(runtime, 0.25, 160, 120);
    auto picture = grab(*grabber, 0);
    ASSERT_TRUE(picture);
    auto settings = SourceColors::readerSettings(runtime.sourceColor);
    ASSERT_TRUE(settings);
    auto converted = read(path, *runtime.videoTrack, *settings);
    auto unconverted = read(path, *runtime.videoTrack, {});
    ASSERT_TRUE(converted && unconverted);
    // If both reads gave the same picture, the comparison after this would pass even without any
    // conversion.
    ASSERT_NE(*converted, *unconverted);
    EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), *converted);

    EXPECT_FALSE(makeFrameGrabber(MediaRuntime(runtime.asset), 0.25, 160, 120));  // no video track, no grabber
}

TEST(FrameGrabberFactory, LogSourcesArePassedThroughTheirLogCube) {
    MediaFixtures fixtures;
    const auto path =
        fixtures.get("log.mov", joined(videoInput("testsrc", 160, 120, 10, 0.5), h264Options(),
                                       Arguments{"-movflags", "use_metadata_tags", "-metadata",
                                                 "LogTransferFunction=apple-log"})).string();
    auto media = openMedia(path);
    ASSERT_TRUE(media);
    const MediaRuntime& runtime = *media->runtime;
    ASSERT_EQ(runtime.sourceColor, SourceColor::appleLog);

    // The temporary grabber lives until the end of this full expression, and grab() waits within
    // it, so the grabber outlasts its request.
    auto picture = grab(*makeFrameGrabber(runtime, 0.25, 160, 120), 0);
    auto stored = read(path, *runtime.videoTrack, {});
    ASSERT_TRUE(picture && stored);
    const QImage expected = SourceColors::applyLog(*stored, SourceColor::appleLog);
    ASSERT_NE(expected.convertToFormat(QImage::Format_RGB32), *stored);
    // Both sides are brought to one pixel format first, because QImage's comparison should rest on
    // the colours and not on how they are stored.
    EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace lumivane
