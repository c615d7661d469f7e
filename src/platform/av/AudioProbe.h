#pragma once

#include <string>

#include "model/Result.h"

namespace lumivane::av {

// Whether a local file is sound this program can play, without trusting what the file says it is: the
// file is opened only through FFmpeg's "file" protocol (a playlist or a reference file cannot make it
// read anything else) and only by the demuxers named in `formats` (FFmpeg's comma-separated demuxer
// names, e.g. "mp3,wav,flac"). Gives the length in seconds of a file with at least one audio stream.
//
// Thread contract: any thread; it blocks while it reads the file's headers.
Result<double> probeAudioSeconds(const std::string& path, const std::string& formats);

}  // namespace lumivane::av
