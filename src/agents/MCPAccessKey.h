#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/Result.h"

namespace lumivane {

// The tool server's access key: 256 random bits written as 64 lower-case hexadecimal digits in the
// file "mcp-token" of the Agents folder (folder 0700, file 0600). Every request that carries no open
// draft's token must send it as "Authorization: Bearer <key>". The bridge reads it from the file; Claude
// Code is registered with it.
//
// Thread contract: any thread (file reads and writes only).
namespace MCPAccessKey {

// The Agents folder of the application-data folder, made on demand and kept private to its owner.
std::filesystem::path agentsFolder();
std::filesystem::path file();

bool isWellFormed(std::string_view key);

// The key in the file, or none when it is missing or malformed.
std::optional<std::string> read();

// The key in the file; a new one is made and written when it is missing or malformed.
Result<std::string> loadOrCreate();

}  // namespace MCPAccessKey

}  // namespace lumivane
