/*
 * Keeps one line of text that tells other processes which port is served and by which process.
 * write() produces that line, read() yields an entry only when both numbers parse cleanly, and
 * removeIfNaming() builds on read() so that a copy deletes only its own record.
 */
#include "agents/MCPPortFile.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "agents/MCPAccessKey.h"
#include "platform/files/AtomicFile.h"

namespace lumivane::MCPPortFile {

std::filesystem::path file() { return MCPAccessKey::agentsFolder() / "mcp-port"; }

std::optional<Entry> read() {
    auto bytes = readWholeFile(file(), 256);
    if (!bytes) return std::nullopt;
    const std::string& text = *bytes;
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return std::nullopt;
    unsigned port = 0;
    long pid = 0;
    const auto p = std::from_chars(text.data(), text.data() + space, port);
    std::size_t end = text.find_first_of("\r\n", space + 1);
    if (end == std::string::npos) end = text.size();
    const auto q = std::from_chars(text.data() + space + 1, text.data() + end, pid);
    // Both numbers must fill their fields exactly: "47920 812" gives port 47920 and pid 812, while
    // "47920x 812" or a second space gives nothing.
    if (p.ec != std::errc() || p.ptr != text.data() + space || q.ec != std::errc() || q.ptr != text.data() + end ||
        port == 0 || port > 65535 || pid <= 0)
        return std::nullopt;
    return Entry{static_cast<std::uint16_t>(port), static_cast<pid_t>(pid)};
}

Result<void> write(Entry entry) {
    return writeFileAtomically(file(), std::to_string(entry.port) + " " + std::to_string(entry.pid) + "\n",
                               FileAccess::ownerOnly);
}

void removeIfNaming(Entry entry) {
    const auto current = read();
    if (current && current->port == entry.port && current->pid == entry.pid) {
        std::error_code ignored;
        std::filesystem::remove(file(), ignored);
    }
}

// Signal 0 delivers nothing and only checks; EPERM means the process exists but belongs to another
// user.
bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace lumivane::MCPPortFile
