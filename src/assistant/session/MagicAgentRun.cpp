// One run of an outside agent: start, the run task, the launch of the tool, its end, the result, finish
// and stop.

#include "assistant/session/MagicAgent.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

#include "agents/AgentConnect.h"
#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "agents/tools/AgentColor.h"
#include "assistant/AgentModels.h"
#include "assistant/AgentPrompt.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Carries one request from start to its note. Control passes from start into the task run, which
// gets the server and the sign-in ready, opens the draft and launches the tool; after that the
// child's signals lead through childFinished and runEnded to showResult. The members process_,
// draft_, running_ and stopped_ tie these steps together: output counts only while it comes from
// process_, and stopped_ outlives finish so that later steps can still tell a stop from an
// ordinary end. The run's resources are given back in finish, so what is needed from the draft has
// to be read before it.
constexpr int kPortChecks = 40;
constexpr std::chrono::milliseconds kPortCheckStep{50};
constexpr std::chrono::milliseconds kLastOutputWait{300};

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

void MagicAgent::start(const QString& request, Kind kind, EditorModel& editor) {
    if (running_ || (show_.showPlaying && show_.showPlaying())) return;
    connect_->refresh();
    const auto usable = usableKinds();
    if (std::find(usable.begin(), usable.end(), kind) == usable.end()) {
        log("MAGIC AI " + std::string(rawValue(kind)) + " isn't connected");
        return;
    }
    const auto tool = kind == Kind::claude ? connect_->claudeCLI() : connect_->codexCLI();
    if (!tool) return;

    model_ = &editor;
    // Captured before the pause and before the task first waits, so the prompt describes the
    // editor as it was when the request was made, even if signing in takes minutes.
    MagicPointers pointers = MagicPointers::capture(editor);
    // The mentions picked into the prompt the run is started on stand for what they were picked for.
    if (request == prompt_) pointers.picked = promptPicks_;
    editor.pause();

    // finish leaves this flag alone, so one left by an earlier stop must be cleared here, or run
    // would leave at its first check.
    stopped_ = false;
    setRunning(true);
    setAgent(kind);
    setNote(std::nullopt);
    setStatus(displayName(kind) + QStringLiteral(" is starting"));
    started_ = Clock::now();
    runDetail_ = QString::fromStdString(AgentModels::runDetailText(kind, *preferences_, home()));
    log("MAGIC AI " + std::string(rawValue(kind)) + " request \"" + text(request) + "\"");
    tasks_.start(run(kind, QString::fromStdString(tool->string()), QPointer<EditorModel>(&editor), std::move(pointers), request));
}

// The parameters are held by value because the task outlives the call that starts it. The QPointer
// reads null if the editor is destroyed while the task waits.
MainTask<void> MagicAgent::run(Kind kind, QString tool, QPointer<EditorModel> editor, MagicPointers pointers,
                               QString request) {
    const QString name = displayName(kind);
    // A stop while the run waits without a child finishes the run at once; the task then only leaves.
    auto ended = [this] { return stopped_ || !running_; };

    if (!server_->running()) {
        server_->start();
        // Remembered so that finish stops only a server this run started, and not one that was
        // already running.
        startedServer_ = true;
    }
    // At most 40 checks 50 ms apart, so the server gets about two seconds to open its port.
    for (int check = 0; check < kPortChecks && !server_->listeningPort(); ++check) {
        co_await sleepFor(kPortCheckStep);
        if (ended()) break;
    }
    if (ended()) {
        if (running_) finish();
        co_return;
    }
    if (!server_->listeningPort()) {
        alert("Couldn't start Magic", "Lumivane couldn't open its connection for " + text(name) + ".");
        finish();
        co_return;
    }
    QString address = QStringLiteral("http://127.0.0.1:%1/mcp").arg(static_cast<int>(*server_->listeningPort()));

    const bool signedIn = co_await ensureSignedIn(kind, tool);
    // Signing in can wait on the user for a long time, so the stop, the port and the editor are
    // all checked again before the code below dereferences them.
    if (!signedIn || ended() || !server_->listeningPort() || !editor) {
        // A stop that met a sign-in child only ended that child and left the run open, so it is
        // finished here; a stop without a child has already called finish.
        if (running_) finish();
        co_return;
    }

    // Opened after the sign-in, from the project as it stands by then, while the playhead remains
    // the one captured with the request.
    draft_ = MCPDraft::open(editor->project(), editor.data());
    draft_->playhead = pointers.playhead;
    setStatus(name + QStringLiteral(" is thinking"));
    if (show_.beginThinking) show_.beginThinking(*editor, name, agentColor(text(name)));
    address += QStringLiteral("?draft=") + QString::fromStdString(draft_->token());
    const QString prompt = AgentPrompt::prompt(request, editor->project(), pointers);
    launch(kind, tool, address, prompt);
}

void MagicAgent::launch(Kind kind, const QString& tool, const QString& address, const QString& prompt) {
    const std::filesystem::path folder = workingFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    const std::string model = AgentModels::chosenModel(kind, *preferences_, home());
    const std::string effort = AgentModels::chosenEffort(kind, *preferences_, home());
    const QString folderText = QString::fromStdString(folder.string());

    auto* child = new QProcess(this);
    child->setProgram(tool);
    child->setArguments(kind == Kind::claude ? claudeArguments(address, model, effort)
                                             : codexArguments(address, folderText, model, effort));
    child->setWorkingDirectory(folderText);
    child->setProcessEnvironment(toolEnvironment());
    child->setProcessChannelMode(QProcess::SeparateChannels);

    // Cleared before the child starts, since runEnded judges this run by lastMessage_, failure_
    // and errorText_, and leftovers would be reported as its own.
    resetStream();
    errorText_.clear();

    QObject::connect(child, &QProcess::readyReadStandardOutput, this, [this, child, kind] {
        if (process_ == child) takeOutput(child->readAllStandardOutput(), kind);
    });
    QObject::connect(child, &QProcess::readyReadStandardError, this, [this, child] {
        if (process_ == child) keepErrorTail(errorText_, child->readAllStandardError());
    });
    QObject::connect(child, &QProcess::finished, this, [this, child](int code, QProcess::ExitStatus how) {
        // A child ended by a signal never reads as a clean exit.
        childFinished(child, how == QProcess::CrashExit && code == 0 ? 1 : code);
    });

    child->start();
    // Waits without a time limit until the child has started or failed. process_ isn't set yet, so
    // the handlers above ignore a child that fails here, and it has to be deleted by hand.
    if (!child->waitForStarted(-1)) {
        const QString error = child->errorString();
        child->deleteLater();
        fadeOutThinking();
        alert("Couldn't start " + text(displayName(kind)), text(error));
        finish();
        return;
    }
    child->write(prompt.toUtf8());
    // The channel closes once the buffered prompt is written, which gives a tool that reads its
    // input to the end the end it waits for.
    child->closeWriteChannel();
    process_ = child;
}

void MagicAgent::childFinished(QProcess* child, int status) {
    if (process_ != child) return;
    // Output can still be unread when the finished signal comes, and the last lines may hold the
    // agent's result.
    if (const QByteArray rest = child->readAllStandardOutput(); !rest.isEmpty() && agent_) takeOutput(rest, *agent_);
    if (const QByteArray rest = child->readAllStandardError(); !rest.isEmpty()) keepErrorTail(errorText_, rest);
    // process_ stays set during this delay, so late output from the child is still taken before
    // the run is judged.
    QTimer::singleShot(kLastOutputWait, this, [this, status] { runEnded(status); });
}

void MagicAgent::runEnded(int status) {
    // The run may have been finished during the delay, and then there is nothing left to report.
    if (!running_ || !agent_) return;
    const Kind kind = *agent_;
    const QString name = displayName(kind);
    // Copied out first, because finish closes and drops the draft.
    const std::vector<MagicEdit> edits = draft_ ? draft_->allEdits() : std::vector<MagicEdit>{};
    const long long calls = draft_ ? static_cast<long long>(draft_->calls()) : 0;
    lastSeconds_ = secondsSinceStart();
    finish();
    if (stopped_) {
        log("MAGIC AI stopped");
        return;
    }
    // Lenient: a cut inside a character still reads, with U+FFFD in its place.
    const QString err = QString::fromUtf8(errorText_).trimmed();
    log(text(QString::asprintf("MAGIC AI finished code %d in %.0fs, %lld tool calls, %d edits; said: ", status,
                               lastSeconds_, calls, static_cast<int>(edits.size())) +
             lastMessage_));

    // Edits count for more than a failure: with three edits and exit code 1 the three still play,
    // and the note gains a line ending in "stopped early (code 1)."
    if (!edits.empty()) {
        QString message = lastMessage_.trimmed();
        // The edits of an agent that stopped early still play, but the note says how it ended.
        if (status != 0) {
            const QString early = QStringLiteral("%1 stopped early (code %2).").arg(name).arg(status);
            message = message.isEmpty() ? early : message + QLatin1Char('\n') + early;
        }
        attention();
        showResult(kind, edits, message);
        return;
    }
    // Only an ending without edits fades the thinking here; with edits showResult may hand it over
    // to the playing.
    fadeOutThinking();
    // Tested before the exit code, because an agent can report a failure in its stream and still
    // exit with 0.
    if (failure_) {
        log(text(QStringLiteral("MAGIC AI failure: ") + *failure_ + QLatin1Char(' ') + err.right(400)));
        alert(text(name + QStringLiteral(" couldn't make the edit")), text(failure_->left(600)));
        return;
    }
    if (status != 0) {
        log(text(QStringLiteral("MAGIC AI failure: exit %1 ").arg(status) + err.right(400)));
        // With nothing on standard error, exit code 2 reads "It stopped (code 2)."; otherwise the
        // last 600 characters are shown, as the cause tends to stand at the end.
        const QString said = err.isEmpty() ? QStringLiteral("It stopped (code %1).").arg(status) : err;
        alert(text(name + QStringLiteral(" couldn't make the edit")), text(said.right(600)));
        return;
    }
    attention();
    showResult(kind, {}, lastMessage_.trimmed());
}

void MagicAgent::showResult(Kind kind, std::vector<MagicEdit> edits, QString message) {
    if (stopped_) return;
    const QString detail = noteDetail(runDetail_, lastSeconds_);
    EditorModel* editor = model_.data();
    if (!editor || edits.empty()) {
        setNote(makeNote(kind, message.isEmpty() ? displayName(kind) + QStringLiteral(" didn't change anything.") : message,
                         false, detail));
        return;
    }
    const MagicPlan plan = MCPDraft::planShow(editor->project(), edits);
    log("MAGIC AI playing " + std::to_string(plan.tasks.size()) + " edits");
    if (show_.thinkingShown && show_.thinkingShown()) {
        if (show_.framePlan) show_.framePlan(*editor, plan);
        if (show_.handOverThinking) show_.handOverThinking();
    }
    // The hooks above run outside code, which may have called stop in the meantime.
    if (stopped_) return;
    // The callback may be called long after this method returns, so it holds the agent weakly and
    // its texts by value.
    QPointer<MagicAgent> self(this);
    auto landed = [self, kind, message, detail] {
        if (self) self->setNote(makeNote(kind, message, true, detail));
    };
    // playAgentPlan goes before play when both are set. If the chosen one returns false, or
    // neither is set, the edits are committed at once without playing and the note is set here.
    const bool played = show_.playAgentPlan ? show_.playAgentPlan(*editor, plan, displayName(kind), landed)
                                            : show_.play && show_.play(*editor, plan, landed);
    if (!played) {
        editor->commitMagicEdits(edits);
        landed();
    }
}

void MagicAgent::finish() {
    if (draft_) {
        draft_->close();
        draft_.reset();
    }
    // Deleted later rather than at once, as a child must not be destroyed inside its own signal;
    // clearing process_ makes its remaining signals count for nothing.
    if (process_) process_->deleteLater();
    process_ = nullptr;
    setRunning(false);
    setStatus(std::nullopt);
    if (startedServer_ && !server_->enabled()) server_->stop();
    startedServer_ = false;
}

void MagicAgent::stop() {
    fadeOutThinking();
    stopped_ = true;
    setReady(std::nullopt);
    // With a child running, this only asks it to end. The run is then finished by runEnded, or by
    // run if the child belonged to the sign-in.
    if (process_) {
        endChild(process_);
        return;
    }
    if (running_) finish();
}

void MagicAgent::endChild(const QPointer<QProcess>& child) {
    child->terminate();
    // A child that ignores the terminate is killed a while later, so that the run always ends.
    auto kill = [child] {
        if (child && child->state() != QProcess::NotRunning) child->kill();
    };
    if (options_.armKill)
        options_.armKill(kill);
    else
        QTimer::singleShot(killGrace, child.data(), kill);
}

void MagicAgent::endAtQuit() {
    // Whatever waits on a child goes on as after a stop, and starts nothing new.
    stopped_ = true;
    std::vector<QPointer<QProcess>> children;
    // Goes through the child objects rather than process_, so that a child the run has already let
    // go of is ended too.
    for (QProcess* child : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        if (child->state() != QProcess::NotRunning) children.emplace_back(child);
    // All are asked before any is waited for, so they use the shared grace side by side.
    for (const QPointer<QProcess>& child : children) child->terminate();
    // The event loop has ended: the children are waited for here, all within one grace.
    const QDeadlineTimer grace(killGrace);
    for (const QPointer<QProcess>& child : children) {
        if (!child || child->state() == QProcess::NotRunning) continue;
        // A negative time would wait without limit, hence the floor of 0: when the first child
        // uses up the grace, the next gets no wait and is killed.
        if (child->waitForFinished(static_cast<int>(std::max<qint64>(grace.remainingTime(), 0)))) continue;
        // Waiting can run the finished handlers, so the child may be gone by now.
        if (!child) continue;
        child->kill();
        child->waitForFinished(static_cast<int>(killGrace.count()));
    }
    if (running_) finish();
}

void MagicAgent::alert(const std::string& message, const std::string& informative) {
    EditorModel* editor = model_.data();
    // Without an editor nothing is shown, so callers can't count on the user having seen the
    // message.
    if (!editor) return;
    LumivaneAlert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    editor->dialogs().runModal(alert);
}

}  // namespace lumivane
