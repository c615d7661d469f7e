/*
 * Keeps one access key on disk: a stored key that passes the format check is reused, otherwise
 * fresh random digits replace it. Each path lookup goes through agentsFolder(), which sets the
 * folder's mode again, so even read() can change permissions. A damaged file counts as no key, so
 * loadOrCreate() overwrites it.
 */
#include "agents/MCPAccessKey.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"

namespace lumivane::MCPAccessKey {

namespace fs = std::filesystem;

fs::path agentsFolder() {
    const fs::path folder = AppPaths::applicationSupportSubfolder("Agents");
    ::chmod(folder.c_str(), 0700);
    return folder;
}

fs::path file() { return agentsFolder() / "mcp-token"; }

bool isWellFormed(std::string_view key) {
    return key.size() == 64 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> read() {
    auto bytes = readWholeFile(file(), 4096);
    if (!bytes) return std::nullopt;
    std::string key = *bytes;
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
    if (!isWellFormed(key)) return std::nullopt;
    return key;
}

Result<std::string> loadOrCreate() {
    const fs::path path = file();
    if (auto key = read()) {
        // A key that others could read is made private again.
        struct stat info {};
        // Mode 0644 & 077 leaves 044, so it is narrowed; 0600 leaves 0 and is untouched.
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077)) ::chmod(path.c_str(), 0600);
        return *key;
    }
    std::array<std::uint8_t, 32> random{};
    std::size_t filled = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so each pass continues at
    // `filled`.
    while (filled < random.size()) {
        const ssize_t n = ::getrandom(random.data() + filled, random.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return makeError(ErrorKind::failed,
                             "Couldn't make an access key for AI apps: " + std::system_category().message(errno) + ".");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (const auto byte : random) {
        // High half first: byte 0xA7 becomes "a7", and 32 bytes give the 64 digits isWellFormed()
        // demands.
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 15]);
    }
    // read() strips this newline again. On a failed write the new key is dropped, so no caller
    // gets one that wasn't stored.
    if (auto written = writeFileAtomically(path, key + "\n", FileAccess::ownerOnly); !written) return written.error();
    return key;
}

}  // namespace lumivane::MCPAccessKey
