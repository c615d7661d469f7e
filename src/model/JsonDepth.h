#pragma once

#include <string_view>

namespace lumivane {

// How deep arrays and objects may nest in any JSON text the program reads: project files, requests
// of the tool server, the bridge's lines, preferences, caches, agent set-up files and the answers of
// other programs. Deeper text counts as malformed, so that no reader, copy or writer of a parsed
// value can run the stack out.
inline constexpr int maximumJsonDepth = 512;

// Whether no array or object of the text opens more than `limit` levels deep; brackets inside strings
// do not count. One pass over the bytes; says nothing else about the text's syntax.
bool jsonNestsWithin(std::string_view text, int limit = maximumJsonDepth);

}  // namespace lumivane
