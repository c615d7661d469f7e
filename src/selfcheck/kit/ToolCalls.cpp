#include "selfcheck/kit/ToolCalls.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

#include "agents/AgentConnect.h"
#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPProjectTools.h"
#include "editor/EditorModel.h"
#include "model/Utf8.h"
#include "selfcheck/MainLoopWait.h"

extern char** environ;

namespace lumivane {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string launcherProbeRequest =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"claude-ai"}}})"
    "\n";

namespace {

// The probe's own worker: it blocks for as long as the launcher runs.
DispatchQueue& probeQueue() {
    static auto queue = DispatchQueue::concurrent("lumivane.probe", 2);
    return *queue;
}

ToolOutcome callTool(const std::string& name, const Json& arguments, EditorModel& model,
                     std::shared_ptr<MCPDraft> draft, std::chrono::milliseconds limit) {
    const auto answer = awaitToolAnswer(name, arguments, model, std::move(draft), limit);
    if (!answer) return {std::nullopt, "The tool " + name + " did not answer in time."};
    return toolOutcome(*answer);
}

// A list whose every element is an object (an empty list is one).
bool isListOfObjects(const Json& value) {
    if (!value.is_array()) return false;
    for (const Json& element : value)
        if (!element.is_object()) return false;
    return true;
}

std::optional<std::string> idOf(const Json* item) {
    if (!item) return std::nullopt;
    const auto id = item->find("id");
    if (id == item->end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

// Writes all of `text` to the pipe; false when the reader has gone. SIGPIPE is held back for the write on
// this thread and a pending one taken away, so that a launcher that closes its input early ends nothing.
bool writeAll(int fd, const std::string& text) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    std::size_t written = 0;
    bool broken = false;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (broken) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return !broken;
}

// Reads what the pipe holds now, without waiting; false at its end (or on an error).
bool readAvailable(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The blocking part of the probe, on a worker: the child's output, or none when it could not start.
std::optional<std::string> runLauncher(const fs::path& script, std::chrono::milliseconds limit, const ProbeClock& now) {
    const auto deadline = now() + limit;  // counted from before the start
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own, so that a launcher that hangs goes together with what it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::string shell = "/bin/sh", path = script.string();
    char* arguments[] = {shell.data(), path.data(), nullptr};
    pid_t child = 0;
    const int started = ::posix_spawn(&child, shell.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (started != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return std::nullopt;
    }

    (void)writeAll(input[1], launcherProbeRequest);
    ::close(input[1]);

    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    std::string text;
    bool ended = false;  // the child has exited and been waited for
    bool open = true;    // the output has not reached its end
    while (open || !ended) {
        if (now() >= deadline) {
            ::kill(-child, SIGKILL);
            if (open) readAvailable(output[0], text);
            break;
        }
        if (open) {
            pollfd watch{output[0], POLLIN, 0};
            if (::poll(&watch, 1, 50) > 0) open = readAvailable(output[0], text);
        } else {
            int status = 0;
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            ended = done == child || (done < 0 && errno != EINTR);
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::close(output[0]);
    if (!ended) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!isUTF8(text)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<MCPToolOutcome> awaitToolAnswer(const std::string& name, const Json& arguments, EditorModel& model,
                                              std::shared_ptr<MCPDraft> draft, std::chrono::milliseconds limit) {
    return awaitCompletion<MCPToolOutcome>(
        [&](std::function<void(MCPToolOutcome)> done) {
            MCPServer::shared().call(name, arguments, &model, std::nullopt, std::move(draft)).then(std::move(done));
        },
        limit);
}

ToolOutcome toolOutcome(const MCPToolOutcome& answer) {
    if (!answer.ok()) return {std::nullopt, answer.error().message};
    if (answer->empty()) return {};
    const Json& first = answer->front();
    std::string text;
    if (first.is_object())
        if (const auto found = first.find("text"); found != first.end() && found->is_string())
            text = found->get<std::string>();
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return {};
    return {std::move(parsed), std::nullopt};
}

ToolOutcome runToolLive(const std::string& name, const Json& arguments, EditorModel& model,
                        std::chrono::milliseconds limit) {
    return callTool(name, arguments, model, nullptr, limit);
}

ToolOutcome runToolCall(const std::string& name, const Json& arguments, std::shared_ptr<MCPDraft> draft,
                        EditorModel& model, std::chrono::milliseconds limit) {
    return callTool(name, arguments, model, std::move(draft), limit);
}

ToolOutcome runToolInDraft(const std::string& name, const Json& arguments, EditorModel& model,
                           std::shared_ptr<MCPDraft> draft, std::chrono::milliseconds limit) {
    return callTool(name, arguments, model, std::move(draft), limit);
}

std::optional<std::string> addedItemID(const std::optional<Json>& result) {
    if (!result) return std::nullopt;
    if (result->is_object()) {
        const auto added = result->find("added");
        if (added != result->end() && isListOfObjects(*added))
            return added->empty() ? std::nullopt : idOf(&added->front());
        if (added != result->end() && added->is_object()) return idOf(&*added);
        return idOf(&*result);
    }
    if (isListOfObjects(*result) && !result->empty()) return idOf(&result->front());
    return std::nullopt;
}

std::optional<std::string> firstAddedID(const std::optional<Json>& result) {
    if (!result || !result->is_object()) return std::nullopt;
    const auto added = result->find("added");
    if (added == result->end() || !isListOfObjects(*added) || added->empty()) return std::nullopt;
    return idOf(&added->front());
}

void removeDraftToken(MCPDraft& draft) { draft.close(); }

void useTestHome(AgentConnect& connect, const fs::path& home) {
    connect.paths.home = home;
    connect.openInClaude = true;
}

bool hasHelloTitleStyle(const Clip& clip) {
    const TextStyle& t = clip.text;
    return t.string == "Hello" && t.size == 80 && t.color.r == 1 && t.color.g == 0 && t.x == 0.3 && !t.bold;
}

bool isSolidOf445566(const Clip& clip) {
    return clip.kind == ClipKind::solid &&
           MCPProjectTools::hexColorString(clip.color.r, clip.color.g, clip.color.b) == "#445566";
}

std::optional<std::string> launcherProbe(const fs::path& script, std::chrono::milliseconds limit, ProbeClock now) {
    // The worker ends the child at the limit; the wait here only guards against a clock that never gets
    // there.
    using Answer = std::optional<std::string>;
    const auto answer = awaitWork<Answer>(
        probeQueue(), [script, limit, now = std::move(now)] { return runLauncher(script, limit, now); },
        limit + std::chrono::minutes(1));
    return answer ? *answer : std::nullopt;
}

}  // namespace lumivane
