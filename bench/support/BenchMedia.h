#pragma once

#include <string>
#include <vector>

namespace lumivane::benchsupport {

// Runs the ffmpeg program quietly (-hide_banner -nostdin -loglevel error, then the arguments) and waits
// up to ten minutes. True when it ran to a zero exit; otherwise its output goes to standard error after
// "ffmpeg couldn't <what>".
bool runFFmpeg(const std::vector<std::string>& arguments, const std::string& what);

// A media file for a benchmark, made once per process with the ffmpeg program from the given
// arguments (inputs and output options, not the output) into a temporary folder removed at exit.
// Empty when ffmpeg fails (its message goes to standard error).
const std::string& benchMedia(const std::string& name, const std::vector<std::string>& arguments);

}  // namespace lumivane::benchsupport
