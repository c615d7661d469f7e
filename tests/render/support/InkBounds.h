/*
 * Measures where a drawn image has visible pixels, by scanning every pixel's alpha once.
 */
#pragma once

#include <algorithm>

#include <QImage>
#include <QRect>
#include <QRgb>

namespace lumivane::testsupport {

// The smallest rectangle holding every pixel whose alpha is above `threshold`; empty when none is.
inline QRect inkBounds(const QImage& image, int threshold = 8) {
    // One 32-bit format lets each row be read as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The edges start inside out, so the first pixel found sets all four and an untouched `right`
    // of -1 means none was found.
    int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace lumivane::testsupport
