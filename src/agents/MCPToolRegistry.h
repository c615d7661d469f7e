#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/Task.h"
#include "model/Date.h"
#include "model/Result.h"

namespace lumivane {

class EditorModel;
class MCPCallCancel;
class MCPDraft;
class MCPServer;

// One connected outside app: its session id, display name and when it last sent a request.
struct MCPClient {
    std::string id;
    std::string name;
    Date lastSeen;
};

// A tool's answer: its content items ({"type": "text", ...} or {"type": "image", ...}), or an error whose
// message the agent reads as the tool's error text.
using MCPContent = std::vector<nlohmann::json>;
using MCPToolOutcome = Result<MCPContent>;

// Everything one tool call works with.
struct MCPToolCall {
    std::string name;
    nlohmann::json arguments = nlohmann::json::object();
    EditorModel* model = nullptr;            // never null while a handler runs
    std::optional<MCPClient> client;         // none: not from a registered client
    std::shared_ptr<MCPDraft> draft;         // none: the live editor
    MCPServer* server = nullptr;             // for the shared perform step
    std::shared_ptr<MCPCallCancel> cancel;   // none: a call no one can cancel (in process)
};

// The table of tools the server lists and calls, in the order they were added. Tools are added once at
// start-up; the table is not changed while the server runs.
//
// Thread contract: main thread only.
class MCPToolRegistry {
public:
    using Handler = std::function<Task<MCPToolOutcome>(MCPToolCall call)>;

    struct Tool {
        nlohmann::json description;  // "name", "title", "description", "inputSchema", "annotations"
        Handler handler;
    };

    // The program's table.
    static MCPToolRegistry& shared();

    // Adds a tool; a description without a text "name" is refused (false), and so is a second tool of
    // the same name.
    bool add(nlohmann::json description, Handler handler);
    const Tool* find(std::string_view name) const;
    // The "tools/list" table: every description, in order.
    nlohmann::json list() const;
    bool empty() const { return tools_.empty(); }

    // Content items.
    static nlohmann::json text(std::string text);
    static nlohmann::json image(const std::string& base64, std::string mimeType);

private:
    std::vector<Tool> tools_;
};

}  // namespace lumivane
