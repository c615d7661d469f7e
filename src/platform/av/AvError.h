#pragma once

#include <string_view>

#include "model/Result.h"

namespace lumivane::av {

// The one place where FFmpeg's negative error codes become our Errors. The message is a plain sentence:
// the context (what we were doing, e.g. "Couldn't open “clip.mp4”") followed by FFmpeg's own words.
// An interrupted call (AVERROR_EXIT, raised by our interrupt callbacks) becomes ErrorKind::cancelled.
// Any thread.
Error avError(int code, std::string_view context);

// The error every cancelled read returns.
Error cancelledError();

}  // namespace lumivane::av
