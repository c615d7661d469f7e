/*
 * Keeps the state of the assistant's session and answers what a run needs to know beforehand:
 * which agents are usable, which model and effort are chosen, and with what environment and
 * command line a tool starts. The constructor settles each collaborator once, from the options or
 * the program's shared object, and the other methods go through those pointers. Views follow the
 * state through signals, while the tab and the model choices also go to the preferences, from
 * which they are read back.
 */
#include "assistant/session/MagicAgent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "agents/AgentConnect.h"
#include "agents/LaunchText.h"
#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "platform/files/AppPaths.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

constexpr const char* kTabKey = "magicTab";

// Looks up with find(), so an app without an entry counts as not connected.
bool isConnectedState(const std::map<AgentApp, AgentConnect::State>& states, AgentApp app) {
    const auto it = states.find(app);
    return it != states.end() && it->second.kind == AgentConnect::State::Kind::connected;
}

// The first visible window, to flash when the program wants attention.
void alertFromWindows() {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) {
            // One flashing window is enough, so the loop ends at the first visible one.
            QApplication::alert(window);
            return;
        }
}

}  // namespace

QString MagicAgent::displayName(Kind kind) {
    const std::string_view name = title(kind);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

MagicShowSeam& MagicAgent::programShow() {
    static MagicShowSeam seam;
    return seam;
}

MagicAgent& MagicAgent::shared() {
    // The quit connection is made inside the static's initializer, so it is made once however
    // often shared() is called. The application object has to exist at the first call, because
    // later calls don't come back to this step.
    static auto* instance = [] {
        auto* made = new MagicAgent;  // lives as long as the program
        // It outlives the event loop, and its children would outlive the program: they end at quit.
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, made, &MagicAgent::endAtQuit);
        return made;
    }();
    return *instance;
}

// The show is copied into `show_`, so hooks put into programShow() after this point don't reach
// this session.
MagicAgent::MagicAgent(MagicAgentOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      preferences_(options_.preferences ? options_.preferences : &Preferences::shared()),
      connect_(options_.connect ? options_.connect : &AgentConnect::shared()),
      server_(options_.server ? options_.server : &MCPServer::shared()),
      show_(options_.show ? *options_.show : programShow()) {
    // Assigned directly rather than through setTab(), which would announce the value and write it
    // straight back to the preferences.
    tab_ = storedTab(*preferences_);
}

MagicAgent::~MagicAgent() = default;

// --- Published state --------------------------------------------------------------------------------

void MagicAgent::setRunning(bool value) {
    // As in the other setters, the value is in place before the signal, so a slot reads the new
    // one. Nothing compares old and new: setting the same value signals again.
    running_ = value;
    emit runningChanged();
}

void MagicAgent::setAgent(std::optional<Kind> value) {
    agent_ = value;
    emit agentChanged();
}

void MagicAgent::setStatus(std::optional<QString> value) {
    status_ = std::move(value);
    emit statusChanged();
}

void MagicAgent::setNote(std::optional<Note> value) {
    note_ = std::move(value);
    emit noteChanged();
}

void MagicAgent::setAsking(bool value) {
    asking_ = value;
    emit askingChanged();
}

void MagicAgent::setReady(std::optional<QString> value) {
    ready_ = std::move(value);
    emit readyChanged();
}

// Picks that no longer stand in the new text are dropped before the signal, so a slot sees prompt
// and picks in agreement. A dropped pick doesn't return when its words are typed again.
void MagicAgent::setPrompt(QString value) {
    prompt_ = std::move(value);
    std::erase_if(promptPicks_, [&](const MagicMention::Picked& pick) { return !pick.standsIn(prompt_); });
    emit promptChanged();
}

// The picks are checked against the prompt as it is now, so setPrompt() has to come first;
// otherwise picks for the coming text are thrown away. No signal is sent.
void MagicAgent::setPromptPicks(std::vector<MagicMention::Picked> picks) {
    promptPicks_ = std::move(picks);
    std::erase_if(promptPicks_, [&](const MagicMention::Picked& pick) { return !pick.standsIn(prompt_); });
}

void MagicAgent::setTab(Tab value) {
    tab_ = value;
    emit tabChanged();
    preferences_->set(kTabKey, std::string(rawValue(value)));
}

MagicAgent::Note MagicAgent::makeNote(std::optional<Kind> agent, QString text, bool changed, QString detail) {
    return Note{Uuid::random(), agent, std::move(text), changed, std::move(detail)};
}

// These strings have to match what setTab() writes through rawValue(). The comparison is exact, so
// a stored "Local" opens the Claude tab, as does having nothing stored.
MagicAgent::Tab MagicAgent::storedTab(const Preferences& preferences) {
    const auto stored = preferences.stringValue(kTabKey);
    if (stored == "chatgpt") return Tab::chatgpt;
    if (stored == "local") return Tab::local;
    return Tab::claude;
}

void MagicAgent::choose(const std::string& model, const std::string& effort, Kind kind) {
    emit choicesChanged();
    const std::string raw(rawValue(kind));
    // The kind's raw value ends both keys, so a choice for one agent leaves the other's alone.
    preferences_->set("magicModel." + raw, model);
    preferences_->set("magicEffort." + raw, effort);
}

// --- Availability and environment -------------------------------------------------------------------

std::vector<AgentModels::Option> MagicAgent::modelOptions(Kind kind) const { return AgentModels::modelOptions(kind, home()); }

std::string MagicAgent::chosenModel(Kind kind) const { return AgentModels::chosenModel(kind, *preferences_, home()); }

std::string MagicAgent::chosenEffort(Kind kind) const { return AgentModels::chosenEffort(kind, *preferences_, home()); }

std::string MagicAgent::chosenModelName(Kind kind) const {
    return AgentModels::chosenModelName(kind, *preferences_, home());
}

bool MagicAgent::isConnected(Kind kind) const {
    if (!server_->enabled()) return false;
    const auto& states = connect_->states();
    if (kind == Kind::chatgpt) return isConnectedState(states, AgentApp::chatgpt);
    return isConnectedState(states, AgentApp::claude) || isConnectedState(states, AgentApp::claudeCode);
}

bool MagicAgent::hasCommandLineTool(Kind kind) const {
    return kind == Kind::claude ? connect_->claudeCLI().has_value() : connect_->codexCLI().has_value();
}

std::vector<MagicAgent::Kind> MagicAgent::usableKinds() const {
    std::vector<Kind> kinds;
    // The order is fixed, so Claude comes first when both qualify.
    for (const Kind kind : {Kind::claude, Kind::chatgpt})
        if (isConnected(kind) && hasCommandLineTool(kind)) kinds.push_back(kind);
    return kinds;
}

// Looser than usableKinds(): the app or the tool alone is enough, and neither the server's switch
// nor a connection is asked for.
bool MagicAgent::isInstalled(Kind kind) const {
    if (kind == Kind::chatgpt) return connect_->codexAppInstalled() || connect_->codexCLI().has_value();
    return connect_->claudeApp().has_value() || connect_->claudeCLI().has_value();
}

std::filesystem::path MagicAgent::home() const { return connect_->paths.home; }

QProcessEnvironment MagicAgent::toolEnvironment() const {
    QProcessEnvironment environment = options_.environment ? *options_.environment : QProcessEnvironment::systemEnvironment();
    const QString old = environment.value(QStringLiteral("PATH"));
    QString path = QStringLiteral("/usr/local/bin:/usr/bin:/bin:") +
                   QString::fromStdString((home() / ".local" / "bin").string());
    // The fixed folders come first, so a tool found there wins over one of the same name in the
    // old PATH. The colon is added only with a non-empty old PATH, because an empty entry would
    // mean the current folder.
    if (!old.isEmpty()) path += QLatin1Char(':') + old;
    environment.insert(QStringLiteral("PATH"), path);
    return environment;
}

bool MagicAgent::argumentGiven(std::string_view argument) const {
    return LaunchText::argumentGiven(options_.arguments, std::string(argument));
}

void MagicAgent::log(const std::string& line) const {
    if (!argumentGiven("--magic-ai")) return;
    // The line feed is added first so that the line and its end go out in a single write. A failed
    // write is ignored.
    std::string text = line + "\n";
    if (options_.logWriter) {
        options_.logWriter(text);
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

std::filesystem::path MagicAgent::workingFolder() const {
    return options_.workingFolder ? *options_.workingFolder : AppPaths::applicationSupportSubfolderPath("Magic");
}

double MagicAgent::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

// --- Texts ------------------------------------------------------------------------------------------

QStringList MagicAgent::claudeArguments(const QString& address, const std::string& model, const std::string& effort) {
    // The server's tools are allowed as a whole, and the four named under --disallowedTools are
    // taken out again, since a denial outranks an allowance. --strict-mcp-config keeps the
    // person's other MCP servers out of the run, and stream-json output in -p mode requires
    // --verbose.
    QStringList arguments{
        "-p", "--output-format", "stream-json", "--verbose", "--no-session-persistence", "--mcp-config",
        QStringLiteral("{\"mcpServers\":{\"lumivane\":{\"type\":\"http\",\"url\":\"") + address + QStringLiteral("\"}}}"),
        "--strict-mcp-config", "--tools", "WebSearch,WebFetch", "--allowedTools", "mcp__lumivane", "WebSearch",
        "WebFetch", "--disallowedTools", "mcp__lumivane__auto_edit", "mcp__lumivane__import_media",
        "mcp__lumivane__save_project", "mcp__lumivane__export"};
    // An empty model or effort leaves its flag out, so the tool falls back to its own default.
    if (!model.empty()) arguments << "--model" << QString::fromStdString(model);
    if (!effort.empty()) arguments << "--effort" << QString::fromStdString(effort);
    return arguments;
}

QStringList MagicAgent::codexArguments(const QString& address, const QString& folder, const std::string& model,
                                       const std::string& effort) {
    // Each -c value is read as TOML, which is why strings carry their own quotes and numbers
    // don't: the effort "high" becomes model_reasoning_effort="high". Approvals are set to "never"
    // because nobody could answer a question during the run.
    QStringList arguments{"--search", "exec", "--json", "--ephemeral", "--skip-git-repo-check", "--ignore-user-config",
                          "-s", "read-only", "-C", folder,
                          "-c", QStringLiteral("mcp_servers.lumivane.url=\"") + address + QLatin1Char('"'),
                          "-c", "mcp_servers.lumivane.tool_timeout_sec=300",
                          "-c", "mcp_servers.lumivane.startup_timeout_sec=30",
                          "-c", "approval_policy=\"never\""};
    if (!model.empty()) arguments << "-m" << QString::fromStdString(model);
    if (!effort.empty()) arguments << "-c" << QStringLiteral("model_reasoning_effort=\"%1\"").arg(QString::fromStdString(effort));
    // The lone dash makes codex read the prompt from standard input.
    arguments << "-";
    return arguments;
}

QString MagicAgent::noteDetail(const QString& runDetail, double seconds) {
    // Whole seconds only: 12.4 reads "12s" and 12.5 reads "13s".
    return runDetail + QStringLiteral(" · ") + QString::number(static_cast<long long>(std::round(seconds))) +
           QLatin1Char('s');
}

void MagicAgent::keepErrorTail(QByteArray& kept, const QByteArray& chunk) {
    // A chunk this large pushes out everything kept before, so its end is taken without appending
    // first.
    if (static_cast<std::size_t>(chunk.size()) >= errorLimit) {
        kept = chunk.right(static_cast<qsizetype>(errorLimit));
        return;
    }
    kept.append(chunk);
    // With 60000 bytes kept and a chunk of 10000, the first 4464 go and 65536 stay. The cut counts
    // bytes, so the kept text may begin in the middle of a UTF-8 character.
    if (static_cast<std::size_t>(kept.size()) > errorLimit) kept.remove(0, kept.size() - static_cast<qsizetype>(errorLimit));
}

void MagicAgent::attention() {
    if (options_.requestAttention)
        options_.requestAttention();
    else
        alertFromWindows();
}

void MagicAgent::fadeOutThinking() {
    if (show_.fadeOutThinking) show_.fadeOutThinking();
}

}  // namespace lumivane
