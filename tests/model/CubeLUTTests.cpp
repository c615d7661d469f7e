/*
 * Tests the reading of .cube text and the sampling of the table it yields. Parsing returns either
 * a table or an error, so each case gives the size expected, with 0 for a refusal. Many texts are
 * made from shared blocks of colour lines with one line added, dropped or replaced. Sampling is
 * checked against tables written out from known functions, whose answers can be worked out by
 * hand.
 */
#include "model/CubeLUT.h"

#include <gtest/gtest.h>

#include "CubeFileText.h"

namespace lumivane {
namespace {

// Eight colour lines for a size-2 table, in file order.
const std::string eightLines =
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
// Each colour line takes six characters, so substr(6) drops the first line and substr(18) the
// first three.
const std::string sevenLines = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n";

TEST(CubeLUT, ReadsOnlyWhatTheFormatDefines) {
    struct Case {
        const char* what;
        std::string text;
        int size;  // 0 when refused
    };
    const Case cases[] = {
        {"size 2 with eight lines", "LUT_3D_SIZE 2\n" + eightLines, 2},
        {"size 2 with seven lines", "LUT_3D_SIZE 2\n" + sevenLines, 0},
        {"size 2 with nine lines", "LUT_3D_SIZE 2\n" + eightLines + "1 1 1\n", 0},
        {"size after the values", eightLines + "LUT_3D_SIZE 2\n", 2},
        {"the last size counts", "LUT_3D_SIZE 3\nLUT_3D_SIZE 2\n" + eightLines, 2},
        {"the last size counts, even when wrong", "LUT_3D_SIZE 2\nLUT_3D_SIZE 3\n" + eightLines, 0},
        {"a size line with nothing after it is passed over", "LUT_3D_SIZE 2\nLUT_3D_SIZE\n" + eightLines, 2},
        {"words after the size are passed over", "LUT_3D_SIZE 2 extra words\n" + eightLines, 2},
        {"no size", eightLines, 0},
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", 0},
        {"size 257", "LUT_3D_SIZE 257\n" + eightLines, 0},
        {"size that is not a number", "LUT_3D_SIZE two\n" + eightLines, 0},
        {"size with a sign", "LUT_3D_SIZE +2\n" + eightLines, 2},
        {"size written as a decimal", "LUT_3D_SIZE 2.0\n" + eightLines, 0},
        {"size in other letter case", "lut_3d_size 2\n" + eightLines, 0},
        {"titles, domains, 1D sizes, comments and blank lines",
         "# made by hand\nTITLE \"x y z\"\n\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_1D_SIZE 4\n"
         "LUT_3D_SIZE 2\n  # indented comment\n" + eightLines,
         2},
        {"a line of four numbers is passed over", "LUT_3D_SIZE 2\n0 0 0 0\n" + eightLines, 2},
        {"tabs between numbers are no separators", "LUT_3D_SIZE 2\n0\t0\t0\n" + sevenLines.substr(6) + "1 1 1\n", 0},
        {"spaces, tabs and space separators around a line are trimmed",
         "LUT_3D_SIZE 2\n\t0 0 0 \n\u00A01 0 0\u3000\n \u20030 1 0\u202F\t\n" + eightLines.substr(18), 2},
        {"runs of spaces inside a line", "LUT_3D_SIZE 2\n0   0  0\n" + eightLines.substr(6), 2},
        {"CR LF, CR, form feed and Unicode line breaks",
         "LUT_3D_SIZE 2\r\n0 0 0\r1 0 0\u20280 1 0\u20291 1 0\u00850 0 1\f1 0 1\v0 1 1\n1 1 1", 2},
        {"signs, exponents and bare fractions",
         "LUT_3D_SIZE 2\n+0 -0 .5\n1e0 0 0\n0 1E+0 0\n1. 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", 2},
        {"infinities, NaNs, hex and commas are no numbers",
         "LUT_3D_SIZE 2\ninf 0 0\nnan 0 0\n0x1p0 0 0\n0,5 0 0\n+-1 0 0\n1e99 0 0\n" + eightLines, 2},
        {"a number one of those spoils its line", "LUT_3D_SIZE 2\n0 0 nan\n" + sevenLines, 0},
        {"a byte-order mark before the first line", "\xEF\xBB\xBFLUT_3D_SIZE 2\n" + eightLines, 2},
        {"bytes that are not UTF-8", "LUT_3D_SIZE 2\n" + eightLines + "# \xFF\n", 0},
        {"an overlong UTF-8 form", "LUT_3D_SIZE 2\n" + eightLines + "# \xC0\xA0\n", 0},
        {"a UTF-8 surrogate", "LUT_3D_SIZE 2\n" + eightLines + "# \xED\xA0\x80\n", 0},
        {"empty text", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lut = CubeLUT::parse(c.text);
        // Ends the test on a mismatch, because the branches below read the table or the error
        // according to this result.
        ASSERT_EQ(lut.ok(), c.size != 0);
        if (lut.ok()) {
            EXPECT_EQ(lut->size(), c.size);
            // The accepted cases all have size 2, which makes 2 * 2 * 2 entries of three numbers.
            EXPECT_EQ(lut->values().size(), 24u);
        } else {
            EXPECT_EQ(lut.error().kind, ErrorKind::badInput);
        }
    }
}

TEST(CubeLUT, KeepsValuesAsReadInFileOrder) {
    const auto lut = CubeLUT::parse("LUT_3D_SIZE 2\n-0.25 1.5 2e-3\n" + eightLines.substr(6));
    ASSERT_TRUE(lut.ok());
    // Values outside 0 to 1 are kept unclamped. Each entry takes three places, so index 23 is the
    // blue of the eighth.
    EXPECT_EQ(lut->values()[0], -0.25f);
    EXPECT_EQ(lut->values()[1], 1.5f);
    EXPECT_EQ(lut->values()[2], 0.002f);
    EXPECT_EQ(lut->values()[3], 1.0f);  // the second entry is red 1
    EXPECT_EQ(lut->values()[23], 1.0f);
}

TEST(CubeLUT, SamplesTrilinearlyWithClampedInputs) {
    // A size-3 table of an uneven function: grid points come back as stored, in-between points mix the
    // eight corners around them.
    auto f = [](const RGB& c) { return RGB{c[0] * c[0], c[1] * c[2], 0.5 + c[2] * 0.25}; };
    const auto lut = CubeLUT::parse(testing::cubeFileText(3, f));
    ASSERT_TRUE(lut.ok());

    // Input 1 falls on the last grid point, beyond which there is no neighbour to mix in.
    const RGB last = lut->sample({1, 1, 1});
    const auto& v = lut->values();
    EXPECT_EQ(last, (RGB{v[v.size() - 3], v[v.size() - 2], v[v.size() - 1]}));
    // The values here, 0.25 and 0.625, survive six decimals and float storage exactly, so no
    // tolerance is needed.
    EXPECT_EQ(lut->sample({0.5, 0.5, 0.5}), f({0.5, 0.5, 0.5}));
    EXPECT_EQ(lut->sample({-0.5, 2, 0.5}), lut->sample({0, 1, 0.5}));

    // Halfway between grid points in every axis: the mean of the eight corners.
    RGB mean{};
    for (double r : {0.0, 0.5})
        for (double g : {0.5, 1.0})
            for (double b : {0.0, 0.5})
                for (int c = 0; c < 3; ++c)
                    mean[c] += f({r, g, b})[c] / 8;
    // For red the mean is (0 + 0.25) / 2 = 0.125, whereas f itself would give 0.0625 here, so this
    // tells mixing from evaluating the function.
    const RGB sampled = lut->sample({0.25, 0.75, 0.25});
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sampled[c], mean[c], 1e-6);

    // A linear function is reproduced everywhere by trilinear sampling.
    const auto inverse = CubeLUT::parse(testing::cubeFileText(2, testing::inverted));
    ASSERT_TRUE(inverse.ok());
    // A size-2 table holds only the corners, so blue 0.93 mixes 7% of 1 with 93% of 0 and gives
    // 0.07.
    const RGB out = inverse->sample({0.1, 0.6, 0.93});
    EXPECT_NEAR(out[0], 0.9, 1e-6);
    EXPECT_NEAR(out[1], 0.4, 1e-6);
    EXPECT_NEAR(out[2], 0.07, 1e-6);
}

}  // namespace
}  // namespace lumivane
