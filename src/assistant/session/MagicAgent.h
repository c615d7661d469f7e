#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "assistant/AgentModels.h"
#include "assistant/MagicPointers.h"
#include "assistant/session/MagicShowSeam.h"
#include "model/MagicAgentKinds.h"
#include "model/MagicEdit.h"
#include "model/Uuid.h"
#include "platform/dispatch/MainTask.h"

namespace lumivane {

class AgentConnect;
class EditorModel;
class MCPDraft;
class MCPServer;
class Preferences;

// The result note of one request, whoever ran it; `detail` is the small print under the text.
struct MagicAgentNote {
    Uuid id;
    std::optional<MagicAgentKind> agent;  // none for the on-device assistant
    QString text;
    bool changed = false;
    QString detail;
};

// How a MagicAgent is made; the defaults are the program's.
struct MagicAgentOptions {
    Preferences* preferences = nullptr;  // none: Preferences::shared()
    AgentConnect* connect = nullptr;     // none: AgentConnect::shared()
    MCPServer* server = nullptr;         // none: MCPServer::shared()
    std::optional<std::vector<std::string>> arguments;  // none: the process's own
    // Writes one "MAGIC AI" line with its line feed. None: one write to standard error.
    std::function<void(const std::string& line)> logWriter;
    // The environment the agents' tools start from. None: the process's own.
    std::optional<QProcessEnvironment> environment;
    // The agents' working folder. None: the application support folder "Magic".
    std::optional<std::filesystem::path> workingFolder;
    // The show; none: MagicAgent::programShow().
    std::optional<MagicShowSeam> show;
    // Arms the kill of a child that a stop terminated and that may ignore it: `kill` runs once, 3 s
    // later. None: a single-shot timer.
    std::function<void(std::function<void()> kill)> armKill;
    // Arms the time limit of a sign-in status check: `expire` runs once, `statusTimeLimit` after the
    // check started. None: a single-shot timer.
    std::function<void(std::function<void()> expire)> armStatusLimit;
    // Asks for the person's attention when the program is not active. None: the windowing system's.
    std::function<void()> requestAttention;
};

// The assistant's session: the selected tab, the request being typed, the note of the last request and
// the runs of the outside agents' command-line tools ("claude" for the Claude tab, "codex" for the
// ChatGPT tab) against the program's tool server.
//
// A run: `start` checks that the agent is usable and returns; a task then makes sure the tool server
// listens, passes the sign-in gate, opens a draft of the project, shows the thinking overlay and starts
// the tool with the prompt on its standard input and the server's address (with the draft's token) on
// its command line. Its standard output is a stream of JSON events, one per line, read for its last
// words, a failure and the tool calls it makes. When the child exits the draft's edits are played as a
// show (one undo step), committed at once when no show can play, or the person gets a note or an alert.
//
// Published state (getter, setter, and a signal on every assignment): `running`, `agent`, `status`,
// `note`, `asking`, `ready`, `prompt` and `tab` (stored under "magicTab" on every change). `running`,
// `status`, the draft, the child and `startedServer` are back at rest whenever no run is under way.
//
// Diagnostics: with "--magic-ai" among the arguments every step writes one "MAGIC AI …" line to
// standard error.
//
// Thread contract: main thread only; the children's output and exit arrive as main-thread signals.
class MagicAgent : public QObject {
    Q_OBJECT

public:
    using Kind = MagicAgentKind;
    using Tab = MagicAgentTab;
    using Note = MagicAgentNote;
    using Clock = std::chrono::steady_clock;

    // A line of output longer than this is dropped up to its line feed.
    static constexpr std::size_t lineLimit = 16 * 1024 * 1024;
    // How much of the agent's standard error is kept (the end of it).
    static constexpr std::size_t errorLimit = 64 * 1024;
    // How much of a gate command's output is kept (the start of it): the status answer is a few bytes
    // of JSON, and a sign-in command's output is shown cut to 600 characters. A status check that says
    // more is ended at once.
    static constexpr qsizetype toolOutputLimit = 64 * 1024;
    // How long a status check may run before it is ended (terminated, then killed like a stopped child);
    // what it said by then is judged as its answer, which then reads as not signed in.
    static constexpr std::chrono::seconds statusTimeLimit{20};
    // How long a terminated child has before it is killed, after a stop and at quit.
    static constexpr std::chrono::milliseconds killGrace{3000};

    // The program's session, made on first use.
    static MagicAgent& shared();
    // The show the program's session uses; ProgramHooks fills it before the session is made.
    static MagicShowSeam& programShow();

    explicit MagicAgent(MagicAgentOptions options = {}, QObject* parent = nullptr);
    ~MagicAgent() override;

    // --- Published state ---------------------------------------------------------------------------
    bool running() const { return running_; }
    void setRunning(bool value);
    const std::optional<Kind>& agent() const { return agent_; }
    void setAgent(std::optional<Kind> value);
    const std::optional<QString>& status() const { return status_; }
    void setStatus(std::optional<QString> value);
    const std::optional<Note>& note() const { return note_; }
    void setNote(std::optional<Note> value);
    bool asking() const { return asking_; }
    void setAsking(bool value);
    const std::optional<QString>& ready() const { return ready_; }
    void setReady(std::optional<QString> value);
    const QString& prompt() const { return prompt_; }
    void setPrompt(QString value);
    // The mentions of the prompt picked from the completion list, each kept only while it still stands
    // in the prompt as it was put in; a run started on the prompt is told them (MagicPointers::picked).
    const std::vector<MagicMention::Picked>& promptPicks() const { return promptPicks_; }
    void setPromptPicks(std::vector<MagicMention::Picked> picks);
    Tab tab() const { return tab_; }
    void setTab(Tab value);

    // "Claude" or "ChatGPT".
    static QString displayName(Kind kind);
    // A note with a fresh id.
    static Note makeNote(std::optional<Kind> agent, QString text, bool changed, QString detail);
    // The tab stored under "magicTab": exactly "chatgpt" or "local", else Claude.
    static Tab storedTab(const Preferences& preferences);
    // The model and effort chips' choice: announces the change (choicesChanged), then stores both.
    void choose(const std::string& model, const std::string& effort, Kind kind);
    // The agent's offered models and the choice in effect, read afresh from the preferences and the
    // agent's models cache in the session's home.
    std::vector<AgentModels::Option> modelOptions(Kind kind) const;
    std::string chosenModel(Kind kind) const;
    std::string chosenEffort(Kind kind) const;
    std::string chosenModelName(Kind kind) const;
    // The agent apps and the tool server the session reads.
    AgentConnect& connections() const { return *connect_; }
    MCPServer& server() const { return *server_; }
    Preferences& preferences() const { return *preferences_; }

    // --- Availability and the tools' environment ---------------------------------------------------
    // The agent's app is connected to the tool server (the switch first; Claude: the desktop app, then
    // Claude Code).
    bool isConnected(Kind kind) const;
    bool hasCommandLineTool(Kind kind) const;
    // Claude, then ChatGPT, when connected and then when its tool is found.
    std::vector<Kind> usableKinds() const;
    bool isInstalled(Kind kind) const;
    // The environment of every agent tool: PATH = "/usr/local/bin:/usr/bin:/bin:<home>/.local/bin",
    // then ":" and the old PATH when there was a non-empty one.
    QProcessEnvironment toolEnvironment() const;
    // One "MAGIC AI" line on standard error, only with "--magic-ai" among the arguments.
    void log(const std::string& line) const;

    // --- Runs --------------------------------------------------------------------------------------
    // Starts a run and returns at once; ignored while a run is going or a show plays.
    void start(const QString& request, Kind kind, EditorModel& editor);
    // The person stopped Magic: the overlay fades, a child is terminated (and killed 3 s later when it is
    // still there), or an idle-waiting run finishes.
    void stop();
    // The program quits: every child the session started (the agent's tool, a command of the gate) is
    // terminated and, when it is still there after `killGrace`, killed; this waits for them to end. The
    // run then finishes as stopped, and its draft closes. The program's session does this when the
    // application is about to quit.
    void endAtQuit();

    // The command lines of the tools (the prompt never among them).
    static QStringList claudeArguments(const QString& address, const std::string& model, const std::string& effort);
    static QStringList codexArguments(const QString& address, const QString& folder, const std::string& model,
                                      const std::string& effort);
    // "<run detail> · <seconds>s", the seconds rounded half away from zero.
    static QString noteDetail(const QString& runDetail, double seconds);
    // The last `errorLimit` bytes of what a child wrote to standard error, after a new chunk.
    static void keepErrorTail(QByteArray& kept, const QByteArray& chunk);

    // --- Event streams -----------------------------------------------------------------------------
    // A chunk of the agent's standard output: whole lines are read as events, the rest waits.
    void takeOutput(const QByteArray& chunk, Kind kind);
    void readLine(std::string_view line, Kind kind);
    void readClaude(const nlohmann::json& event);
    void readCodex(const nlohmann::json& event);
    void toolActivity(const std::string& name);
    const QString& lastMessage() const { return lastMessage_; }
    const std::optional<QString>& failure() const { return failure_; }
    std::size_t pendingBytes() const { return pendingSize_; }
    // Puts the stream's fields at the start of a run (for readers of the stream alone).
    void resetStream();

    // --- Sign-in -----------------------------------------------------------------------------------
    // What one command of the gate said, and its exit code: none when it couldn't start, was ended by a
    // signal, or was ended by the gate (a status check that said too much or took too long).
    struct ToolAnswer {
        QString output;
        std::optional<int> exitCode;
    };
    // Whether the tool's status command says it is signed in. Claude Code answers with JSON
    // ({"loggedIn": true}). Codex says so in words: signed in when it says "logged in" and not "not
    // logged in" (any letter case), or when it exits 0 without saying "not logged in" (an API key or a
    // token is only checked when a request is sent: "API key configured - …").
    static bool claudeSignedIn(const QString& output);
    static bool codexSignedIn(const QString& output, std::optional<int> exitCode);
    MainTask<bool> ensureSignedIn(Kind kind, QString tool);
    MainTask<bool> isSignedIn(Kind kind, QString tool);
    // Runs the tool once (output and errors merged, the program's own input and folder) and answers what
    // it wrote (its first `toolOutputLimit` bytes), decoded leniently, the error's description when it
    // can't start, and how it ended. A `statusCheck` is ended when it says more than that or outlives
    // `statusTimeLimit`; other commands (the sign-in, which waits for the browser) run until they end or
    // Magic is stopped.
    MainTask<ToolAnswer> runTool(QString tool, QStringList arguments, bool statusCheck = false);

    // The child that runs now (the agent's tool or a command of the gate); for tests.
    QProcess* process() const { return process_.data(); }
    bool stopped() const { return stopped_; }
    bool startedServer() const { return startedServer_; }
    const std::shared_ptr<MCPDraft>& draft() const { return draft_; }

signals:
    void runningChanged();
    void agentChanged();
    void statusChanged();
    void noteChanged();
    void askingChanged();
    void readyChanged();
    void promptChanged();
    void tabChanged();
    void choicesChanged();

private:
    MainTask<void> run(Kind kind, QString tool, QPointer<EditorModel> editor, MagicPointers pointers, QString request);
    void launch(Kind kind, const QString& tool, const QString& address, const QString& prompt);
    void childFinished(QProcess* child, int status);
    void runEnded(int status);
    void showResult(Kind kind, std::vector<MagicEdit> edits, QString message);
    void finish();
    // Terminates the child and arms its kill.
    void endChild(const QPointer<QProcess>& child);
    void alert(const std::string& message, const std::string& text);
    bool argumentGiven(std::string_view argument) const;
    std::filesystem::path home() const;
    std::filesystem::path workingFolder() const;
    double secondsSinceStart() const;
    void fadeOutThinking();
    void attention();

    MagicAgentOptions options_;
    Preferences* preferences_;
    AgentConnect* connect_;
    MCPServer* server_;
    MagicShowSeam show_;

    bool running_ = false;
    std::optional<Kind> agent_;
    std::optional<QString> status_;
    std::optional<Note> note_;
    bool asking_ = false;
    std::optional<QString> ready_;
    QString prompt_;
    std::vector<MagicMention::Picked> promptPicks_;
    Tab tab_ = Tab::claude;

    QString runDetail_;
    double lastSeconds_ = 0;
    QPointer<QProcess> process_;
    bool stopped_ = false;
    // The unfinished line: the chunks it spans, shared rather than copied, each from an offset.
    struct Piece {
        QByteArray bytes;
        qsizetype from = 0;
    };
    std::vector<Piece> pending_;
    std::size_t pendingSize_ = 0;  // bytes in `pending_`, none of them a line feed
    bool dropping_ = false;     // skipping the rest of an over-long line
    QByteArray errorText_;
    std::shared_ptr<MCPDraft> draft_;
    QPointer<EditorModel> model_;
    Clock::time_point started_ = Clock::now();
    QString lastMessage_;
    std::optional<QString> failure_;
    bool startedServer_ = false;

    MainTaskScope tasks_;
};

}  // namespace lumivane
