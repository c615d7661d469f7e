#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/AvHandles.h"

namespace lumivane::av {

// Halves a decoder's pictures (PlaneHalving.h) band by band while it decodes them: the decoder hands over
// each band of rows as soon as they are final (draw_horiz_band), and the band is halved while its rows
// are still in the processor's cache. Halving the finished picture afterwards reads it back from memory,
// which costs several times as much as the arithmetic.
//
// Only where every band comes exactly once, in order and final: H.264 decoded on one thread (a decoder
// of several hands over bands of several pictures at once). A picture is given out halved only when
// every row came, in order, in bands of the whole picture, and the decoder reports no damage; any other
// (a lost slice, a field picture, a concealed error) is halved afterwards as before. Pictures are told
// apart by their memory: the decoder's picture memory (get_buffer2) is wrapped, each new picture starts
// afresh, and the decoder's picture given out must lie in the same memory with the same layout.
//
// Confined to the decoding thread, as the decoder is. Installed on an opened decoder, it must be destroyed
// before the decoder (it gives the decoder back its own callbacks); halved pictures given out outlive both.
class BandHalving {
public:
    // Whether the opened decoder hands over final bands this way.
    static bool suits(const AVCodecContext& codec);

    explicit BandHalving(AVCodecContext& codec);
    ~BandHalving();
    BandHalving(const BandHalving&) = delete;
    BandHalving& operator=(const BandHalving&) = delete;

    // The halved picture of `frame`, a picture the decoder has just given out, when it was halved whole
    // while decoding (a reference of its own, with the frame's properties); null otherwise.
    FramePtr take(const AVFrame& frame);
    // Drops what it knows of pictures, after the decoder was flushed.
    void forget();

    // How many pictures it has given out halved, for checks.
    int given() const { return given_; }

private:
    struct Picture;
    static int getBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
    static void drawBand(AVCodecContext* codec, const AVFrame* source, int offset[AV_NUM_DATA_POINTERS], int y,
                         int type, int height);
    void began(const AVCodecContext& codec, const AVFrame& frame);
    void band(const AVFrame& source, int y, int type, int height);
    Picture* find(const AVFrame& frame);

    AVCodecContext& codec_;
    int (*wrapped_)(AVCodecContext*, AVFrame*, int) = nullptr;
    void* wrappedOpaque_ = nullptr;
    std::vector<Picture> pictures_;
    AVBufferPool* pool_ = nullptr;
    std::size_t poolSize_ = 0;
    int given_ = 0;
};

}  // namespace lumivane::av
