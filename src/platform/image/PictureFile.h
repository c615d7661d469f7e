#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <filesystem>

#include "model/Result.h"

namespace lumivane {

// Pictures of every kind people bring: JPEG, PNG, GIF, BMP, TIFF and WebP through Qt's image reader
// (TIFF and WebP with the Qt image-format plugins), and HEIC and HEIF, for which Qt has no reader,
// through libheif. A picture comes upright, as its file asks it to be shown: the EXIF orientation of a
// JPEG, TIFF or WebP file is applied, and so are the rotation and mirroring a HEIF file stores.
//
// A file is opened only once it is known to be a regular file (RegularFile), so a pipe named like a
// picture never blocks the reading thread. Its format is taken from its extension, then from its content.
// Any thread; these block on the disk and on decoding.

// The upright size of the picture in the file, read from its header where the format allows. The file's
// own refusal (RegularFile) when it can't be opened; an empty size when no picture can be read from it.
Result<QSize> pictureFileSize(const std::filesystem::path& path);

// The file's picture, upright, made smaller (keeping its shape) to fit `longestSide` pixels on its longer
// side when it is larger; 0 leaves it at its size. The file's refusal when it can't be opened; a null image
// when no picture can be read from it.
Result<QImage> readPictureFile(const std::filesystem::path& path, int longestSide = 0);

// The picture that `bytes` hold (a dragged picture), upright; a null image when they hold none.
QImage readPictureData(const QByteArray& bytes);

}  // namespace lumivane
