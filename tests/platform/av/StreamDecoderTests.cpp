#include "platform/av/StreamDecoder.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace lumivane::av {
namespace {

// Playing decoders take one thread up to full HD at 30 pictures a second, two for faster or unknown
// rates, more for larger pictures; never more than the machine's cores.
TEST(StreamDecoderTest, PacedThreadsFollowThePictureSizeAndRate) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        int width, height;
        double rate;
        int threads;
    };
    for (const Case c : {Case{1920, 1080, 30, 1}, Case{1920, 1080, 30000.0 / 1001, 1}, Case{1280, 720, 25, 1},
                         Case{1080, 1920, 24, 1}, Case{1920, 1080, 60, 2}, Case{1920, 1080, 0, 2}, Case{640, 360, 50, 2},
                         Case{2560, 1440, 30, 3}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.rate);
        EXPECT_EQ(StreamDecoder::pacedThreads(c.width, c.height, c.rate), std::min(c.threads, cores));
    }
    const int fourK = StreamDecoder::pacedThreads(3840, 2160, 30);
    EXPECT_LE(fourK, cores);
    if (cores > 2) {
        EXPECT_GT(fourK, 2);
    }
}

}  // namespace
}  // namespace lumivane::av
