/*
 * Keeps the tools in one vector, in the order they were added, and finds them by a linear scan
 * over the name inside each description. add() refuses an entry without a text name, which is what
 * lets find() read that name unchecked. The table answers with whole descriptions, and two static
 * helpers build content items.
 */
#include "agents/MCPToolRegistry.h"

#include <algorithm>
#include <utility>

namespace lumivane {

MCPToolRegistry& MCPToolRegistry::shared() {
    static auto* registry = new MCPToolRegistry;
    return *registry;
}

bool MCPToolRegistry::add(nlohmann::json description, Handler handler) {
    const auto name = description.find("name");
    if (name == description.end() || !name->is_string() || !handler) return false;
    if (find(name->get_ref<const std::string&>())) return false;
    tools_.push_back(Tool{std::move(description), std::move(handler)});
    return true;
}

const MCPToolRegistry::Tool* MCPToolRegistry::find(std::string_view name) const {
    const auto it = std::find_if(tools_.begin(), tools_.end(), [&](const Tool& tool) {
        return tool.description["name"].get_ref<const std::string&>() == name;
    });
    // Points into the vector, so the pointer holds only until the next add(), which may move the
    // tools.
    return it == tools_.end() ? nullptr : &*it;
}

nlohmann::json MCPToolRegistry::list() const {
    auto out = nlohmann::json::array();
    for (const auto& tool : tools_) out.push_back(tool.description);
    return out;
}

nlohmann::json MCPToolRegistry::text(std::string text) {
    return {{"type", "text"}, {"text", std::move(text)}};
}

nlohmann::json MCPToolRegistry::image(const std::string& base64, std::string mimeType) {
    return {{"type", "image"}, {"data", base64}, {"mimeType", std::move(mimeType)}};
}

}  // namespace lumivane
