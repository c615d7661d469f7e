/*
 * Takes the requests a listener hands over on the main thread, works out an answer for each and
 * sends it back on the same connection. A request enters through deliver(), which files it under
 * its connection number and runs answer(); that settles the session, records the client and passes
 * messages with an id to handleRPC(). hungUp() and cancelRequest() look up the filed call and trip
 * the cancel object it shares with the running coroutine. startListener() and stop() create and
 * discard the listener with its gate, while the session and client tables survive a stop.
 */
#include "agents/MCPServer.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "agents/AgentConnect.h"
#include "agents/MCPAccessKey.h"
#include "agents/MCPDraft.h"
#include "agents/LaunchText.h"
#include "agents/MCPEnvelope.h"
#include "agents/MCPPortFile.h"
#include "assistant/MagicState.h"
#include "model/Date.h"
#include "model/Uuid.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

constexpr const char* kAgentsEnabled = "agentsEnabled";
constexpr const char* kClaudeAppDisconnected = "claudeAppDisconnected";

constexpr const char* kAnotherCopy = "Another copy of Lumivane is answering AI apps; this one only runs its own Magic.";
constexpr const char* kUnknownSession = "Unknown session; send initialize again.";
constexpr const char* kClaudeDisconnected =
    "Lumivane is disconnected from Claude. To use it again, connect Claude in Lumivane > Settings > Magic.";

// The HTTP status is 200 for JSON-RPC errors too; the error is told in the body.
HTTPResponse jsonResponse(const nlohmann::json& body) {
    return HTTPResponse{std::string(HTTPStatus::ok), {{"Content-Type", "application/json"}}, MCPEnvelope::text(body)};
}

}  // namespace

MCPServer& MCPServer::shared() {
    static auto* server = new MCPServer;  // lives as long as the program
    return *server;
}

MCPServer::MCPServer(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      preferences_(options_.preferences ? options_.preferences : &Preferences::shared()),
      magicState_(options_.magicState ? options_.magicState : &MagicState::shared()),
      tools_(options_.tools ? options_.tools : &MCPToolRegistry::shared()) {
    // Only reads the switch; no port is opened until attach(), start() or setEnabled().
    enabled_ = preferences_->boolValue(kAgentsEnabled).value_or(true);
}

MCPServer::~MCPServer() { stop(); }

void MCPServer::setProblem(std::optional<std::string> problem) {
    problem_ = std::move(problem);
    emit problemChanged();
}

void MCPServer::setRunning(bool running) {
    running_ = running;
    emit runningChanged();
}

void MCPServer::setEnabled(bool on) {
    enabled_ = on;
    emit enabledChanged();
    applyEnabled();
}

void MCPServer::applyEnabled() {
    preferences_->set(kAgentsEnabled, enabled_);
    // A listener may already be up from an agent run made while the switch was off. start() then
    // returns at once, so this call is what brings the new value to its gate.
    if (gate_) gate_->setEnabled(enabled_);
    if (enabled_)
        start();
    else
        stop();
}

void MCPServer::attach(EditorModel& model) {
    model_ = &model;
    // With a listener already up this does nothing, so attaching again only swaps the editor.
    if (enabled_) start();
}

MCPServer::Clock::time_point MCPServer::now() const { return options_.now ? options_.now() : Clock::now(); }

void MCPServer::startListener(std::uint16_t port) {
    if (listener_) return;
    // The gate cannot be built without the key, so a failure here ends the start before a port is
    // bound.
    auto key = MCPAccessKey::loadOrCreate();
    if (!key) {
        setProblem(key.error().message);
        return;
    }
    auto gate = std::make_shared<MCPGate>(*key);
    gate->setEnabled(enabled_);
    // The callbacks hold the server weakly: once it is destroyed the pointer reads null and a late
    // call does nothing.
    QPointer<MCPServer> self(this);
    auto started = MCPListener::start(
        port, gate, options_.limits,
        [self](std::uint64_t connection, MCPGate::Incoming incoming) {
            if (self) self->deliver(connection, std::move(incoming));
        },
        [self](std::uint64_t connection) {
            if (self) self->hungUp(connection);
        });
    if (!started.listener) {
        running_ = false;
        listeningPort_.reset();
        // Only a taken port leads to a second try, and the port != 0 test keeps it to one: 47920
        // in use calls startListener(0), whose own failure falls through to the report below.
        if (port != 0 && started.error == EADDRINUSE) {
            startListener(0);
            return;
        }
        setRunning(false);
        setProblem("Couldn't listen on port " + std::to_string(options_.port) + ": " + started.message);
        return;
    }
    gate_ = std::move(gate);
    listener_ = std::move(started.listener);
    listeningPort_ = listener_->port();
    setRunning(true);
    // Port 0 counts as the fallback here, so the server can be running and still publish a
    // problem: it has a port, but not the usual one.
    setProblem(port != 0 ? std::nullopt : std::optional<std::string>(kAnotherCopy));
    if (options_.writesPortFile) writePortFile(port, listener_->port());
}

void MCPServer::writePortFile(std::uint16_t requestedPort, std::uint16_t port) {
    // The copy on the usual port serves outside apps; a copy that fell back takes over only from one
    // that is gone (the port is then held by something else).
    if (requestedPort == 0) {
        // If the file names process 812 and that process is alive, it keeps its record. An absent
        // or unreadable record, this process's own, or one of a process that has ended is
        // overwritten.
        const auto recorded = MCPPortFile::read();
        if (recorded && recorded->pid != ::getpid() && MCPPortFile::processExists(recorded->pid)) return;
    }
    (void)MCPPortFile::write({port, ::getpid()});
}

// May be called when nothing runs. The call table is emptied before its calls are cancelled, so a
// call that finishes during the loop and looks itself up in calls_ cannot disturb the iteration.
void MCPServer::stop() {
    if (listener_) {
        // Must come before the reset, because the port is asked of the listener.
        if (options_.writesPortFile) MCPPortFile::removeIfNaming({listener_->port(), ::getpid()});
        listener_.reset();
    }
    // Their connections went with the listener.
    for (auto& [connection, call] : std::exchange(calls_, {})) call.cancel->cancel(MCPCallCancel::Why::closed);
    gate_.reset();
    listeningPort_.reset();
    if (running_) setRunning(false);
}

bool MCPServer::argumentGiven(const std::string& argument) const {
    return LaunchText::argumentGiven(options_.arguments, argument);
}

// --- Sessions ---------------------------------------------------------------------------------------

std::string MCPServer::issueSession() {
    const auto time = now();
    // Expired sessions go first.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (time - it->second.lastUsed >= options_.sessionIdle) {
            // The client goes first, since its id is read from the session entry that the next
            // line destroys.
            clients_.erase(it->first);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
    // A full table makes way for the least recently used session that never went past "initialize";
    // only when every session has worked, for the least recently used. So a flood of "initialize" pushes
    // out its own sessions rather than an agent's.
    while (!sessions_.empty() && sessions_.size() >= options_.sessionCap) {
        auto victim = sessions_.end();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (victim == sessions_.end()) {
                victim = it;
                continue;
            }
            // Pairs compare by `called` first and false sorts before true. A session last used at
            // 10:05 that only sent "initialize" is therefore pushed out before a working one last
            // used at 9:00; time decides only between equals.
            const auto rank = [](const Session& s) { return std::make_pair(s.called, s.lastUsed); };
            if (rank(it->second) < rank(victim->second)) victim = it;
        }
        dropSession(victim->first);
    }
    std::string id = Uuid::random().string();
    sessions_[id] = Session{time};
    return id;
}

// Checks the age again because the sweep in issueSession() runs only when a new session is made.
// An idle time of exactly `sessionIdle` already counts as expired. Notifications count as use too,
// since answer() comes here before it sorts out messages without an id.
bool MCPServer::touchSession(const std::string& id) {
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return false;
    const auto time = now();
    if (time - it->second.lastUsed >= options_.sessionIdle) {
        dropSession(id);
        return false;
    }
    it->second.lastUsed = time;
    it->second.called = true;
    return true;
}

// Takes the id by value: issueSession() passes the key of the very entry erased here, and a
// reference to it would dangle by the second erase.
void MCPServer::dropSession(std::string id) {
    sessions_.erase(id);
    if (clients_.erase(id)) emit clientsChanged();
}

// --- Requests ---------------------------------------------------------------------------------------

void MCPServer::deliver(std::uint64_t connection, MCPGate::Incoming incoming) {
    // Held weakly, so a call that outlasts stop() neither keeps the old listener alive nor answers
    // through a newer one.
    std::weak_ptr<MCPListener> listener = listener_;
    auto cancel = std::make_shared<MCPCallCancel>();
    // Filed before answer() runs, because the request is moved into it. Messages without an id are
    // not filed, as no cancel could name them.
    if (incoming.message.is_object() && incoming.message.contains("id"))
        calls_[connection] = Call{incoming.sessionID, incoming.draftToken, incoming.message["id"], cancel};
    QPointer<MCPServer> self(this);
    answer(std::move(incoming), cancel).then([self, listener, connection, cancel](HTTPResponse response) {
        // The connection number alone does not prove that the entry is still this call's, since
        // stop() may have emptied the table meanwhile; the shared cancel object identifies it.
        if (self)
            if (const auto it = self->calls_.find(connection); it != self->calls_.end() && it->second.cancel == cancel)
                self->calls_.erase(it);
        const auto l = listener.lock();
        if (!l) return;
        // The protocol wants no answer to a request its client cancelled.
        if (cancel->dropped() && cancel->why() == MCPCallCancel::Why::asked)
            l->drop(connection);
        else
            l->respond(connection, response);
    });
}

void MCPServer::hungUp(std::uint64_t connection) {
    if (const auto it = calls_.find(connection); it != calls_.end()) it->second.cancel->cancel(MCPCallCancel::Why::closed);
}

void MCPServer::cancelRequest(const MCPGate::Incoming& notification) {
    const auto params = notification.message.find("params");
    if (params == notification.message.end() || !params->is_object()) return;
    const auto id = params->find("requestId");
    if (id == params->end() || !(id->is_string() || id->is_number())) return;
    // A cancel comes on a connection of its own: only its session tells whose call it means. One without
    // a session reaches no call (such a client ends its call by closing that call's connection).
    if (!notification.sessionID) return;
    // Ids compare as JSON values, so a cancel for the string "7" does not reach a call whose id is
    // the number 7.
    for (auto& [connection, call] : calls_)
        if (call.session == notification.sessionID && call.draftToken == notification.draftToken && call.id == *id)
            call.cancel->cancel(MCPCallCancel::Why::asked);
}

Task<HTTPResponse> MCPServer::answer(MCPGate::Incoming incoming, std::shared_ptr<MCPCallCancel> cancel) {
    // Answered with 200 whether or not the session existed, and before the message is looked at.
    if (incoming.isDelete) {
        if (incoming.sessionID) dropSession(*incoming.sessionID);
        co_return HTTPResponse{std::string(HTTPStatus::ok), {}, {}};
    }
    // `incoming` is a by-value parameter and lives in the coroutine's frame, so this reference
    // stays valid across the co_await below.
    const nlohmann::json& message = incoming.message;
    const bool hasID = message.contains("id");
    // The guard is needed: operator[] on a const JSON object must not be asked for an absent key.
    const nlohmann::json id = hasID ? message["id"] : nlohmann::json(nullptr);

    if (incoming.caller == "claude-app") {
        (void)AgentConnect::shared();
        // Read on each request and before any session work, so a disconnect takes effect with the
        // app's next message, and even "initialize" gets no session.
        if (preferences_->boolValue(kClaudeAppDisconnected).value_or(false)) {
            if (!hasID) co_return HTTPResponse{std::string(HTTPStatus::accepted), {}, {}};
            co_return jsonResponse(MCPEnvelope::error(id, MCPEnvelope::disconnected, kClaudeDisconnected));
        }
    }

    const auto methodIt = message.find("method");
    const std::string method = methodIt != message.end() && methodIt->is_string() ? methodIt->get<std::string>() : "";
    std::optional<std::string> session = incoming.sessionID;
    // Any session id sent along with "initialize" is ignored rather than checked, so a client
    // whose session has expired can start again without meeting the 404 below.
    if (method == "initialize") {
        session = issueSession();
        if (!incoming.draftToken) {
            std::string name = "Agent";
            const auto params = message.find("params");
            if (params != message.end() && params->is_object()) {
                const auto info = params->find("clientInfo");
                if (info != params->end() && info->is_object()) {
                    const auto n = info->find("name");
                    if (n != info->end() && n->is_string()) name = clientDisplayName(n->get<std::string>());
                }
            }
            clients_[*session] = Client{*session, name, Date::now()};
            emit clientsChanged();
        }
    } else if (session) {
        if (!touchSession(*session)) {
            co_return MCPGate::refusal(HTTPStatus::notFound, kUnknownSession);
        }
        if (!incoming.draftToken) {
            // try_emplace leaves an existing entry and its name alone. The "Agent" entry is made
            // only for a session not listed yet, and its empty date is replaced on the next line.
            auto [it, added] = clients_.try_emplace(*session, Client{*session, "Agent", Date{}});
            it->second.lastSeen = Date::now();
            emit clientsChanged();
        }
    }

    // Comes after the session check, so a cancel naming an expired session is refused with 404 and
    // reaches no call.
    if (!hasID) {
        if (method == "notifications/cancelled") cancelRequest(incoming);
        co_return HTTPResponse{std::string(HTTPStatus::accepted), {}, {}};
    }

    // A copy, because the table may change while the call below waits.
    std::optional<Client> client;
    if (session)
        if (const auto it = clients_.find(*session); it != clients_.end()) client = it->second;
    const nlohmann::json body = co_await handleRPC(message, std::move(client), incoming.draftToken, std::move(cancel));
    HTTPResponse response = jsonResponse(body);
    // This header is how a client learns the id that "initialize" issued; later answers repeat it.
    if (session) response.headers.emplace_back("Mcp-Session-Id", *session);
    co_return response;
}

}  // namespace lumivane
