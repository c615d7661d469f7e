#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/MCPCallCancel.h"
#include "agents/MCPGate.h"
#include "agents/MCPListener.h"
#include "agents/MCPToolRegistry.h"
#include "agents/Task.h"
#include "editor/EditorModel.h"
#include "model/MagicEdit.h"
#include "model/Project.h"
#include "model/Result.h"

namespace lumivane {

class MagicState;
class MCPDraft;
class Preferences;

// How an MCPServer is made; the defaults are the program's.
struct MCPServerOptions {
    Preferences* preferences = nullptr;   // none: Preferences::shared()
    MagicState* magicState = nullptr;     // none: MagicState::shared()
    MCPToolRegistry* tools = nullptr;     // none: MCPToolRegistry::shared()
    MCPListener::Limits limits;
    std::function<std::chrono::steady_clock::time_point()> now;            // none: the steady clock
    std::optional<std::vector<std::string>> arguments;  // none: the process's own
    std::chrono::minutes sessionIdle{30};
    std::size_t sessionCap = 256;
    std::chrono::milliseconds busyStep{50};      // how often a live edit looks whether the editor is free
    std::chrono::milliseconds busyLimit{240000}; // how long it waits at most
    // Runs the work on the main thread after the delay; none: a main-thread timer. Tests step time by hand.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> later;
    bool writesPortFile = true;
    // The port asked for first when the server starts; another free one when it is taken.
    std::uint16_t port = 47920;
};

// The one tool server of the program: outside agents call the editor's tools through it over the Model
// Context Protocol (JSON-RPC 2.0, one message per HTTP POST, on 127.0.0.1).
//
// The listener's own thread reads requests and answers every refusal (MCPGate, MCPListener); what
// passes comes here, on the main thread, for the Claude-app mark, the session and the answer. A tool
// call may wait (for the editor, for a child process) without holding up other requests.
//
// Published state (a signal after every assignment): `running` (the listener is up), `problem` (why
// outside apps cannot reach this copy), `clients` (apps that have talked to it, by session id) and
// `enabled` (the "AI Agents" switch, stored under "agentsEnabled", absent meaning on).
//
// A tools/call's connection is watched while the call runs: when it closes, or when the client sends
// "notifications/cancelled" for the request (in the call's own session, same draft token, same id; a
// cancel without a session reaches no call), a call that still waits for the editor is dropped with
// nothing applied (MCPCallCancel). A call dropped on the client's
// word gets no answer, as the protocol asks; one whose connection closed is answered all the same, in
// case its peer only ended its own side. A call whose edit has begun finishes as one undo step and
// answers as usual; when no one reads that answer, the edit shows in get_project (and history can take
// it back) like any other.
//
// Sessions: "initialize" issues an id (a random UUID, upper case), kept while it is used at least every
// 30 minutes, at most 256 at once. A full table pushes out the least recently used session that never
// made a request after "initialize", else the least recently used. A request that names an id the server
// did not issue, or one that has expired, is answered 404 "Unknown session; send initialize again.";
// one without an id is served.
//
// Who starts it: the application's attach step (port 47920, when enabled), the switch, and the agent
// runs of the assistant, which work through a draft token even while the switch is off. When 47920 is
// taken, a free port serves the program's own agent runs.
//
// Thread contract: main thread only. A tool call's coroutine must finish before its server is destroyed
// (the program's server lives for the whole process).
class MCPServer : public QObject {
    Q_OBJECT

public:
    using Client = MCPClient;
    using Clock = std::chrono::steady_clock;

    static constexpr std::uint16_t defaultPort = 47920;

    // Applies the edits of a changing tool to the live editor once the stage is free, and gives the
    // project as they left it (taken the moment they landed, before anything else can change it); the
    // agent show puts its own here.
    using Performer = std::function<Task<Result<Project>>(std::vector<MagicEdit> edits, EditorModel* model,
                                                           std::optional<Client> client)>;
    // Works out the edits of one call from the working project as it stands when the edit runs; a
    // refusal ends the call with nothing applied.
    using Planner = std::function<Result<std::vector<MagicEdit>>()>;

    using Options = MCPServerOptions;

    // The program's server, made on first use with the default options.
    static MCPServer& shared();

    explicit MCPServer(Options options = Options(), QObject* parent = nullptr);
    ~MCPServer() override;

    // --- Published state ---------------------------------------------------------------------------
    bool running() const { return running_; }
    const std::optional<std::string>& problem() const { return problem_; }
    void setProblem(std::optional<std::string> problem);
    const std::map<std::string, Client>& clients() const { return clients_; }
    bool enabled() const { return enabled_; }
    // The switch: stores the value and starts or stops the server.
    void setEnabled(bool on);

    // --- Listener ----------------------------------------------------------------------------------
    std::optional<std::uint16_t> listeningPort() const { return listeningPort_; }
    // Port 0 means any free port. Nothing when a listener exists.
    void startListener(std::uint16_t port);
    void start() { startListener(options_.port); }
    std::uint16_t preferredPort() const { return options_.port; }
    void stop();
    void applyEnabled();

    // The live editor that calls without a draft work on. The application's attach step: keeps the
    // editor (weakly) and starts the listener on 47920 when the switch is on.
    EditorModel* model() const { return model_.data(); }
    void setModel(EditorModel* model) { model_ = model; }
    void attach(EditorModel& model);

    // --- Protocol ----------------------------------------------------------------------------------
    // The answer to one JSON-RPC message; waits for the tool on "tools/call".
    Task<nlohmann::json> handleRPC(nlohmann::json message, std::optional<Client> client,
                                   std::optional<std::string> draftToken,
                                   std::shared_ptr<MCPCallCancel> cancel = nullptr);
    // The answer to every method but "tools/call", or none for an unknown one. Needs no editor; the
    // bridge answers with it while the program is down.
    static std::optional<nlohmann::json> handleRPCMethod(const nlohmann::json& message, const MCPToolRegistry& tools);
    static nlohmann::json resultEnvelope(nlohmann::json result, nlohmann::json id);
    static nlohmann::json errorEnvelope(nlohmann::json id, int code, const std::string& message);
    static nlohmann::json toolErrorResult(const std::string& text);
    static const std::string& instructions();

    // The one entry of every tool call: counts it on the draft, refuses what a draft may not do, and runs
    // the tool. Fails with "No tool called <name>." for a name the table does not have.
    Task<MCPToolOutcome> call(std::string name, nlohmann::json arguments, EditorModel* model,
                              std::optional<Client> client, std::shared_ptr<MCPDraft> draft,
                              std::shared_ptr<MCPCallCancel> cancel = nullptr);

    // The door of every call that changes the live editor or ends a person's gesture (the edit tools
    // through perform, and the tools that call the editor directly: undo and redo, tracks, the
    // sequence, saving, exporting, the automatic edit). Waits while another Magic edit runs (the
    // assistant is busy, or the performer's stage is taken) or a person's live edit is under way (a
    // slider held, a name being typed), looking every `busyStep`: the gesture stays whole as its own
    // undo step, and nothing changes under the person's pointer meanwhile (the selection, the
    // inspector's controls). Once free it returns with nothing in between that waits, so what the caller
    // does next cannot meet another edit; the call's edit has then begun. Fails, with nothing applied,
    // after `busyLimit` of waiting ("Lumivane is busy with another edit; try again in a moment.": an
    // agent whose call timed out may retry without doubling its edit), when the editor has gone, and at
    // once when the call is cancelled while it waits (its connection closed, or its client cancelled
    // it).
    Task<Result<void>> waitForStage(EditorModel* model, std::shared_ptr<MCPCallCancel> cancel);
    // Calls waiting at that door now.
    int callsWaiting() const { return callsWaiting_; }

    // The shared step of the changing tools. On a draft, plans and records the edits at once. On the
    // live editor, waits at the door above; once through it plans, from the project as it is then, and
    // hands the edits to the performer (or applies them at once without one) as one undo step. So every
    // target a call names (a clip, a time, a track) is read when its edit runs, never from a project
    // another edit has since changed. Gives the project as the edits left it.
    Task<Result<Project>> perform(Planner plan, EditorModel* model, std::optional<Client> client,
                                  std::shared_ptr<MCPDraft> draft, std::shared_ptr<MCPCallCancel> cancel = nullptr);
    // The same for edits already worked out.
    Task<Result<Project>> perform(std::vector<MagicEdit> edits, EditorModel* model, std::optional<Client> client,
                                  std::shared_ptr<MCPDraft> draft, std::shared_ptr<MCPCallCancel> cancel = nullptr);
    void setPerformer(Performer performer, std::function<bool()> stageTaken = {});

    MCPToolRegistry& tools() { return *tools_; }
    // Whether the assistant is busy with a Magic edit, as the server sees it.
    MagicState& magicState() const { return *magicState_; }

    // --- Clients and activity ----------------------------------------------------------------------
    static std::string clientDisplayName(const std::string& name);
    // The short phrase shown while an agent's draft tool call runs, or none.
    static std::optional<std::string> activityPhrase(const std::string& tool, const nlohmann::json& arguments,
                                                     const Project& project);
    static std::optional<std::string> assetLabel(const nlohmann::json& arguments, const Project& project);
    static std::optional<std::string> clipLabel(const nlohmann::json& arguments, const Project& project);
    static std::optional<std::string> quotedText(const nlohmann::json& value);
    // Whether a tool changes the timeline, so that the thinking overlay looks for new clips afterwards.
    static bool isEditTool(const std::string& tool);
    // After a tool call: clears the activity phrase 1.5 s later (when no newer one came) and, for a
    // draft's edit tool, offers the overlay the draft's project.
    void finishToolCall(std::optional<int> activityID, const std::shared_ptr<MCPDraft>& draft,
                        const std::string& tool, const nlohmann::json& arguments);

signals:
    void runningChanged();
    void problemChanged();
    void clientsChanged();
    void enabledChanged();
    // For the thinking overlay, before a draft's tool runs: look at a library item ("look_at_media",
    // "analyze_media"), around the library ("list_media", "get_project", "list_looks") or at the frame
    // ("get_frame"). `assetID` is empty unless an item is named.
    void draftScan(const QString& tool, const QString& assetID);
    // For the thinking overlay, after a draft's edit tool: the draft's project, to ghost its new clips.
    void draftChanged(const Project& project);

private:
    struct Session {
        Clock::time_point lastUsed;
        bool called = false;  // has made a request after "initialize"
    };
    // A request being answered, by its connection: who sent it, for "notifications/cancelled".
    struct Call {
        std::optional<std::string> session;
        std::optional<std::string> draftToken;
        nlohmann::json id;
        std::shared_ptr<MCPCallCancel> cancel;
    };

    void setRunning(bool running);
    void deliver(std::uint64_t connection, MCPGate::Incoming incoming);
    Task<HTTPResponse> answer(MCPGate::Incoming incoming, std::shared_ptr<MCPCallCancel> cancel);
    // The connection of a request being answered closed.
    void hungUp(std::uint64_t connection);
    // "notifications/cancelled": the request of that id in the cancel's own session; none without one.
    void cancelRequest(const MCPGate::Incoming& notification);
    std::string issueSession();
    bool touchSession(const std::string& id);
    void dropSession(std::string id);
    void writePortFile(std::uint16_t requestedPort, std::uint16_t port);
    Clock::time_point now() const;
    bool argumentGiven(const std::string& argument) const;

    Options options_;
    Preferences* preferences_;
    MagicState* magicState_;
    MCPToolRegistry* tools_;
    Performer performer_;
    std::function<bool()> stageTaken_;

    bool running_ = false;
    std::optional<std::string> problem_;
    std::map<std::string, Client> clients_;
    bool enabled_ = true;
    QPointer<EditorModel> model_;
    std::optional<std::uint16_t> listeningPort_;
    std::shared_ptr<MCPListener> listener_;
    std::shared_ptr<MCPGate> gate_;
    std::map<std::string, Session> sessions_;
    std::map<std::uint64_t, Call> calls_;
    int callsWaiting_ = 0;
};

}  // namespace lumivane
