#include "selfcheck/SelfTestLog.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace lumivane {

void selfTestLog(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    // One write; the loop only finishes a write that the system cut short.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace lumivane
