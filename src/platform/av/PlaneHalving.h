#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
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

// The three planes of a picture of `width` × `height` in a format halvePicture takes, and of its halves:
// each plane's columns and rows (sides rounded up), and how far its rows are shifted from the picture's.
struct HalvedPlanes {
    int fromColumns[3] = {}, fromRows[3] = {};
    int columns[3] = {}, rows[3] = {};
    int shiftY[3] = {};
};
HalvedPlanes halvedPlanes(const AVPixFmtDescriptor& format, int width, int height);

// Rows [firstRow, endRow) of one halved plane (`columns` wide) from its source plane (`fromColumns` ×
// `fromRows`), as halvePicture makes them: a picture can be halved a band at a time.
void halvePlaneRows(const std::uint8_t* from, std::ptrdiff_t fromStride, int fromColumns, int fromRows,
                    std::uint8_t* into, std::ptrdiff_t intoStride, int columns, int firstRow, int endRow);

}  // namespace lumivane::av
