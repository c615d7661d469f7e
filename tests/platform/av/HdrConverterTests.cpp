/*
 * Checks how HLG and PQ pictures become 8-bit BGRA by feeding in synthetic frames whose colours
 * are known beforehand. patternFrame encodes six colour columns as 10-bit signal codes and tags
 * the frame with its transfer and primaries, which the three tests then rely on. One test compares
 * converted pixels with the source colours at several sizes, another goes through the scaler with
 * conversion off and then on. The last reads only the chosen mapping, and its calls share one
 * converter, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/av/HdrConverter.h"
#include "platform/av/VideoScaler.h"
#include "support/HdrPatterns.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

namespace lumivane::av {
namespace {

using namespace testsupport;

// A decoded 10-bit 4:2:0 frame of the six test colours in columns, as an HLG or PQ camera would give it.
FramePtr patternFrame(HdrKind kind, int width, int height) {
    FramePtr frame = makeFrame();
    frame->format = AV_PIX_FMT_YUV420P10LE;
    frame->width = width;
    frame->height = height;
    // Format and size have to be set before this call, which derives the plane layout from them.
    // Rows may be padded, so the loops below step by linesize.
    EXPECT_GE(av_frame_get_buffer(frame.get(), 64), 0);
    frame->color_trc = kind == HdrKind::hlg ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_SMPTE2084;
    frame->color_primaries = AVCOL_PRI_BT2020;
    frame->colorspace = AVCOL_SPC_BT2020_NCL;
    frame->color_range = AVCOL_RANGE_MPEG;
    // Integer division picks the colour band: at width 384 each band is 64 columns, so x = 63
    // gives 0 and x = 64 gives 1.
    auto codesAt = [&](int x) { return bt2020Codes(hdrSignalOf(kind, patternColours()[static_cast<std::size_t>(x * 6 / width)])); };
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : width / 2, h = plane == 0 ? height : height / 2;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(frame->data[plane] + y * frame->linesize[plane]);
            // A chroma sample covers two luma columns, so its x is doubled to look up the colour
            // at the same place in the picture.
            for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint16_t>(codesAt(plane == 0 ? x : 2 * x)[plane]);
        }
    }
    return frame;
}

TEST(HdrConverter, PicturesComeOutInTheirOwnColoursAtEverySize) {
    // The same size and a third of it go through the scaler at 16 bits; exactly half is averaged 2×2.
    struct Size {
        int width, height;
    };
    for (HdrKind kind : {HdrKind::hlg, HdrKind::pq}) {
        const FramePtr frame = patternFrame(kind, 384, 216);
        // Shared by the three sizes, so a change of output size on a used converter is covered
        // too.
        HdrConverter converter;
        for (const Size size : {Size{384, 216}, Size{192, 108}, Size{128, 72}}) {
            const int bytesPerLine = size.width * 4 + 12;  // rows that are no multiple of anything
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerLine) * size.height, 7);
            ASSERT_TRUE(converter.convert(*frame, size.width, size.height, pixels.data(), bytesPerLine));
            for (int k = 0; k < 6; ++k) {
                // Samples the middle of band k, away from blended edges. The division comes before
                // the factor 4 to stay on a pixel boundary: width 128 and k = 0 give column 10,
                // byte 40.
                const std::uint8_t* p =
                    pixels.data() + static_cast<std::size_t>(size.height / 2) * bytesPerLine + size.width * (2 * k + 1) / 12 * 4;
                const auto& expected = patternColours()[static_cast<std::size_t>(k)];
                // Pixels are stored blue first, so 2 - c turns the red, green, blue order around.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[2 - c], expected[c], 3) << (kind == HdrKind::hlg ? "HLG" : "PQ") << " at " << size.width
                                                          << ", colour " << k << " channel " << c;
                EXPECT_EQ(p[3], 255);
            }
            // Nothing is written past a row's pixels.
            EXPECT_EQ(pixels[static_cast<std::size_t>(bytesPerLine) - 1], 7);
        }
    }
}

TEST(HdrConverter, TheScalerHandsHdrPicturesToItOnlyWhenAsked) {
    const FramePtr frame = patternFrame(HdrKind::hlg, 96, 54);
    std::vector<std::uint8_t> pixels(96 * 54 * 4);
    VideoScaler scaler;
    ASSERT_TRUE(scaler.convert(*frame, 96, 54, pixels.data(), 96 * 4));
    // Column 8 of 96 lies in the first band (8 * 6 / 96 = 0), on the middle row, 27.
    const int raw = pixels[(27 * 96 + 8) * 4 + 2];  // grey's red, as the signal stands
    scaler.setConvertHDR(true);
    ASSERT_TRUE(scaler.convert(*frame, 96, 54, pixels.data(), 96 * 4));
    EXPECT_NEAR(pixels[(27 * 96 + 8) * 4 + 2], 118, 3);
    EXPECT_GT(std::abs(raw - 118), 8);
}

TEST(HdrConverter, PqPeakComesFromTheMasteringDisplayAndStays) {
    HdrConverter converter;
    const FramePtr pq = patternFrame(HdrKind::pq, 16, 16);
    EXPECT_EQ(converter.mappingFor(*pq).peak, 1000) << "without metadata";
    const FramePtr mastered = patternFrame(HdrKind::pq, 16, 16);
    AVMasteringDisplayMetadata* display = av_mastering_display_metadata_create_side_data(mastered.get());
    ASSERT_TRUE(display);
    display->has_luminance = 1;
    display->max_luminance = av_make_q(4000, 1);
    display->min_luminance = av_make_q(1, 200);
    const HdrToSdr mapping = converter.mappingFor(*mastered);
    EXPECT_EQ(mapping.transfer, HdrToSdr::Transfer::pq);
    EXPECT_EQ(mapping.peak, 4000);
    // Asks about the first frame again: it gave 1000 before, so 4000 can only come from what the
    // converter remembered.
    EXPECT_EQ(converter.mappingFor(*pq).peak, 4000) << "frames between keyframes carry none";
    const FramePtr hlg = patternFrame(HdrKind::hlg, 16, 16);
    EXPECT_EQ(converter.mappingFor(*hlg).transfer, HdrToSdr::Transfer::hlg);
    EXPECT_EQ(converter.mappingFor(*hlg).peak, 1000) << "HLG's nominal peak";
    // Only the primaries change while the transfer stays HLG, so the gamut must be judged apart
    // from the transfer.
    hlg->color_primaries = AVCOL_PRI_BT709;
    EXPECT_FALSE(converter.mappingFor(*hlg).wideGamut);
}

}  // namespace
}  // namespace lumivane::av
