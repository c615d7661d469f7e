#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "model/Result.h"

namespace lumivane {

// The program's entry in Codex's "config.toml": finding it, cutting it out and writing it, on the text
// of the file. The rest of the person's file is kept line for line, line ends included.
//
// Thread contract: pure functions; any thread.
namespace CodexConfig {

// The five-line section that runs the launcher through /bin/sh, each line ending with a line feed:
//
//   [mcp_servers.lumivane]
//   command = "/bin/sh"
//   args = ["<launcher path as a TOML string>"]
//   startup_timeout_sec = 30
//   tool_timeout_sec = 300
std::string section(const std::filesystem::path& launcher);

// A TOML basic string: backslashes, double quotes and control characters escaped, between quotes.
std::string tomlString(std::string_view text);

// Whether a line, trimmed of blanks (spaces, tabs, a carriage return), is the section's header
// "[mcp_servers.lumivane]" (the key may be quoted); a header followed by a comment does not count.
bool isConnected(std::string_view text);

// The text without the program's server: its table "[mcp_servers.lumivane]" (also quoted, with a comment
// after it, or as an array of tables), every sub-table "[mcp_servers.lumivane.…]" and whatever follows
// them up to the next other table; dotted keys "mcp_servers.lumivane.… = …" at the top and
// "lumivane… = …" in "[mcp_servers]", with their values over several lines. Blank lines at the end are
// dropped and the lines are joined with line feeds (none after the last).
//
// Fails with a sentence when the server is given in a form that cannot be cut out line by line, such
// as an inline table "mcp_servers = { lumivane = … }"; the text is then to be left alone.
Result<std::string> removeSection(std::string_view text);

}  // namespace CodexConfig

}  // namespace lumivane
