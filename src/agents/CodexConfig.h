#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/Result.h"

namespace lumivane {

// The program's entry in Codex's "config.toml": finding it, cutting it out and writing it, on the text
// of the file. The rest of the person's file is kept line for line, line ends included.
//
// Thread contract: pure functions; any thread.
namespace CodexConfig {

// The section that runs the launcher through /bin/sh, each line ending with a line feed:
//
//   [mcp_servers.lumivane]
//   command = "/bin/sh"
//   args = ["<launcher path as a TOML string>"]
//   env_vars = ["DISPLAY", …]
//   startup_timeout_sec = 30
//   tool_timeout_sec = 300
//
// Codex starts a server with a few variables of its own environment only (HOME, LANG, PATH, SHELL,
// TERM); "env_vars" names the others it passes on, those that the bridge and the program it starts
// need: the display, the session's runtime folder and bus, and the folders the program keeps its
// files in (so the bridge finds the access key and the port where the program left them).
std::string section(const std::filesystem::path& launcher);

// The variables "env_vars" names, in order.
const std::vector<std::string>& passedVariables();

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
