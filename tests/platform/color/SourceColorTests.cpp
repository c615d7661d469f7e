/*
 * Checks how a track's log tag and transfer become a SourceColor, and what each kind then yields:
 * reader settings, a gamut matrix, a colour cube and converted still pictures. The matrix and a
 * few cube entries are held to fixed numbers. The picture test takes its expected pixel from
 * logToBT709 instead, so it proves that the two paths agree, not that the curve is right.
 */
#include <gtest/gtest.h>

#include "platform/color/SourceColor.h"

namespace lumivane {
namespace {

TEST(SourceColor, DetectReadsTheLogTagThenTheTransfer) {
    struct Case {
        const char* log;
        av::ColorTransfer transfer;
        SourceColor expected;
    };
    // A tag that names Apple's log wins over the transfer, whatever its case. A wide-gamut marker
    // or a trailing 2 selects appleLog2, and an unknown tag falls through to the transfer, as the
    // last row shows with hlg.
    const Case cases[] = {
        {"", av::ColorTransfer::standard, SourceColor::standard},
        {"", av::ColorTransfer::hlg, SourceColor::hlg},
        {"", av::ColorTransfer::pq, SourceColor::pq},
        {"Apple-Log", av::ColorTransfer::standard, SourceColor::appleLog},
        {"com.apple-log2", av::ColorTransfer::standard, SourceColor::appleLog2},
        {"apple-log wide-gamut", av::ColorTransfer::standard, SourceColor::appleLog2},
        {"some-other-log", av::ColorTransfer::hlg, SourceColor::hlg},
    };
    for (const Case& c : cases) {
        av::TrackInfo track;
        track.logTransferFunction = c.log;
        track.transfer = c.transfer;
        EXPECT_EQ(SourceColors::detect(track), c.expected) << c.log;
    }
    EXPECT_TRUE(SourceColors::readerSettings(SourceColor::hlg)->convertHDR);
    EXPECT_FALSE(SourceColors::readerSettings(SourceColor::standard));
    EXPECT_FALSE(SourceColors::readerSettings(SourceColor::appleLog));
}

TEST(SourceColor, AppleLogGamutMatrixAndCube) {
    const auto m = SourceColors::gamutMatrix(SourceColor::appleLog);
    // Row by row. Each row sums to one within rounding (1.660491 - 0.587641 - 0.07285 = 1), so
    // equal red, green and blue stay equal.
    const double expected[9] = {1.660491, -0.587641, -0.07285, -0.12455, 1.1329, -0.008349, -0.018151, -0.100579, 1.11873};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 5e-6) << i;

    for (SourceColor kind : {SourceColor::appleLog, SourceColor::appleLog2}) {
        const auto cube = SourceColors::logCube(kind);
        ASSERT_TRUE(cube);
        ASSERT_EQ(cube->size(), 64u * 64 * 64 * 4);
        EXPECT_EQ(SourceColors::logCube(kind), cube) << "built once";
        // Red runs fastest and blue slowest, with four values per entry: (10, 20, 30) starts at
        // ((30 * 64 + 20) * 64 + 10) * 4 = 496680.
        auto entry = [&](int r, int g, int b) { return &(*cube)[((b * 64 + g) * 64 + r) * 4]; };
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(entry(32, 32, 32)[c], 0.448722, 1e-5) << "grey stays grey";
            EXPECT_NEAR(entry(0, 0, 0)[c], 0, 1e-6);
            EXPECT_NEAR(entry(63, 63, 63)[c], 1, 1e-3);
        }
        EXPECT_EQ(entry(10, 20, 30)[3], 1);
    }
    for (SourceColor none : {SourceColor::standard, SourceColor::hlg, SourceColor::pq})
        EXPECT_FALSE(SourceColors::logCube(none));
}

TEST(SourceColor, ApplyLogConvertsStillPicturesOfLogMediaOnly) {
    QImage grey(4, 4, QImage::Format_RGB32);
    grey.fill(QColor(100, 150, 200));
    EXPECT_EQ(SourceColors::applyLog(grey, SourceColor::standard), grey);
    EXPECT_EQ(SourceColors::applyLog(grey, SourceColor::hlg), grey);
    const QRgb converted = SourceColors::applyLog(grey, SourceColor::appleLog2).pixel(2, 2);
    const auto expected = SourceColors::logToBT709(SourceColor::appleLog2, {100 / 255.0, 150 / 255.0, 200 / 255.0});
    // The tolerance is in 8-bit steps, since the picture holds rounded values while expected is
    // fractional.
    EXPECT_NEAR(qRed(converted), expected[0] * 255, 2);
    EXPECT_NEAR(qGreen(converted), expected[1] * 255, 2);
    EXPECT_NEAR(qBlue(converted), expected[2] * 255, 2);
}

}  // namespace
}  // namespace lumivane
