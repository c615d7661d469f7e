/*
 * Turns file errors into refusals, and refusals into the text that is logged.
 */
#include "media/MediaRefusal.h"

namespace lumivane {

MediaRefusal MediaRefusal::ofFileError(const Error& error) {
    const bool unreadable = error.kind == ErrorKind::notFound || error.kind == ErrorKind::io;
    return MediaRefusal{unreadable ? Reason::unreadable : Reason::notRegularFile, error.message};
}

const char* MediaRefusal::words() const {
    switch (reason) {
        case Reason::notRegularFile: return "not a regular file";
        case Reason::unreadable: return "unreadable";
        case Reason::noPicture: return "no picture";
        case Reason::tooLarge: return "too large";
        case Reason::notMedia: return "not media";
    }
    // Reached only by a value outside the enum, since each case above returns.
    return "not media";
}

std::string MediaRefusal::logLine(const std::string& path) const {
    std::string line = "Not imported: " + path + ": " + words();
    // Without a sentence the line ends after the words, with no empty brackets.
    if (!sentence.empty()) line += " (" + sentence + ")";
    return line;
}

}  // namespace lumivane
