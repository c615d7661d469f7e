#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "model/Result.h"

namespace lumivane {

// "mcp-port" in the Agents folder: "<port> <pid>" of the copy of the program that serves outside apps,
// so that the bridge finds it also after a fallback to another port. Written 0600.
//
// Thread contract: any thread.
namespace MCPPortFile {

struct Entry {
    std::uint16_t port = 0;
    pid_t pid = 0;
};

std::filesystem::path file();
std::optional<Entry> read();
Result<void> write(Entry entry);
// Removes the file when it names this entry (a copy that stops leaves no stale address behind).
void removeIfNaming(Entry entry);
// Whether a process with that id is still there.
bool processExists(pid_t pid);

}  // namespace MCPPortFile

}  // namespace lumivane
