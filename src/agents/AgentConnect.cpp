/*
 * Works out each agent app's state from files on disk and runs the steps that change it. The state
 * functions re-read those files on each call, and states_ holds the last result published through
 * setState(), which is also what blocks overlapping work. connect() and disconnect() mark an app
 * working and start a coroutine, which ends by publishing either a freshly derived state or a
 * failure. Claude can stop at waiting instead, and a polling timer then finishes the job.
 * refresh() derives the states again, and followServer() re-registers Claude Code through the same
 * connect() path.
 */
#include "agents/AgentConnect.h"

#include <QCoreApplication>
#include <QPointer>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "agents/CodexConfig.h"
#include "agents/HTTPRequest.h"
#include "agents/LaunchText.h"
#include "agents/MCPAccessKey.h"
#include "agents/MCPPortFile.h"
#include "agents/MCPServer.h"
#include "agents/MCPToolRegistry.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Preference key for a disconnect that exists only on this side: disconnecting Claude sets it and
// leaves the installed extension alone.
constexpr const char* kClaudeAppDisconnected = "claudeAppDisconnected";

// The Claude desktop app and the Codex or ChatGPT app, found by executable or desktop entry.
const std::vector<std::string> kClaudeExecutables{"claude-desktop"};
const std::vector<std::string> kClaudeEntries{"claude-desktop.desktop", "Claude.desktop"};
const std::vector<std::string> kCodexExecutables{"codex-desktop", "chatgpt-desktop"};
const std::vector<std::string> kCodexEntries{"codex.desktop", "chatgpt.desktop"};

// The file's bytes; none ("") when it can't be read, which no JSON reader takes.
std::string readJSON(const fs::path& file) {
    auto bytes = readWholeFile(file, 16 * 1024 * 1024);
    return bytes ? std::move(*bytes) : std::string();
}

fs::path ownExecutable() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

}  // namespace

// The match is exact and case-sensitive. Empty or unreadable bytes and a "name" that isn't a
// string all count as no.
bool AgentConnect::manifestNamesLumivane(std::string_view bytes) {
    const auto json = parseOutsideJson(bytes);
    if (!json.is_object()) return false;
    const auto name = json.find("name");
    return name != json.end() && name->is_string() && *name == "lumivane";
}

bool AgentConnect::configListsLumivane(std::string_view bytes) {
    const auto json = parseOutsideJson(bytes);
    if (!json.is_object()) return false;
    const auto servers = json.find("mcpServers");
    return servers != json.end() && servers->is_object() && servers->contains("lumivane");
}

AgentConnect& AgentConnect::shared() {
    // The pointer is never deleted, so no destructor runs during static teardown, when the Qt
    // application object may already be gone.
    static auto* instance = new AgentConnect;  // lives as long as the program
    return *instance;
}

// Members initialise in declaration order: paths reads the parameter before options_ takes it over
// by move, and preferences_ and tools_ must read options_, because the parameter has been moved
// from by then.
AgentConnect::AgentConnect(Options options, QObject* parent)
    : QObject(parent),
      paths(options.paths ? *options.paths : AgentPaths::forCurrentUser()),
      executable(ownExecutable()),
      options_(std::move(options)),
      preferences_(options_.preferences ? options_.preferences : &Preferences::shared()),
      tools_(options_.tools ? options_.tools : &MCPToolRegistry::shared()) {}

AgentConnect::~AgentConnect() = default;

bool AgentConnect::argumentGiven(const std::string& argument) const {
    return LaunchText::argumentGiven(options_.arguments, argument);
}

bool AgentConnect::claudeAppDisconnected() const {
    return preferences_->boolValue(kClaudeAppDisconnected).value_or(false);
}

void AgentConnect::setClaudeAppDisconnected(bool value) { preferences_->set(kClaudeAppDisconnected, value); }

// The new state is stored before the signal goes out, so a directly connected slot that calls
// states() sees it. The signal is sent even when the state is unchanged.
void AgentConnect::setState(AgentApp app, State state) {
    states_[app] = std::move(state);
    emit statesChanged();
}

// --- Detection ----------------------------------------------------------------------------------------

std::vector<fs::path> AgentConnect::lumivaneExtensions() const {
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop then
    // ends with whatever was found so far.
    for (fs::directory_iterator it(paths.claudeExtensions(), error), end; !error && it != end; it.increment(error))
        if (manifestNamesLumivane(readJSON(it->path() / "manifest.json"))) found.push_back(it->path());
    // Directory iteration order is unspecified, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

bool AgentConnect::claudeDesktopConnected() const {
    if (!lumivaneExtensions().empty()) return true;
    return configListsLumivane(readJSON(paths.claudeDesktopConfig()));
}

bool AgentConnect::codexConnected() const {
    auto text = readWholeFile(paths.codexConfig(), 16 * 1024 * 1024);
    return text && HTTPText::isUTF8(*text) && CodexConfig::isConnected(*text);
}

bool AgentConnect::claudeCodeRegistered() const { return configListsLumivane(readJSON(paths.claudeCodeConfig())); }

// Gives none at the first missing or wrongly typed level. An entry without a text "url" therefore
// still counts in claudeCodeRegistered() but can't satisfy claudeCodeConnected().
std::optional<std::string> AgentConnect::claudeCodeRegisteredURL() const {
    const auto json = parseOutsideJson(readJSON(paths.claudeCodeConfig()));
    if (!json.is_object()) return std::nullopt;
    const auto servers = json.find("mcpServers");
    if (servers == json.end() || !servers->is_object()) return std::nullopt;
    const auto server = servers->find("lumivane");
    if (server == servers->end() || !server->is_object()) return std::nullopt;
    const auto url = server->find("url");
    if (url == server->end() || !url->is_string()) return std::nullopt;
    return url->get<std::string>();
}

// Compares the whole address as text. With the server on 47920, a registration ending in
// ":47921/mcp" is not connected, and state() shows ready.
bool AgentConnect::claudeCodeConnected() const {
    const auto registered = claudeCodeRegisteredURL();
    return registered && *registered == serverURL();
}

AgentServingPort AgentConnect::servingPort() const {
    if (options_.servingPort) return options_.servingPort();
    const auto own = MCPServer::shared().listeningPort();
    // The port file wins while its process is alive, even if this copy listens too: if it names
    // another running process on 47921 while this copy has 47920, the answer is 47921 and not
    // ours. An entry left by a process that has ended is passed over.
    if (const auto entry = MCPPortFile::read(); entry && MCPPortFile::processExists(entry->pid))
        return {entry->port, entry->pid == ::getpid() && own == entry->port};
    if (own) return {*own, true};
    return {MCPServer::defaultPort, false};
}

std::string AgentConnect::serverURL() const {
    return "http://127.0.0.1:" + std::to_string(servingPort().port) + "/mcp";
}

void AgentConnect::followServer() {
    // A copy that isn't the serving one stops here, so two running copies don't keep replacing
    // each other's address. Without an existing registration nothing is added, since that takes an
    // explicit connect.
    if (argumentGiven("--selftest") || !servingPort().ours || !claudeCodeRegistered()) return;
    const std::string url = serverURL();
    if (claudeCodeRegisteredURL() == url) return;
    // Once per address: a registration that fails, or that another copy then changes, is not fought over.
    if (!followedURLs_.insert(url).second) return;
    connect(AgentApp::claudeCode);
}

std::optional<fs::path> AgentConnect::claudeCLI() {
    // The outer optional says whether the lookup was done, the inner one whether the tool was
    // found, so "not found" is remembered as well until refresh() clears it.
    if (!claudeCLICache_) claudeCLICache_ = paths.claudeCLI();
    return *claudeCLICache_;
}

std::optional<fs::path> AgentConnect::codexCLI() const { return paths.codexCLI(); }

std::optional<fs::path> AgentConnect::claudeApp() const { return paths.findApp(kClaudeExecutables, kClaudeEntries); }

bool AgentConnect::codexAppInstalled() const { return paths.findApp(kCodexExecutables, kCodexEntries).has_value(); }

std::optional<std::string> AgentConnect::claudeAppIcon() const { return paths.findAppIcon(kClaudeEntries); }

std::optional<std::string> AgentConnect::codexAppIcon() const { return paths.findAppIcon(kCodexEntries); }

AgentConnect::State AgentConnect::state(AgentApp app) {
    switch (app) {
    case AgentApp::claude: {
        // The preference overrides the files: an extension that is still installed reads as ready,
        // not connected, after a disconnect.
        if (claudeDesktopConnected() && !claudeAppDisconnected()) return {State::Kind::connected, {}};
        // Waiting can't be read from disk, so it is carried over from states_. Without this, a
        // refresh() during the wait would drop it.
        const auto current = states_.find(app);
        if (current != states_.end() && current->second.kind == State::Kind::waiting) return {State::Kind::waiting, {}};
        return {claudeApp() ? State::Kind::ready : State::Kind::missing, {}};
    }
    case AgentApp::chatgpt: {
        if (codexConnected()) return {State::Kind::connected, {}};
        std::error_code error;
        // The "codex" tool alone is enough: a fresh install has no ".codex" folder until its first run.
        if (codexAppInstalled() || fs::exists(fs::symlink_status(paths.codexFolder(), error)) || codexCLI())
            return {State::Kind::ready, {}};
        return {State::Kind::missing, {}};
    }
    case AgentApp::claudeCode:
        if (claudeCodeConnected()) return {State::Kind::connected, {}};
        return {claudeCLI() ? State::Kind::ready : State::Kind::missing, {}};
    }
    return {};
}

void AgentConnect::refresh() {
    // Cleared before the states are derived, so a "claude" tool installed or removed since the
    // last refresh is noticed.
    claudeCLICache_.reset();
    refreshLaunchers();
    for (const AgentApp app : allAgentApps) {
        const auto current = states_.find(app);
        // The running coroutine publishes the final state itself; replacing working here would let
        // a second connect or disconnect start beside it. A failed state is not kept and gives way
        // to what the files say.
        if (current != states_.end() && current->second.kind == State::Kind::working) continue;
        setState(app, state(app));
    }
}

void AgentConnect::refreshLaunchers() {
    if (launchersRefreshed_ || argumentGiven("--selftest")) return;
    // Set before the work, so the launchers are gone through once per process, whatever the writes
    // return.
    launchersRefreshed_ = true;
    std::vector<std::pair<fs::path, std::string>> targets{{paths.launcher(), "codex"}};
    for (const auto& extension : lumivaneExtensions())
        targets.emplace_back(extension / "server" / "lumivane-mcp", "claude-app");
    for (const auto& [file, caller] : targets) {
        auto text = readWholeFile(file, 64 * 1024);
        if (!text) continue;  // never made here
        const std::string wanted = launcherScript(executable, caller);
        if (*text == wanted) continue;
        std::error_code ignored;
        // The launcher has to be executable, so the mode is set after each successful rewrite; an
        // error in setting it is ignored.
        if (writeFileAtomically(file, wanted)) fs::permissions(file, fs::perms(0755), ignored);
    }
}

// --- Connecting and disconnecting ------------------------------------------------------------------------

void AgentConnect::connect(AgentApp app) {
    const auto current = states_.find(app);
    if (current != states_.end() && current->second.kind == State::Kind::working) return;
    setState(app, {State::Kind::working, {}});
    connectTask(app);
}

void AgentConnect::disconnect(AgentApp app) {
    const auto current = states_.find(app);
    if (current != states_.end() && current->second.kind == State::Kind::working) return;
    setState(app, {State::Kind::working, {}});
    disconnectTask(app);
}

Task<void> AgentConnect::connectTask(AgentApp app) {
    // The object can be destroyed while a co_await is pending. The QPointer then turns null, and
    // it must be checked after each await before any member is touched.
    QPointer<AgentConnect> self(this);
    Result<void> done;
    switch (app) {
    case AgentApp::claude:
        // Cleared first, because state() would otherwise keep reporting ready. If the extension is
        // still installed, this alone reconnects Claude and nothing is installed again.
        setClaudeAppDisconnected(false);
        if (!claudeDesktopConnected()) done = installInClaude();
        if (done && openInClaude && !claudeDesktopConnected()) {
            // Leaves without the final setState() below; stopWaiting() publishes the outcome once
            // the watch ends.
            setState(app, {State::Kind::waiting, {}});
            watchForClaude();
            co_return;
        }
        break;
    case AgentApp::chatgpt:
        done = connectCodex();
        break;
    case AgentApp::claudeCode: {
        // The key is obtained before the old registration is removed, so a key failure leaves that
        // registration in place.
        auto key = MCPAccessKey::loadOrCreate();
        if (!key) {
            done = key.error();
            break;
        }
        // Claude Code refuses to add a server it already has: an earlier registration (at another
        // address, or with another key) goes first.
        if (claudeCodeRegistered()) {
            done = co_await runClaudeCode(claudeCodeDisconnectArguments());
            if (!self) co_return;
            if (!done) break;
        }
        done = co_await runClaudeCode(claudeCodeConnectArguments(serverURL(), *key));
        if (!self) co_return;
        break;
    }
    }
    // Success is not assumed to mean connected: the state is derived again from the files the step
    // was meant to change.
    setState(app, done ? state(app) : State::failed(done.error().message));
}

Task<void> AgentConnect::disconnectTask(AgentApp app) {
    QPointer<AgentConnect> self(this);
    Result<void> done;
    switch (app) {
    case AgentApp::claude:
        setClaudeAppDisconnected(true);
        break;
    case AgentApp::chatgpt:
        done = disconnectCodex();
        break;
    case AgentApp::claudeCode:
        done = co_await runClaudeCode(claudeCodeDisconnectArguments());
        if (!self) co_return;
        break;
    }
    setState(app, done ? state(app) : State::failed(done.error().message));
}

void AgentConnect::watchForClaude() {
    // Ends an earlier watch first, so at most one timer runs and the time limit starts afresh.
    endWatch();
    watchStart_ = std::chrono::steady_clock::now();
    watch_ = new QTimer(this);
    watch_->setInterval(options_.watchInterval);
    // Qualified because this class's own connect(AgentApp) hides QObject::connect.
    QObject::connect(watch_, &QTimer::timeout, this, [this] {
        // Polls until the extension shows up or the limit passes. With the default 1000 ms
        // interval and 300 s limit, that is about 300 checks.
        if (!claudeDesktopConnected() && std::chrono::steady_clock::now() - watchStart_ <= options_.watchLimit) return;
        stopWaiting();
    });
    watch_->start();
}

void AgentConnect::endWatch() {
    if (!watch_) return;
    watch_->stop();
    // deleteLater() rather than delete, because this can run inside the timer's own timeout
    // handler, through stopWaiting().
    watch_->deleteLater();
    watch_ = nullptr;
}

void AgentConnect::stopWaiting() {
    endWatch();
    if (const auto current = states_.find(AgentApp::claude);
        current != states_.end() && current->second.kind == State::Kind::waiting)
        states_.erase(current);
    setState(AgentApp::claude, state(AgentApp::claude));
}

void AgentConnect::reopenInClaude() {
    std::error_code error;
    // Reuses a bundle that is already built and leaves the current state as it is. If the app or
    // bundle is missing, or opening fails, the full connect runs instead.
    if (claudeApp() && fs::exists(paths.bundle(), error) && openBundleInClaude()) return;
    connect(AgentApp::claude);
}

}  // namespace lumivane
