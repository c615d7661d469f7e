#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/color/CubeView.h"
#include "platform/color/PackedCube.h"
#include "render/RowKernels.h"

namespace lumivane {

// A picture to sample: 8-bit BGRA, premultiplied, rows bytesPerLine apart. The painter only reads it;
// whoever hands it over keeps the pixels alive while painting. opaque: every pixel's alpha is 255 (a
// decoded video frame without an alpha plane), so that layers it covers need not be drawn.
struct PictureView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    bool opaque = false;
};

// y = a·x + b, per axis: how an output pixel's centre maps into a picture's pixel space, given
// separately for the two axes of the picture (u across, v down). Orientation turns may swap axes, so
// each of u and v may depend on either output axis.
struct PixelMap {
    double ux = 1, uy = 0, u0 = 0;  // u = ux·X + uy·Y + u0
    double vx = 0, vy = 1, v0 = 0;  // v = vx·X + vy·Y + v0
};

// One layer's fused pass over rows of the output: sample the picture (bilinear, transparent outside
// it) or take the flat colour, keep only the pixels inside the clip rectangle, apply the colour cubes
// (log conversion, then grade) to the unpremultiplied colour, scale by the opacity and draw it over
// what the rows hold. The layer is fully described at construction; painting is pure and may run on
// several rows at once.
//
// Everything per pixel is integer arithmetic on 8-bit pixels and 16-bit intermediates (a channel as
// 0...65280, 256 steps a level), in loops the compiler vectorises: bilinear weights in 1/4096 steps,
// cubes interpolated between the four entries of the tetrahedron around a colour (eight pixels at a time
// with gathers where the processor has them). Work is chosen per layer when it is made: a flat colour is
// put through its cubes and opacity once; a picture that lands on the output pixel for pixel is drawn
// straight from its rows; an axis-aligned scale blends two source rows once and samples them through a
// table of source columns; any other map (a turned picture) samples each pixel on its own.
class LayerPainter {
public:
    struct Clip {  // output pixels whose centres lie inside [x0, x1) × [y0, y1) are painted
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct Span {  // output pixels [begin, end) of a row
        int begin = 0, end = 0;
        bool empty() const { return begin >= end; }
    };
    // Buffers of one painting thread, grown as needed; keep one per thread.
    struct Scratch {
        std::vector<std::uint16_t> wide, rows;  // wide pixels; two source rows blended
        std::vector<float> colour;
    };

    // A picture layer.
    LayerPainter(PictureView picture, PixelMap map, Clip clip, std::vector<CubeView> cubes, float opacity);
    // A flat premultiplied colour, BGRA order (b, g, r, a in 0...1).
    LayerPainter(const float color[4], Clip clip, std::vector<CubeView> cubes, float opacity);

    // The pixels of output row y (of a row `width` wide) that this layer paints fully opaque, whatever
    // lies below; empty when there are none or they can't be told cheaply.
    Span opaqueSpan(int y, int width) const;

    // Paints output row y, which starts at `row`, leaving the pixels of `skip` alone.
    void paintRow(std::uint8_t* row, int y, int width, Span skip, Scratch& scratch) const;
    // Paints rows [rowBegin, rowEnd) of an output whose row y starts at output + y × bytesPerLine.
    void paintRows(std::uint8_t* output, int bytesPerLine, int width, int rowBegin, int rowEnd,
                   Scratch& scratch) const;

    // Runs the portable kernels instead of the vector ones the processor would take (they give the same
    // pixels), for checks. Not while painting.
    static void usePortableKernels(bool on);

private:
    enum class Path { flat, copy, axisAligned, general };

    // Axis-aligned: output row y's source rows and the weight of the second; the pixels of a span sampled
    // from their blend (in scratch.rows from column `first`), the others one by one.
    struct RowBlend {
        int sy = 0, wy = 0;
        int innerFrom = 0, innerTo = 0, first = 0;
    };

    void makeColumns();
    void paintSpan(std::uint8_t* row, int y, int x0, int x1, Scratch& scratch) const;
    RowBlend blendRows(int y, int x0, int x1, Scratch& scratch) const;
    void sample(int y, int x0, int x1, std::uint16_t* into, const RowBlend& blend, Scratch& scratch) const;
    bool rowsOf(int y, int& sy, int& wy) const;

    Path path_ = Path::general;
    std::uint8_t color_[4] = {0, 0, 0, 0};  // flat: premultiplied BGRA after the cubes and the opacity
    std::uint16_t wideColor_[4] = {0, 0, 0, 0};
    PictureView picture_;
    PixelMap map_;
    // The output columns and rows whose centres lie in the clip (columns limited to an output's width
    // when painting).
    std::pair<int, int> clipColumns_, clipRows_;
    std::vector<std::shared_ptr<const PackedCube>> cubes_;
    std::vector<const PackedCube*> cubeList_;
    std::uint32_t opacity_ = 65536;  // 0...65536 for 0...1
    // Axis-aligned: output columns [columnsBegin_, columnsEnd_) are those the picture reaches; for each,
    // the source column left of the sampling point and the weights of it and the one right of it.
    // Within [innerBegin_, innerEnd_) both columns lie inside the picture.
    int columnsBegin_ = 0, columnsEnd_ = 0, innerBegin_ = 0, innerEnd_ = 0;
    RowKernels::ColumnTable columns_;
};

// Draws a placed premultiplied picture (top-left at x, y in output pixels) over rows
// [rowBegin, rowEnd) of the output, pixel for pixel.
void drawOver(const PictureView& picture, int x, int y, std::uint8_t* output, int bytesPerLine, int width,
              int height, int rowBegin, int rowEnd);

}  // namespace lumivane
