#pragma once

#include <string>

#include "model/Result.h"

namespace lumivane {

// Why a file was not opened or imported: the kind, for the log line ("not a regular file", ...), and
// a sentence with the particulars.
struct MediaRefusal {
    enum class Reason {
        notRegularFile,  // a folder, pipe, socket or device
        unreadable,      // missing, or the system refused to read it
        noPicture,       // a video of which no picture decodes
        tooLarge,        // pictures past the editor's size or aspect limits
        notMedia,        // nothing this program or ffmpeg can read as sound or pictures
    };

    Reason reason = Reason::notMedia;
    std::string sentence;

    // Why a file that RegularFile::open refused can't be imported: unreadable when it is missing or the
    // system refused it, not a regular file otherwise.
    static MediaRefusal ofFileError(const Error& error);

    // The reason in the words of the log line.
    const char* words() const;
    // Whether converting the file with ffmpeg might still give something usable.
    bool worthConverting() const { return reason == Reason::notMedia || reason == Reason::noPicture; }
    // "Not imported: <path>: <words> (<sentence>)", the one line logged for a failed import.
    std::string logLine(const std::string& path) const;
};

}  // namespace lumivane
