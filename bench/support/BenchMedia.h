#pragma once

#include <string>
#include <vector>

namespace lumivane::benchsupport {

// A media file for a benchmark, made once per process with the ffmpeg program from the given
// arguments (inputs and output options, not the output) into a temporary folder removed at exit.
// Empty when ffmpeg fails (its message goes to standard error).
const std::string& benchMedia(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace lumivane::benchsupport
