// The sign-in gate every run passes: the tool's status command, the alert that offers signing in, the
// tool's own sign-in command and the check after it.

#include "assistant/session/MagicAgent.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "platform/json/OutsideJson.h"

namespace lumivane {

namespace {

QStringList statusArguments(MagicAgentKind kind) {
    return kind == MagicAgentKind::claude ? QStringList{"auth", "status", "--json"} : QStringList{"login", "status"};
}

QStringList signInArguments(MagicAgentKind kind) {
    return kind == MagicAgentKind::claude ? QStringList{"auth", "login", "--claudeai"} : QStringList{"login"};
}

std::string signInExplanation(MagicAgentKind kind) {
    return kind == MagicAgentKind::claude
               ? "Magic uses Claude through Claude Code on this computer, with your Claude plan. It needs signing in "
                 "once, in your browser."
               : "Magic uses ChatGPT through Codex, which comes with the ChatGPT app, with your ChatGPT plan. It needs "
                 "signing in once, in your browser.";
}

}  // namespace

bool MagicAgent::claudeSignedIn(const QString& output) {
    const QByteArray bytes = output.toUtf8();
    const auto json = parseOutsideJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!json.is_object()) return false;
    const auto loggedIn = json.find("loggedIn");
    return loggedIn != json.end() && loggedIn->is_boolean() && loggedIn->get<bool>();
}

bool MagicAgent::codexSignedIn(const QString& output, std::optional<int> exitCode) {
    const QString lower = QLocale().toLower(output);
    if (lower.contains(QStringLiteral("not logged in"))) return false;
    return lower.contains(QStringLiteral("logged in")) || exitCode == 0;
}

MainTask<bool> MagicAgent::isSignedIn(Kind kind, QString tool) {
    const ToolAnswer answer = co_await runTool(tool, statusArguments(kind), true);
    co_return kind == Kind::claude ? claudeSignedIn(answer.output) : codexSignedIn(answer.output, answer.exitCode);
}

MainTask<bool> MagicAgent::ensureSignedIn(Kind kind, QString tool) {
    if (co_await isSignedIn(kind, tool)) co_return true;
    // A stop during the first check ends the gate at once, without asking.
    if (stopped_) co_return false;
    EditorModel* editor = model_.data();
    if (!editor) co_return false;

    const QString name = displayName(kind);
    LumivaneAlert ask;
    ask.messageText = "Sign in to " + name.toStdString();
    ask.informativeText = signInExplanation(kind);
    ask.addButton("Sign In");
    ask.addButton("Cancel");
    if (editor->dialogs().runModal(ask) != LumivaneAlert::firstButtonReturn) co_return false;

    setStatus(QStringLiteral("Signing in to ") + name);
    const QString output = (co_await runTool(tool, signInArguments(kind))).output;
    if (stopped_) co_return false;
    if (co_await isSignedIn(kind, tool)) co_return true;
    if (stopped_) co_return false;
    alert(name.toStdString() + " isn't signed in",
          output.isEmpty() ? std::string("Signing in didn't finish.") : output.left(600).toStdString());
    co_return false;
}

MainTask<MagicAgent::ToolAnswer> MagicAgent::runTool(QString tool, QStringList arguments, bool statusCheck) {
    auto* child = new QProcess(this);
    child->setProgram(tool);
    child->setArguments(arguments);
    child->setProcessEnvironment(toolEnvironment());
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setInputChannelMode(QProcess::ForwardedInputChannel);
    process_ = child;

    // The output is taken as it comes: its start is kept, the rest read and dropped, so that a tool that
    // writes without end fills no memory. A status check that says too much or takes too long is ended
    // (once) without waiting for it.
    struct Output {
        QByteArray kept;
        bool ending = false;
        std::optional<int> exitCode;
    };
    auto output = std::make_shared<Output>();
    auto end = [this, child = QPointer<QProcess>(child), output] {
        if (output->ending || !child || child->state() == QProcess::NotRunning) return;
        output->ending = true;
        endChild(child);
    };
    auto take = [child, output, statusCheck, end] {
        const QByteArray chunk = child->readAll();
        const qsizetype room = toolOutputLimit - output->kept.size();
        output->kept.append(chunk.first(std::min(room, chunk.size())));
        if (chunk.size() > room && statusCheck) end();
    };
    auto begin = [this, child, take, end, statusCheck, output](std::function<void(bool)> done) {
        QObject::connect(child, &QProcess::readyRead, child, take);
        QObject::connect(child, &QProcess::finished, child, [take, done, output](int code, QProcess::ExitStatus how) {
            take();
            // A check the gate ended has not answered, however it then exited.
            if (how == QProcess::NormalExit && !output->ending) output->exitCode = code;
            done(true);
        });
        QObject::connect(child, &QProcess::errorOccurred, child, [done](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) done(false);
        });
        child->start();
        if (!statusCheck || child->state() == QProcess::NotRunning) return;
        if (options_.armStatusLimit)
            options_.armStatusLimit(end);
        else
            QTimer::singleShot(statusTimeLimit, child, end);
    };
    const bool ran = co_await whenCalled<bool>(begin);

    if (process_ == child) process_ = nullptr;
    // Lenient: a cut inside a character still reads, with U+FFFD in its place.
    ToolAnswer answer{ran ? QString::fromUtf8(output->kept) : child->errorString(), ran ? output->exitCode : std::nullopt};
    child->deleteLater();
    co_return answer;
}

}  // namespace lumivane
