#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Which files the library takes from disk. A file counts as media by its name's extension (lower-cased):
// when the shared MIME database gives that extension a video, audio or image type (or a type that
// inherits from one), or when it is one of the 18 container extensions that the database may class
// otherwise ("mkv", "webm", "avi", "flv", "wmv", "mts", "m2ts", "ts", "mxf", "ogv", "ogg", "opus",
// "flac", "3gp", "mpg", "mpeg", "vob", "f4v"; "ts" is also a translation file, for one).
// Any thread: the answers are kept per extension behind a lock.

// The 18 extensions, in order.
const std::vector<std::string>& mediaContainerExtensions();

// The MIME type names that count as media: every video, audio and image type the database knows, in
// name order, then the types of the 18 extensions not among them. Made once.
const std::vector<std::string>& mediaFileTypes();

// The file-name patterns of mediaFileTypes ("*.mov", …), without repeats, for the panels' filter.
const std::vector<std::string>& mediaFileGlobs();

// Whether the file (a path or a bare name) counts as media.
bool isMediaFile(std::string_view path);

}  // namespace lumivane
