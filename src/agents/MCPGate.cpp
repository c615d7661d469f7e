/*
 * Decides whether an HTTP request may reach the tool server, and turns one that may into an
 * `Incoming`. judgeHead runs the checks that need only the request line and headers, and the first
 * that fails picks the status and sentence. judge repeats those checks, then parses the body and
 * gathers the fields the main thread needs. Nothing here blocks on the main thread: the port and
 * the switch are atomics, while the key and owner are fixed at construction. The port must be set
 * before requests are judged, because the Host and Origin checks compare against it.
 */
#include "agents/MCPGate.h"

#include "agents/MCPDraft.h"
#include "agents/MCPEnvelope.h"
#include "platform/json/OutsideJson.h"

namespace lumivane {

namespace {

constexpr std::string_view kHostSentence =
    "Lumivane only answers requests addressed to 127.0.0.1 or localhost on its own port.";
constexpr std::string_view kOriginSentence = "Lumivane doesn't answer requests from web pages.";
constexpr std::string_view kPathSentence = "Lumivane's tool server is at /mcp; send requests there.";
constexpr std::string_view kKeySentence =
    "Lumivane needs its access key: send “Authorization: Bearer” with the key from the file mcp-token in "
    "Lumivane's Agents folder.";
constexpr std::string_view kDraftOwnerSentence =
    "Lumivane lets only programs of the person using it work on an assistant draft.";
constexpr std::string_view kSwitchSentence = "AI Agents is turned off in Lumivane; turn it on to let agents edit.";
constexpr std::string_view kMethodSentence = "Send JSON-RPC messages with POST; DELETE ends a session.";
constexpr std::string_view kTypeSentence = "Send the message as JSON, with “Content-Type: application/json”.";

// The media type of a Content-Type value, parameters such as charset left off.
std::string mediaType(const std::string& value) {
    // Without a ';' find gives npos and substr keeps the whole value. "Application/JSON;
    // charset=utf-8" becomes "application/json".
    return HTTPText::lowercased(HTTPText::trim(std::string_view(value).substr(0, value.find(';'))));
}

// Exactly /mcp, with or without a query.
bool pathIsOurs(std::string_view path) { return path.substr(0, path.find('?')) == "/mcp"; }

}  // namespace

MCPGate::MCPGate(std::string key, uid_t owner) : key_(std::move(key)), owner_(owner) {}

HTTPResponse MCPGate::refusal(std::string_view status, const std::string& sentence) {
    return HTTPResponse{std::string(status), {{"Content-Type", "application/json"}},
                        MCPEnvelope::text(MCPEnvelope::error(nullptr, MCPEnvelope::invalidRequest, sentence))};
}

bool MCPGate::hostAllowed(const std::string& host) const {
    const std::string_view value = host;
    const std::size_t colon = value.find(':');
    const std::string_view name = value.substr(0, colon);
    if (name != "127.0.0.1" && name != "localhost") return false;
    // The port is compared as text, so with port 8080 "localhost:8080" passes, while "localhost:"
    // and "localhost:08080" don't.
    return colon == std::string_view::npos || value.substr(colon + 1) == std::to_string(port());
}

bool MCPGate::originAllowed(const std::string& origin) const {
    if (origin.empty()) return true;
    const std::string port = std::to_string(this->port());
    // Whole-string comparison: an https origin, another port or the literal "null" is refused.
    return origin == "http://127.0.0.1:" + port || origin == "http://localhost:" + port;
}

bool MCPGate::keyMatches(const std::string& authorization) const {
    const std::string_view value = authorization;
    const std::size_t space = value.find(' ');
    // The scheme is matched in any case, but the key after the first space must match exactly
    // apart from surrounding blanks.
    if (space == std::string_view::npos || HTTPText::lowercased(value.substr(0, space)) != "bearer") return false;
    return HTTPText::constantTimeEquals(HTTPText::trim(value.substr(space + 1)), key_);
}

std::optional<HTTPResponse> MCPGate::judgeHead(const HTTPRequest& request, const PeerOwner& peer) const {
    auto refuse = [](std::string_view status, std::string_view sentence) {
        return std::optional<HTTPResponse>(refusal(status, std::string(sentence)));
    };
    if (!hostAllowed(request.header("host"))) return refuse(HTTPStatus::forbidden, kHostSentence);
    if (!originAllowed(request.header("origin"))) return refuse(HTTPStatus::forbidden, kOriginSentence);
    if (!pathIsOurs(request.path)) return refuse(HTTPStatus::notFound, kPathSentence);

    const auto token = HTTPText::queryValue(request.path, "draft");
    // A token that names no open draft counts as no token at all, so the request then needs the
    // key and the switch like any other.
    const bool liveDraft = token && MCPDraft::isOpen(*token);
    // The peer lookup runs only for an open draft. An owner that can't be found is an empty
    // optional, which never equals `owner_`, so it is refused.
    if (liveDraft && !(peer && peer() == owner_)) return refuse(HTTPStatus::forbidden, kDraftOwnerSentence);
    if (!liveDraft && !keyMatches(request.header("authorization"))) {
        auto refused = refuse(HTTPStatus::unauthorized, kKeySentence);
        refused->headers.emplace_back("WWW-Authenticate", "Bearer");
        return refused;
    }
    // Checked after the key, so a caller without it gets 401 whether the switch is on or off.
    if (!liveDraft && !enabled()) return refuse(HTTPStatus::forbidden, kSwitchSentence);

    // DELETE is done here: its Content-Type isn't checked, and judge ignores its body.
    if (request.method == "DELETE") return std::nullopt;
    if (request.method != "POST") {
        auto refused = refuse(HTTPStatus::methodNotAllowed, kMethodSentence);
        refused->headers.emplace_back("Allow", "POST, DELETE");
        return refused;
    }
    if (mediaType(request.header("content-type")) != "application/json")
        return refuse(HTTPStatus::unsupportedMediaType, kTypeSentence);
    return std::nullopt;
}

MCPGate::Verdict MCPGate::judge(HTTPRequest request, const PeerOwner& peer) const {
    Verdict verdict;
    // The listener may already have called judgeHead before the body arrived. Judging again
    // catches a draft closed or a switch turned off in the meantime.
    if ((verdict.refusal = judgeHead(request, peer))) return verdict;

    Incoming& incoming = verdict.incoming;
    incoming.draftToken = HTTPText::queryValue(request.path, "draft");
    if (request.method == "DELETE") {
        incoming.isDelete = true;
    } else {
        auto message = parseOutsideJson(request.body);
        // An array is valid JSON but is refused too, so a JSON-RPC batch gets the same 400 with
        // code -32700.
        if (message.is_discarded() || !message.is_object()) {
            verdict.refusal = HTTPResponse{
                std::string(HTTPStatus::badRequest), {{"Content-Type", "application/json"}},
                MCPEnvelope::text(MCPEnvelope::error(nullptr, MCPEnvelope::parseError, "Parse error"))};
            return verdict;
        }
        incoming.message = std::move(message);
    }
    // An empty header leaves `sessionID` unset, the same as a missing one.
    if (const auto& session = request.header("mcp-session-id"); !session.empty()) incoming.sessionID = session;
    incoming.caller = request.header("x-lumivane-from");
    return verdict;
}

}  // namespace lumivane
