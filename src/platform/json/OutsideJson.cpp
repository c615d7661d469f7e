#include "platform/json/OutsideJson.h"

namespace lumivane {

nlohmann::json parseOutsideJson(std::string_view text) {
    // The parser itself keeps its own stack, but copying, comparing and writing a parsed value recurse
    // once per level: deep text is turned away before it becomes a value.
    if (!jsonNestsWithin(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace lumivane
