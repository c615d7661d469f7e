#pragma once

#include <string_view>

namespace lumivane {

// One line on standard error for whoever started the program: why a file was refused, put aside or
// not imported. Written with a single write, so that lines of several threads never interleave.
// The texts a person sees in the window are not repeated here; this only adds the reason.
// Any thread.
void logLine(std::string_view line);

}  // namespace lumivane
