/*
 * Parses the compiled-in JSON text into tool entries and splits them at a fixed index into two
 * lists. toolList puts the entries before the split ahead of those from toolListMore, so the order
 * in the text is the order served.
 */
#include "agents/tools/MCPToolCatalogue.h"

#include <string>

#include "model/Enums.h"

namespace lumivane {

extern const char* const mcpToolCatalogueText;

namespace {

// The split goes by position alone: indexes 0 to 27 come first and 28 onwards follow, so an entry
// inserted early pushes another one across it.
constexpr std::size_t firstDispatcherTools = 28;

// All 43 entries, with the marker tints filled in.
nlohmann::json allEntries() {
    nlohmann::json entries = nlohmann::json::parse(mcpToolCatalogueText);
    for (auto& entry : entries) {
        if (entry["name"] != "set_marker") continue;
        auto tints = nlohmann::json::array();
        for (const MarkerTint tint : allCases<MarkerTint>()) tints.push_back(std::string(rawValue(tint)));
        entry["inputSchema"]["properties"]["color"]["enum"] = std::move(tints);
    }
    return entries;
}

}  // namespace

nlohmann::json MCPToolCatalogue::toolList() {
    const nlohmann::json entries = allEntries();
    auto list = nlohmann::json::array();
    for (std::size_t i = 0; i < firstDispatcherTools; ++i) list.push_back(entries[i]);
    for (auto& entry : toolListMore()) list.push_back(std::move(entry));
    return list;
}

nlohmann::json MCPToolCatalogue::toolListMore() {
    const nlohmann::json entries = allEntries();
    auto list = nlohmann::json::array();
    for (std::size_t i = firstDispatcherTools; i < entries.size(); ++i) list.push_back(entries[i]);
    return list;
}

}  // namespace lumivane
