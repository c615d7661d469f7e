#include "platform/log/LogLine.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumivane {

void logLine(std::string_view line) {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text += '\n';
    const char* data = text.data();
    std::size_t left = text.size();
    // One write; the loop only finishes a write that the system cut short.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace lumivane
