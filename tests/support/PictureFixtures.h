#pragma once

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// Photos for tests, made at test time.

// A 64 × 32 red picture with a 16 × 16 blue square in its top-left corner: which way it was turned shows.
QImage cornerPicture();

// Where the blue square of cornerPicture() lies once a picture of it is shown upright: looked at in the
// middle of the square, and of the red beside it.
struct CornerLook {
    int width = 0, height = 0;
    int blueX = 0, blueY = 0;
    int redX = 0, redY = 0;
};
// `orientation` is how the picture was stored, as an EXIF orientation: 1 as it is, 6 stored to be turned a
// quarter clockwise for showing (so it shows 32 × 64 with the square top-right), 3 a half turn, 5 mirrored
// across its diagonal (32 × 64, the square top-left).
CornerLook cornerLook(int orientation);

// Whether the picture shows cornerPicture() stored with `orientation`, upright: its size, the blue square
// where it belongs and red beside it (within a tolerance, as lossy formats shift the colours a little).
::testing::AssertionResult showsCorner(const QImage& picture, int orientation);

// cornerPicture() as the photo file `name` among the fixtures, made on first use: a HEIC or HEIF file with
// writeHeic, any other kind (by its extension) with ffmpeg. An empty path when it couldn't be made.
std::filesystem::path cornerPhoto(MediaFixtures& fixtures, const std::string& name);

// Writes `picture` as a HEIC file (HEVC, in HEIF) with libheif's encoder, with its rotation and mirroring
// properties set as EXIF `orientation` says. A failure is a test failure and gives false.
bool writeHeic(const std::filesystem::path& path, const QImage& picture, int orientation = 1);

// A copy of a JPEG file with an EXIF segment that gives the orientation.
std::string withExifOrientation(const std::string& jpeg, int orientation);
// The same for a WebP file (a simple one, as ffmpeg writes it) of a `width` × `height` picture.
std::string withWebpExifOrientation(const std::string& webp, int width, int height, int orientation);

}  // namespace lumivane::testsupport
