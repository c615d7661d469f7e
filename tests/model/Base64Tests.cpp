/*
 * Checks that bytes survive encoding and decoding at each tail length, and that badly padded,
 * spaced or foreign text is refused.
 */
#include <gtest/gtest.h>

#include "model/Base64.h"

namespace lumivane {
namespace {

TEST(Base64, RoundTripsEveryTailLength) {
    Bytes bytes;
    // The check comes before the push, so lengths 0 to 7 are tested, the empty one included.
    for (int n = 0; n < 8; ++n) {
        auto decoded = base64Decode(base64Encode(bytes));
        ASSERT_TRUE(decoded) << n;
        EXPECT_EQ(*decoded, bytes);
        bytes.push_back(static_cast<std::uint8_t>(250 - 37 * n));
    }
    EXPECT_EQ(base64Encode(Bytes{'M', 'a'}), "TWE=");
    EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, RefusesWhatIsNotStrictBase64) {
    for (const char* text : {"TWE", "TW=E", "T===", "TWE=TWE=", "TW E", "TWE-", "=TWE"})
        EXPECT_FALSE(base64Decode(text)) << text;
}

}  // namespace
}  // namespace lumivane
