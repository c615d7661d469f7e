#pragma once

#include <string>

namespace lumivane {

// The file name for image data dropped from another program: the name its URL ends in, made safe (no
// "/", no leading "." and at most 255 bytes, cut on a character boundary), else "Dropped Image" with the
// extension of the data's format (the subtype of "image/…": "jpeg" gives ".jpg", "svg+xml" ".svg").
std::string droppedImageName(const std::string& urlName, const std::string& formatSubtype);

}  // namespace lumivane
