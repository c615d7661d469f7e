#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace lumivane::av {

// Halves a picture of 8-bit planar Y'CbCr (4:2:0, 4:2:2 or 4:4:4, limited or full range) on both sides,
// every sample the rounded mean of a 2 × 2 block of its plane; an odd last row or column is its own
// neighbour. A picture shown at half its size or less is halved this way before it is converted: the
// mean costs far less than a scaler's filtered reduction and keeps the detail a point sampler drops.
//
// `into` is (re)allocated for the halved picture, ceil(width ÷ 2) × ceil(height ÷ 2), and takes the
// frame's properties (colour matrix, range, sample aspect). False, with `into` untouched, for any other
// format or a picture under 2 × 2.
bool halvePicture(const AVFrame& frame, AVFrame& into);

// Whether halvePicture takes pictures of this format.
bool halves(int format);

}  // namespace lumivane::av
