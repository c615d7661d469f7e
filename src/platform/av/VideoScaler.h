#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/Result.h"
#include "platform/av/AvHandles.h"
#include "platform/av/HdrConverter.h"
#include "platform/av/MediaReader.h"

namespace lumivane::av {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Turns decoded pictures into 8-bit BGRA (bytes B, G, R, A; the layout of QImage's 32-bit formats on
// little-endian machines), premultiplied, at any size. Keeps its swscale context between pictures of the
// same shape; large pictures are converted in bands on the context's own threads. One thread at a time.
//
// Pictures tagged with their colour matrix are converted with it; untagged ones use BT.709 from 720 lines
// up and BT.601 below, the usual convention for SD and HD video. HDR pictures (PQ, HLG) are converted
// without tone mapping. Limited-range sources are expanded to full range.
class VideoScaler {
public:
    // With this on, HLG and PQ pictures are first converted to standard-dynamic-range BT.709 (see
    // HdrConverter.h); off (the default) they are converted as they are.
    void setConvertHDR(bool on) { convertHDR_ = on; }
    // On (the default), pictures of about full HD and up are converted in bands on the context's own
    // threads: about a millisecond less per picture, but setting such a context up costs about ten
    // (a context of its own per band). Off suits a scaler that converts a picture or two. The pixels are
    // the same either way. Before the first picture.
    void setBanded(bool on) { banded_ = on; }
    // On, pictures reduced to half their size or less are first halved by block means (PlaneHalving.h)
    // as often as that leaves them at least the wanted size, and what scaling is left is bilinear rather
    // than bicubic: a third of the cost or less, for pictures shown only while playing. Before the first
    // picture.
    void setFastScaling(bool on) { fastScaling_ = on; }

    // Converts the frame into `pixels`, which holds `height` rows of `bytesPerLine` bytes and nothing
    // more. The scaler's vector loops write whole blocks past the end of a row, so unless the rows are
    // whole multiples of 64 bytes and start on a 16-byte boundary, the picture goes through a padded
    // buffer first. `halved`, when given, is the frame already halved once (halvePicture's result, made
    // while it was decoded), taken in place of halving it again where fast scaling halves it.
    Result<void> convert(const AVFrame& frame, int width, int height, std::uint8_t* pixels, int bytesPerLine,
                         AVFrame* halved = nullptr);

    // The frame's displayed size before rotation: its width stretched by its sample aspect ratio.
    static PixelSize naturalSize(const AVFrame& frame);
    // The largest size with the aspect of `size` that fits in max (0 = no limit on that side) without
    // growing; never smaller than 1×1.
    static PixelSize fitWithin(PixelSize size, int maxWidth, int maxHeight);
    // The size a reader delivers the frame at: the output's exact size when it has one, otherwise the
    // natural size fitted within the output's limits.
    static PixelSize outputSize(const AVFrame& frame, const VideoOutput& out);
    // For a reader with fast scaling: the frame's own size halved as often as that still covers `wanted`,
    // when the frame is one halvePicture takes, has square pixels and is larger than `wanted`; else
    // `wanted`. Converted at that size, a picture needs no scaling after its halvings (whoever draws it
    // fits it to where it goes).
    static PixelSize halvedCover(const AVFrame& frame, PixelSize wanted);
    // Whether a picture of `size` halved (sides rounded up, as halvePicture makes them) still covers `wanted`.
    static bool halvingCovers(PixelSize size, PixelSize wanted);
    // True when the frame's pixel format carries alpha.
    static bool hasAlpha(const AVFrame& frame);
    // True when the frame is converted from limited-range Y'CbCr with the BT.709 matrix and isn't an HDR
    // picture (PQ or HLG).
    static bool isLimitedBt709(const AVFrame& frame);

private:
    struct Shape {
        int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1, width = 0, height = 0;
        bool operator==(const Shape&) const = default;
    };
    static SwsContextPtr makeContext(const Shape& shape, AVPixelFormat source, int flags, bool banded);
    int scaleInto(const AVFrame& frame, std::uint8_t* target, int bytesPerLine);
    // Pictures are halved at most this often (a 4K picture shown at a quarter).
    static constexpr int maxHalvings = 2;
    // The frame halved (fast scaling) while that leaves it at least width × height, else the frame itself;
    // its first half `halved` when given.
    const AVFrame& halvedFor(const AVFrame& frame, int width, int height, AVFrame* halved);

    SwsContextPtr context_;
    Shape shape_;  // what context_ was made for
    int colorSpace_ = -1;
    bool fullRange_ = false;
    bool convertHDR_ = false;
    bool banded_ = true;
    bool fastScaling_ = false;
    std::unique_ptr<HdrConverter> hdr_;
    std::vector<std::uint8_t> padded_;  // rows of 64-byte multiples, for destinations without them
    FramePtr halved_[maxHalvings];  // the picture halved once, twice
    FramePtr target_;  // the frame wrapping the destination while a picture is converted
};

}  // namespace lumivane::av
