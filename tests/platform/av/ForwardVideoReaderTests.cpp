#include "platform/av/ForwardVideoReader.h"

#include <gtest/gtest.h>

#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

TEST(ForwardVideoReader, GivesEveryTimeAndConvertsIntoBuffersItReuses) {
    MediaFixtures fixtures;
    // 320×240 at 10 fps for 1 s, with B-frames so pictures are decoded out of order.
    const auto path = fixtures.get("clip.mp4", joined(videoInput("testsrc", 320, 240, 10, 1), h264Options(5),
                                                      Arguments{"-bf", "2"}));
    VideoOutput out;
    out.maxWidth = 160;
    auto reader = ForwardVideoReader::open(path.string(), 0, out);
    ASSERT_TRUE(reader) << reader.error().message;

    std::vector<double> times;
    VideoFrame picture;
    std::shared_ptr<std::vector<std::uint8_t>> firstBuffer;
    for (;;) {
        auto time = (*reader)->next();
        ASSERT_TRUE(time);
        if (!*time) break;
        times.push_back(**time);
        if (times.size() == 1) {
            ASSERT_TRUE((*reader)->picture(picture));
            EXPECT_EQ(picture.width, 160);
            EXPECT_EQ(picture.height, 120);
            EXPECT_EQ(picture.time, 0);
            firstBuffer = picture.pixels;
        } else if (times.size() == 2) {
            // Held elsewhere (say, by an encoder still at work): a new buffer, the old one untouched.
            const auto before = *firstBuffer;
            ASSERT_TRUE((*reader)->picture(picture));
            EXPECT_NE(picture.pixels, firstBuffer);
            EXPECT_EQ(*firstBuffer, before);
            firstBuffer.reset();
        } else if (times.size() == 3) {
            const auto* buffer = picture.pixels.get();
            ASSERT_TRUE((*reader)->picture(picture));
            EXPECT_EQ(picture.pixels.get(), buffer);  // nobody else held it: used again
        }
    }
    ASSERT_EQ(times.size(), 10u);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], i * 0.1, 1e-6);

    EXPECT_FALSE((*reader)->picture(picture));  // past the end there is nothing to convert
    (*reader)->cancel();
    EXPECT_EQ((*reader)->next().error().kind, ErrorKind::cancelled);
}

}  // namespace
}  // namespace lumivane::av
