#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// A picture to sample: 8-bit BGRA, premultiplied, rows bytesPerLine apart. The painter only reads it;
// whoever hands it over keeps the pixels alive while painting.
struct PictureView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// A colour lookup of size³ entries of four floats (red, green, blue, alpha), red changing fastest:
// entry (r, g, b) at (b × size + g) × size + r holds the colour for (r, g, b) ÷ (size − 1).
struct CubeView {
    const float* entries = nullptr;
    int size = 0;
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
// several row bands at once.
//
// Work is chosen per layer when it is made: a flat colour is put through its cubes and opacity once; a
// picture that lands on the output pixel for pixel is drawn straight from its rows; an axis-aligned
// scale samples through a table of source columns made once; any other map (a turned picture) samples
// each pixel on its own. Pixels go over the output in integer arithmetic, four at a time.
class LayerPainter {
public:
    struct Clip {  // output pixels whose centres lie inside [x0, x1) × [y0, y1) are painted
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // A picture layer.
    LayerPainter(PictureView picture, PixelMap map, Clip clip, std::vector<CubeView> cubes, float opacity);
    // A flat premultiplied colour, BGRA order (b, g, r, a in 0...1).
    LayerPainter(const float color[4], Clip clip, std::vector<CubeView> cubes, float opacity);

    // Paints rows [rowBegin, rowEnd) of an output `width` pixels wide whose row y starts at
    // output + y × bytesPerLine. scratch is the calling thread's own buffer (grown as needed).
    void paintRows(std::uint8_t* output, int bytesPerLine, int width, int rowBegin, int rowEnd,
                   std::vector<float>& scratch) const;

private:
    enum class Path { flat, copy, axisAligned, general };

    void makeColumns();
    void sampleRow(int y, int x0, int x1, float* into) const;
    void gradeRow(float* row, int n) const;

    Path path_ = Path::general;
    float color_[4] = {0, 0, 0, 0};  // flat: premultiplied BGRA (0...255) after the cubes and the opacity
    PictureView picture_;
    PixelMap map_;
    Clip clip_;
    std::vector<CubeView> cubes_;
    float opacity_ = 1;
    // Axis-aligned: output columns [columnsBegin_, columnsEnd_) are those the picture reaches; for each,
    // the source column left of the sampling point and the weight of the one right of it. Within
    // [innerBegin_, innerEnd_) both columns lie inside the picture.
    int columnsBegin_ = 0, columnsEnd_ = 0, innerBegin_ = 0, innerEnd_ = 0;
    std::vector<int> sourceColumns_;
    std::vector<float> columnWeights_;
};

// Draws a placed premultiplied picture (top-left at x, y in output pixels) over rows
// [rowBegin, rowEnd) of the output, pixel for pixel.
void drawOver(const PictureView& picture, int x, int y, std::uint8_t* output, int bytesPerLine, int width,
              int height, int rowBegin, int rowEnd);

// A colour through a cube: interpolated between the four entries of the tetrahedron around it. rgb in
// and out, 0...1.
void applyCube(const CubeView& cube, float rgb[3]);

}  // namespace lumivane
