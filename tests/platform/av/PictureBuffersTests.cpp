#include "platform/av/PictureBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/av/StreamDecoder.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {
namespace {

using namespace testsupport;

class PictureBuffersTest : public MediaFixtureSuite {};

// Every picture of the file's first video stream, decoded on `threads` threads (into `memory` when given).
std::vector<FramePtr> decodeAll(const std::string& path, int threads,
                                std::shared_ptr<PictureBuffers> memory = nullptr) {
    std::vector<FramePtr> frames;
    auto decoder = StreamDecoder::open(path, 0, TrackType::video, nullptr, threads, std::move(memory));
    EXPECT_TRUE(decoder) << (decoder ? "" : decoder.error().message);
    if (!decoder) return frames;
    for (;;) {
        FramePtr frame = makeFrame();
        double time = 0;
        auto got = (*decoder)->nextFrame(*frame, time);
        EXPECT_TRUE(got);
        if (!got || !*got) break;
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The visible bytes of every plane are the same, at the same strides.
void expectSamePlanes(const AVFrame& got, const AVFrame& expected, const std::string& what) {
    ASSERT_EQ(got.format, expected.format) << what;
    ASSERT_EQ(got.width, expected.width) << what;
    ASSERT_EQ(got.height, expected.height) << what;
    const auto format = static_cast<AVPixelFormat>(got.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    ASSERT_NE(descriptor, nullptr);
    for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
        ASSERT_EQ(got.linesize[plane], expected.linesize[plane]) << what << ", plane " << plane;
        const int rowBytes = av_image_get_linesize(format, got.width, plane);
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(got.height, descriptor->log2_chroma_h) : got.height;
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(std::memcmp(got.data[plane] + static_cast<std::ptrdiff_t>(y) * got.linesize[plane],
                                  expected.data[plane] + static_cast<std::ptrdiff_t>(y) * expected.linesize[plane],
                                  static_cast<std::size_t>(rowBytes)),
                      0)
                << what << ", plane " << plane << ", row " << y;
    }
}

TEST_F(PictureBuffersTest, DecodersOfOneOrTwoThreadsGivePicturesInTheirOwnMemoryIdenticalToFFmpegs) {
    const Arguments picture = videoInput("testsrc2", 202, 114, 25, 0.4);
    const Arguments quiet{"-x265-params", "log-level=error"};
    struct Case {
        std::string name;
        Arguments arguments;
    };
    const std::vector<Case> cases{
        {"h264.mp4", joined(picture, h264Options(5), Arguments{"-bf", "3"})},
        {"h264-422-10.mov", joined(picture, Arguments{"-c:v", "libx264", "-pix_fmt", "yuv422p10le"})},
        {"hevc-10.mp4", joined(picture, Arguments{"-c:v", "libx265", "-pix_fmt", "yuv420p10le"}, quiet)},
        {"prores-4444.mov", joined(picture, Arguments{"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le"})},
        {"vp9.webm", joined(picture, Arguments{"-c:v", "libvpx-vp9", "-deadline", "realtime"})},
        {"mjpeg.mov", joined(picture, Arguments{"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"})},
    };
    for (const Case& c : cases) {
        const std::string path = fixtures->get(c.name, c.arguments).string();
        ASSERT_FALSE(path.empty()) << c.name;
        // One and two decoding threads take pictures of their own; more take FFmpeg's.
        const auto ffmpegs = decodeAll(path, 4);
        ASSERT_EQ(ffmpegs.size(), 10u) << c.name;
        for (const int threads : {1, 2}) {
            const auto own = decodeAll(path, threads);
            ASSERT_EQ(own.size(), ffmpegs.size()) << c.name << " on " << threads;
            for (std::size_t i = 0; i < own.size(); ++i) {
                const std::string what = c.name + " on " + std::to_string(threads) + ", picture " + std::to_string(i);
                // One piece of memory for all planes, where FFmpeg's own buffers have one per plane.
                EXPECT_TRUE(own[i]->buf[0] && !own[i]->buf[1]) << what << ": not in the decoder's own memory";
                EXPECT_TRUE(ffmpegs[i]->buf[1]) << what;
                expectSamePlanes(*own[i], *ffmpegs[i], what);
            }
        }
    }
}

// Decoders one after another, on many threads, sharing one picture memory: the second takes the pictures
// the first gave back (no fresh memory), at most the kept number stays kept, and every picture is FFmpeg's.
TEST_F(PictureBuffersTest, SharedMemoryIsTakenAgainByTheNextDecoderAndKeepsAtMostItsNumber) {
    const std::string path =
        fixtures->get("h264-shared.mp4", joined(videoInput("testsrc2", 202, 114, 25, 0.8), h264Options(5))).string();
    ASSERT_FALSE(path.empty());
    const auto ffmpegs = decodeAll(path, 4);
    ASSERT_EQ(ffmpegs.size(), 20u);
    constexpr std::size_t mostKept = 6;
    auto memory = std::make_shared<PictureBuffers>(mostKept);
    {
        const auto own = decodeAll(path, 4, memory);
        ASSERT_EQ(own.size(), ffmpegs.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            const std::string what = "picture " + std::to_string(i);
            EXPECT_TRUE(own[i]->buf[0] && !own[i]->buf[1]) << what << ": not in the shared memory";
            expectSamePlanes(*own[i], *ffmpegs[i], what);
        }
    }
    EXPECT_EQ(memory->keptCount(), mostKept);  // twenty given back, six kept
    const auto again = decodeAll(path, 4, memory);
    ASSERT_EQ(again.size(), ffmpegs.size());
    for (std::size_t i = 0; i < again.size(); ++i)
        expectSamePlanes(*again[i], *ffmpegs[i], "again, picture " + std::to_string(i));
    // With all twenty out, the six kept were taken (at most the one made ahead is back).
    EXPECT_LE(memory->keptCount(), 1u);
    memory->dropKept();
    EXPECT_EQ(memory->keptCount(), 0u);
}

// Pictures past 4K keep FFmpeg's memory even on one thread: ours makes a picture ahead, which at such
// sizes would be a hundred megabytes more than decoding needs.
TEST_F(PictureBuffersTest, PicturesPast4KKeepFFmpegsMemory) {
    const std::string path =
        fixtures->get("h264-past-4k.mp4", joined(videoInput("testsrc2", 4096, 2176, 25, 0.08), h264Options(5))).string();
    ASSERT_FALSE(path.empty());
    const auto frames = decodeAll(path, 1);
    ASSERT_FALSE(frames.empty());
    for (const FramePtr& frame : frames) EXPECT_TRUE(frame->buf[1]) << "a picture past 4K in the decoder's own memory";
}

}  // namespace
}  // namespace lumivane::av
