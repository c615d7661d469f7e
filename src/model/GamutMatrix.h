#pragma once

#include <array>

namespace lumivane {

// 3×3 matrices between RGB colour spaces, rows first, for linear light.
using Matrix3 = std::array<double, 9>;

// A colour space's primaries as CIE xy chromaticities; the white point is D65 for all of them.
struct Primaries {
    double rx, ry, gx, gy, bx, by;

    static const Primaries bt709;
    static const Primaries bt2020;        // also Apple Log's
    static const Primaries appleWideGamut;  // Apple Log 2's
};

// Linear RGB of `from` to linear RGB of `to`: N(to)⁻¹ × N(from), where N turns linear RGB into CIE XYZ (its
// columns the primaries' (x/y, 1, (1 − x − y)/y), each scaled so that RGB (1, 1, 1) is the D65 white
// X 0.9504559270516716, Y 1, Z 1.0890577507598784).
Matrix3 gamutMatrix(const Primaries& from, const Primaries& to);

Matrix3 multiply(const Matrix3& a, const Matrix3& b);
Matrix3 inverse(const Matrix3& m);
std::array<double, 3> applyMatrix(const Matrix3& m, const std::array<double, 3>& v);

}  // namespace lumivane
