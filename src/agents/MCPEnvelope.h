#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace lumivane {

// The two JSON-RPC 2.0 envelopes of the tool server and the error codes it uses. Any thread.
namespace MCPEnvelope {

constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;   // every refusal of a request that breaks the server's rules
constexpr int methodNotFound = -32601;
constexpr int disconnected = -32001;     // the Claude app while it is disconnected
constexpr int notAnswering = -32000;     // the bridge, when no program answers a tool call

// {"jsonrpc": "2.0", "id": id, "result": result}; an absent id is written as null.
inline nlohmann::json result(nlohmann::json result, nlohmann::json id) {
    return {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"result", std::move(result)}};
}

// {"jsonrpc": "2.0", "id": id, "error": {"code": code, "message": message}}.
inline nlohmann::json error(nlohmann::json id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"error", {{"code", code}, {"message", message}}}};
}

// Compact JSON text; text that is not UTF-8 is replaced rather than refused, so that an answer is
// always written.
inline std::string text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace MCPEnvelope

}  // namespace lumivane
