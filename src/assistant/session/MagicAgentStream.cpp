// The agents' event streams: standard output split into lines, each a JSON object read as a Claude
// Code "stream-json" event or a Codex "--json" event.

#include "assistant/session/MagicAgent.h"

#include "assistant/AgentActivity.h"
#include "platform/json/OutsideJson.h"

#include <cstring>

namespace lumivane {

namespace {

using json = nlohmann::json;

// A member of the expected type; any other type counts as missing.
const std::string* stringMember(const json& object, const char* key) {
    const auto it = object.find(key);
    // Points into the JSON value itself, so it is good only while that value lives; the readers
    // copy the text with qtext before keeping it.
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

const json* objectMember(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

bool isTrue(const json& object, const char* key) {
    const auto it = object.find(key);
    // Strict about the type: the string "true" or the number 1 counts as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QString qtext(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// Belongs before a launch and not in finish, because runEnded still reads lastMessage_ and
// failure_ after finishing.
void MagicAgent::resetStream() {
    pending_.clear();
    pendingSize_ = 0;
    dropping_ = false;
    lastMessage_.clear();
    failure_.reset();
}

// An unfinished line is kept as pieces across calls. With the chunks "ab" and "c\nd", the first is
// kept with pendingSize_ 2; the second completes "abc", and its "d" is kept from offset 2.
void MagicAgent::takeOutput(const QByteArray& chunk, Kind kind) {
    // Each byte is searched once, as its chunk arrives; a chunk without a line feed is only kept.
    const char* const data = chunk.constData();
    const std::size_t size = static_cast<std::size_t>(chunk.size());
    std::size_t lineStart = 0;
    // The size test keeps memchr off an empty range, as when the line feed was the chunk's last
    // byte.
    while (const void* found = size > lineStart ? std::memchr(data + lineStart, '\n', size - lineStart) : nullptr) {
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const std::string_view tail(data + lineStart, end - lineStart);
        if (dropping_) {
            dropping_ = false;  // the end of an over-long line
        } else if (pending_.empty()) {
            // A line that lies whole within one chunk is read in place, without a copy.
            if (tail.size() <= lineLimit) readLine(tail, kind);
        } else if (pendingSize_ + tail.size() <= lineLimit) {
            std::string line;  // put together once, when its line feed comes
            line.reserve(pendingSize_ + tail.size());
            for (const Piece& piece : pending_)
                line.append(piece.bytes.constData() + piece.from, static_cast<std::size_t>(piece.bytes.size() - piece.from));
            line.append(tail);
            readLine(line, kind);
        }
        // Reached for lines that were read, too long or dropped alike, so the next line starts
        // from an empty state.
        pending_.clear();
        pendingSize_ = 0;
        lineStart = end + 1;
    }
    if (dropping_ || lineStart == size) return;
    // Counted before the piece is kept, so a line that never ends can't make the pending bytes
    // grow past lineLimit.
    pendingSize_ += size - lineStart;
    if (pendingSize_ > lineLimit) {
        dropping_ = true;  // the line is dropped up to its line feed
        pending_.clear();
        pendingSize_ = 0;
        return;
    }
    // The QByteArray shares its data, so keeping the chunk copies no bytes; from skips the lines
    // already read in it.
    pending_.push_back(Piece{chunk, static_cast<qsizetype>(lineStart)});
}

void MagicAgent::readLine(std::string_view line, Kind kind) {
    const json event = parseOutsideJson(line);
    if (!event.is_object()) return;
    if (kind == Kind::chatgpt)
        readCodex(event);
    else
        readClaude(event);
}

void MagicAgent::readClaude(const json& event) {
    const std::string* type = stringMember(event, "type");
    if (!type) return;
    if (*type == "result") {
        if (const std::string* result = stringMember(event, "result")) lastMessage_ = qtext(*result);
        const std::string* subtype = stringMember(event, "subtype");
        // Success needs both signs: a "success" subtype with is_error true is still a failure, and
        // so is a missing subtype.
        if (!isTrue(event, "is_error") && subtype && *subtype == "success") return;
        // The text may come from this event or from an earlier assistant message. With neither, a
        // missing subtype gives "Claude stopped (error)."
        failure_ = !lastMessage_.isEmpty()
                       ? lastMessage_
                       : QStringLiteral("Claude stopped (") + qtext(subtype ? *subtype : "error") + QStringLiteral(").");
        return;
    }
    if (*type != "assistant") return;
    const json* message = objectMember(event, "message");
    if (!message) return;
    const auto content = message->find("content");
    if (content == message->end() || !content->is_array()) return;
    // Checked in full before anything is taken, so one element of another type discards the whole
    // message.
    for (const json& element : *content)
        if (!element.is_object()) return;

    // The last element of each kind wins, since the status and the last message show only the
    // newest.
    const json* lastTool = nullptr;
    const json* lastText = nullptr;
    for (const json& element : *content) {
        const std::string* kind = stringMember(element, "type");
        if (!kind) continue;
        if (*kind == "tool_use") lastTool = &element;
        if (*kind == "text") lastText = &element;
    }
    if (lastTool) {
        if (const std::string* name = stringMember(*lastTool, "name")) {
            std::string tool = *name;
            static const std::string prefix = "mcp__lumivane__";
            // Each search starts again from the front until no prefix is left:
            // "mcp__lumivane__cut" becomes "cut".
            for (std::size_t at; (at = tool.find(prefix)) != std::string::npos;) tool.erase(at, prefix.size());
            toolActivity(tool);
        }
    }
    // Separate from the tool above, as one message can hold both. An empty text leaves the earlier
    // message standing.
    if (lastText)
        if (const std::string* text = stringMember(*lastText, "text"); text && !text->empty()) lastMessage_ = qtext(*text);
}

void MagicAgent::readCodex(const json& event) {
    const std::string* typeMember = stringMember(event, "type");
    const std::string type = typeMember ? *typeMember : std::string();
    // Stands in for a missing item, so the reference below has something lasting to bind to and
    // its lookups simply find nothing.
    static const json emptyItem = json::object();
    const json* itemMember = objectMember(event, "item");
    const json& item = itemMember ? *itemMember : emptyItem;
    const std::string* itemType = stringMember(item, "type");

    if (type == "item.started" && itemType && *itemType == "mcp_tool_call") {
        const std::string* tool = stringMember(item, "tool");
        toolActivity(tool ? *tool : std::string());
    } else if (type == "item.completed" && itemType && *itemType == "agent_message") {
        if (const std::string* text = stringMember(item, "text"); text && !text->empty()) lastMessage_ = qtext(*text);
    } else if (type == "turn.failed") {
        const json* error = objectMember(event, "error");
        const std::string* message = error ? stringMember(*error, "message") : nullptr;
        // A failed turn sets a failure even without a message, replacing one from an earlier
        // "error" event; an "error" event without a message changes nothing.
        failure_ = message ? qtext(*message) : QStringLiteral("ChatGPT stopped.");
    } else if (type == "error") {
        if (const std::string* message = stringMember(event, "message")) failure_ = qtext(*message);
    }
}

void MagicAgent::toolActivity(const std::string& name) {
    // The status names the agent, so without one there is nothing to show, and agent_ is
    // dereferenced below.
    if (!agent_) return;
    log("MAGIC AI tool " + name);
    const std::string_view word = activityWord(name);
    // Passed with its size, because a string_view need not end in a null byte.
    setStatus(displayName(*agent_) + QStringLiteral(" is ") + QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
}

}  // namespace lumivane
