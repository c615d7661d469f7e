// Codex's "config.toml", as a person or another program left it, edited when an agent is set up.
#include "FuzzTargets.h"
#include "agents/CodexConfig.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "Codex config.toml", promise); }

}  // namespace

// Connecting cuts the old entry out and appends a fresh one; disconnecting cuts it out again.
void codexConfig(std::string_view bytes) {
    (void)CodexConfig::isConnected(bytes);
    const auto rest = CodexConfig::removeSection(bytes);
    if (!rest) {
        require(!rest.error().message.empty(), "a refusal says why");
        return;
    }
    const auto again = CodexConfig::removeSection(*rest);
    require(again && *again == *rest, "cutting out again changes nothing");
    std::string connected = *rest;
    if (!connected.empty()) connected += "\n\n";
    connected += CodexConfig::section("/home/someone/.local/share/Lumivane/Agents/codex.sh");
    require(CodexConfig::isConnected(connected), "a fresh entry is found");
    // In text that isn't TOML (which Codex refuses anyway) an entry may read as part of a value left open
    // before it, and stay (while isConnected, line by line, still finds its header), or clash with the
    // rest, and be refused; the person's own lines are kept either way.
    const auto disconnected = CodexConfig::removeSection(connected);
    require(!disconnected || disconnected->starts_with(*rest), "disconnecting keeps the rest of the file");
}

}  // namespace lumivane::fuzz
