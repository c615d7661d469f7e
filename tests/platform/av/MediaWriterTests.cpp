#include "platform/av/MediaWriter.h"

#include <algorithm>
#include <fstream>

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

// An opaque BGRA picture like a moving shot: gradients that move a little with every picture number,
// with some grain, so that the encoder has real work and the bit rate decides how well it does it.
VideoFrame movingPicture(int width, int height, int number) {
    VideoFrame frame = solidPicture(width, height, 0, 0, 0);
    std::uint32_t grain = static_cast<std::uint32_t>(number) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = frame.pixels->data() + static_cast<std::size_t>(y) * frame.bytesPerLine;
        for (int x = 0; x < width; ++x, p += 4) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = static_cast<int>(grain >> 28) - 8;
            p[0] = static_cast<std::uint8_t>(std::clamp(((x * 2 + number * 3) & 255) + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(((y * 3 + number) & 255) + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((((x + y) / 2 + number * 2) & 255) + noise, 0, 255));
        }
    }
    return frame;
}

// Every picture of a written file, in order.
std::vector<VideoFrame> readBack(const std::filesystem::path& file) {
    std::vector<VideoFrame> pictures;
    auto reader = MediaReader::openVideo(file.string(), 0, TimeRange{0, 10}, VideoOutput{});
    if (!reader) {
        ADD_FAILURE() << reader.error().message;
        return pictures;
    }
    for (;;) {
        auto frame = (*reader)->nextVideoFrame();
        if (!frame) ADD_FAILURE() << frame.error().message;
        if (!frame || !*frame) return pictures;
        pictures.push_back(**frame);
    }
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

    const std::vector<VideoFrame> pictures = readBack(folder_ / "out.mp4");
    for (const VideoFrame& got : pictures) {
        EXPECT_EQ(got.width, 64);
        EXPECT_EQ(got.height, 48);
        const std::uint8_t* centre =
            got.pixels->data() + static_cast<std::size_t>(got.height / 2) * got.bytesPerLine + got.width / 2 * 4;
        EXPECT_LT(centre[0], 24);  // blue
        EXPECT_LT(centre[1], 24);  // green
        EXPECT_GT(centre[2], 230);  // red
    }
    EXPECT_EQ(pictures.size(), 5u);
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

TEST_F(MediaWriterTest, TwoPassesSpendTheBitRateAndLeaveNoMeasurementsBehind) {
    constexpr int pictures = 50;  // two seconds
    constexpr std::int64_t bitRate = 300'000;
    const auto file = folder_ / "two.mp4";
    auto opened = MediaWriter::open(file, MediaWriter::Container::mp4);
    ASSERT_TRUE(opened) << opened.error().message;
    MediaWriter& writer = **opened;
    VideoEncoding encoding;
    encoding.width = 160;
    encoding.height = 120;
    encoding.frameDuration = MediaTime{1, 25};
    encoding.bitRate = bitRate;
    encoding.twoPasses = true;
    ASSERT_TRUE(writer.addVideoInput(encoding));
    ASSERT_TRUE(writer.firstPassNeeded());
    EXPECT_FALSE(writer.start()) << "the header waits for the second pass's encoder";

    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < pictures; ++i) {
            auto picture = writer.convertVideo(movingPicture(160, 120, i));
            ASSERT_TRUE(picture) << picture.error().message;
            ASSERT_TRUE(pass == 0 ? writer.appendFirstPass(*picture, i) : writer.appendVideo(*picture, i));
        }
        if (pass == 0) {
            auto finished = writer.finishFirstPass();
            ASSERT_TRUE(finished) << finished.error().message;
            EXPECT_FALSE(writer.firstPassNeeded());
            EXPECT_FALSE(writer.appendFirstPass(*writer.convertVideo(solidPicture(160, 120, 0, 0, 0)), 0));
            ASSERT_TRUE(writer.start());
        }
    }
    ASSERT_TRUE(writer.finishVideo());
    ASSERT_TRUE(writer.finish());

    // Only the file is left: the measurements went once the second pass had read them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"two.mp4"});
    // The bit rate is spent, where the first pass alone (at its constant quantiser) would be far off it.
    const double seconds = pictures / 25.0;
    const double rate = static_cast<double>(std::filesystem::file_size(file)) * 8 / seconds;
    EXPECT_NEAR(rate, bitRate, bitRate * 0.1);

    const std::vector<VideoFrame> read = readBack(file);
    EXPECT_EQ(read.size(), static_cast<std::size_t>(pictures));
    for (const VideoFrame& got : read) EXPECT_EQ(got.width, 160);
}

TEST_F(MediaWriterTest, AWriterGivenUpInItsFirstPassLeavesNoMeasurementsBehind) {
    // What a write to the same path left when its process died goes too.
    for (const char* stale : {"given-up.mp4.pass", "given-up.mp4.pass.temp"}) std::ofstream(folder_ / stale) << "stale";
    {
        auto opened = MediaWriter::open(folder_ / "given-up.mp4", MediaWriter::Container::mp4);
        ASSERT_TRUE(opened);
        VideoEncoding encoding;
        encoding.width = 64;
        encoding.height = 48;
        encoding.bitRate = 200'000;
        encoding.twoPasses = true;
        ASSERT_TRUE((*opened)->addVideoInput(encoding));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE((*opened)->appendFirstPass(*(*opened)->convertVideo(movingPicture(64, 48, i)), i));
        (*opened)->close();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().filename(), "given-up.mp4");
}

}  // namespace
}  // namespace lumivane::av
