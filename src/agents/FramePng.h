#pragma once

#include <QByteArray>
#include <QImage>

namespace lumivane {

// A frame as PNG for "get_frame", made quickly: an opaque picture (as composed frames are) is written as
// 8-bit RGB with every row Paeth-filtered and compressed run-length by zlib, a few milliseconds for a
// 640 × 360 frame, about the size the general writer makes at its default level in several times the
// time. A picture with any see-through pixel goes through Qt's writer, alpha and all. Decoded, the PNG
// gives back the picture's pixels exactly. Empty when it can't be written. Any thread.
struct FramePng {
    static QByteArray encode(const QImage& picture);
};

}  // namespace lumivane
