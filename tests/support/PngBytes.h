#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace lumivane::testsupport {

// A small one-colour picture encoded as PNG, as a web browser puts image data on a drag.
inline QByteArray pngBytes(int side = 8, QColor colour = Qt::red) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace lumivane::testsupport
