/*
 * Builds the matrix from one RGB space to another by way of CIE XYZ. toXYZ makes one matrix per
 * space from its primaries, and gamutMatrix joins the source's with the inverse of the
 * destination's. Vectors are columns, so in a product the right-hand matrix acts first.
 */
#include "model/GamutMatrix.h"

namespace lumivane {

namespace {

// Linear RGB to CIE XYZ for the primaries, white at D65.
Matrix3 toXYZ(const Primaries& p) {
    const Matrix3 columns{p.rx / p.ry, p.gx / p.gy, p.bx / p.by,
                          1, 1, 1,
                          (1 - p.rx - p.ry) / p.ry, (1 - p.gx - p.gy) / p.gy, (1 - p.bx - p.by) / p.by};
    const std::array<double, 3> white{0.9504559270516716, 1, 1.0890577507598784};
    // Solves columns × s = white, so that the scaled columns add up to the white point.
    const std::array<double, 3> s = applyMatrix(inverse(columns), white);
    Matrix3 m = columns;
    // s[c] scales a whole column, which changes a primary's strength but not its chromaticity.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] *= s[c];
    return m;
}

}  // namespace

const Primaries Primaries::bt709{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
const Primaries Primaries::bt2020{0.708, 0.292, 0.17, 0.797, 0.131, 0.046};
// Blue's y is negative here; toXYZ divides by y, so it may be negative but not 0.
const Primaries Primaries::appleWideGamut{0.725, 0.301, 0.221, 0.814, 0.068, -0.076};

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return m;
}

Matrix3 inverse(const Matrix3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    // The matrix must be invertible, since every element is divided by this determinant.
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

std::array<double, 3> applyMatrix(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Matrix3 gamutMatrix(const Primaries& from, const Primaries& to) { return multiply(inverse(toXYZ(to)), toXYZ(from)); }

}  // namespace lumivane
