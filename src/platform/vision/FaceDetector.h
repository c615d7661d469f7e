#pragma once

#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

namespace lumivane {

// Finds frontal faces in a picture with OpenCV's stock Haar cascade
// (/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml). The picture is looked at in grey,
// scaled to at most 320 pixels on its longer side.
//
// Threads: any. Each thread keeps a cascade of its own (a cascade must not be shared between threads).
namespace FaceDetector {

// The faces' boxes, 0…1 of the picture in each direction; none when the cascade can't be loaded or the
// picture is empty.
std::optional<std::vector<QRectF>> detect(const QImage& image);

}  // namespace FaceDetector

}  // namespace lumivane
