#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "model/JsonDepth.h"

namespace lumivane {

// JSON text from outside the program (a request, a line on standard input, a file, another program's
// answer) as a value: a discarded value (is_discarded()) when the text is malformed or nests deeper
// than maximumJsonDepth. Never throws.
//
// Thread contract: any thread.
nlohmann::json parseOutsideJson(std::string_view text);

}  // namespace lumivane
