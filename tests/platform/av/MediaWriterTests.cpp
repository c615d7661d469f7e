#include "platform/av/MediaWriter.h"

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane::av {
namespace {

using testsupport::TempFolder;

// An opaque BGRA picture of one colour.
VideoFrame solidPicture(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerLine = VideoFrame::alignedBytesPerLine(width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(frame.bytesPerLine) * height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = frame.pixels->data() + static_cast<std::size_t>(y) * frame.bytesPerLine;
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = 255;
        }
    }
    return frame;
}

class MediaWriterTest : public ::testing::Test {
protected:
    // An MP4 writer taking 64×48 H.264 pictures at 25 fps, started.
    std::unique_ptr<MediaWriter> startedVideoWriter() {
        auto writer = MediaWriter::open(folder_ / "out.mp4", MediaWriter::Container::mp4);
        if (!writer) {
            ADD_FAILURE() << writer.error().message;
            return nullptr;
        }
        VideoEncoding encoding;
        encoding.width = 64;
        encoding.height = 48;
        encoding.frameDuration = MediaTime{1, 25};
        encoding.bitRate = 1'000'000;
        if (auto added = (*writer)->addVideoInput(encoding); !added) {
            ADD_FAILURE() << added.error().message;
            return nullptr;
        }
        if (auto started = (*writer)->start(); !started) {
            ADD_FAILURE() << started.error().message;
            return nullptr;
        }
        return std::move(*writer);
    }

    TempFolder folder_;
};

TEST_F(MediaWriterTest, WrittenPicturesReadBackInTheirColourAndCount) {
    auto writer = startedVideoWriter();
    ASSERT_TRUE(writer);
    // A source of another size than the encoder's is scaled to it.
    const VideoFrame red = solidPicture(80, 60, 0, 0, 255);
    for (int i = 0; i < 5; ++i) {
        auto picture = writer->convertVideo(red);
        ASSERT_TRUE(picture) << picture.error().message;
        ASSERT_TRUE(writer->appendVideo(*picture, i));
    }
    ASSERT_TRUE(writer->finishVideo());
    ASSERT_TRUE(writer->finish());

    auto reader = MediaReader::openVideo((folder_ / "out.mp4").string(), 0, TimeRange{0, 10}, VideoOutput{});
    ASSERT_TRUE(reader) << reader.error().message;
    int count = 0;
    for (;;) {
        auto frame = (*reader)->nextVideoFrame();
        ASSERT_TRUE(frame) << frame.error().message;
        if (!*frame) break;
        ++count;
        const VideoFrame& got = **frame;
        EXPECT_EQ(got.width, 64);
        EXPECT_EQ(got.height, 48);
        const std::uint8_t* centre =
            got.pixels->data() + static_cast<std::size_t>(got.height / 2) * got.bytesPerLine + got.width / 2 * 4;
        EXPECT_LT(centre[0], 24);  // blue
        EXPECT_LT(centre[1], 24);  // green
        EXPECT_GT(centre[2], 230);  // red
    }
    EXPECT_EQ(count, 5);
}

TEST_F(MediaWriterTest, APictureTheConverterRefusesIsAnError) {
    auto writer = startedVideoWriter();
    ASSERT_TRUE(writer);
    // Sized, but with no pixel memory: the conversion fails rather than handing the encoder an unfilled frame.
    VideoFrame empty;
    empty.width = 64;
    empty.height = 48;
    empty.bytesPerLine = VideoFrame::alignedBytesPerLine(64);
    empty.pixels = std::make_shared<std::vector<std::uint8_t>>();
    auto picture = writer->convertVideo(empty);
    EXPECT_FALSE(picture);

    // The writer still converts good pictures afterwards.
    auto good = writer->convertVideo(solidPicture(64, 48, 255, 0, 0));
    EXPECT_TRUE(good) << (good ? "" : good.error().message);
    writer->close();
}

}  // namespace
}  // namespace lumivane::av
