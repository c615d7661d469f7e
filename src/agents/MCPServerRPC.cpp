// The tool server's JSON-RPC methods, the routing of a tool call and the shared perform step.
#include <cstdio>
#include <utility>

#include "agents/MCPDraft.h"
#include "agents/MCPEnvelope.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPToolFrame.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

// These texts go back to the calling client as tool errors, so they are worded as instructions it
// can act on: stop, or try again.
constexpr const char* kStopped = "This Magic edit was stopped or has finished. Stop now.";
constexpr const char* kNotReady = "Lumivane isn't ready yet.";
constexpr const char* kBusy = "Lumivane is busy with another edit; try again in a moment.";
constexpr const char* kDropped = "This call was cancelled before its edit began; nothing was changed.";
// The answer to a client that asks for a protocol version the initialize branch doesn't list.
constexpr const char* kLatestVersion = "2025-06-18";

// Tools that only make sense on the live editor and its files refuse on a draft before reading anything.
std::optional<std::string> draftRefusal(const std::string& tool) {
    // Export gets its own sentence because it becomes possible once the edit is done, which the
    // client can pass on to the person.
    if (tool == "export") return "export isn't available while making a Magic edit; the person can export it when it's done.";
    if (tool == "import_media" || tool == "auto_edit" || tool == "save_project")
        return tool + " isn't available while making a Magic edit.";
    return std::nullopt;
}

// A missing key or a value of another type gives an empty object, so the lookups that follow need
// no checks of their own. A call sent without arguments therefore reaches its tool with {}.
nlohmann::json objectAt(const nlohmann::json& message, const char* key) {
    const auto it = message.find(key);
    return it != message.end() && it->is_object() ? *it : nlohmann::json::object();
}

// Absent and non-string values both read as an empty string. A message whose method is the number
// 5 thus matches no method and is answered as not found.
std::string textAt(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One look's pause: `step` on the timer (or `later`), cut short when the call is cancelled meanwhile.
// Whichever comes first resumes the wait; the other then does nothing.
CompletionAwaiter<bool> pause(std::chrono::milliseconds step,
                              const std::function<void(std::chrono::milliseconds, std::function<void()>)>& later,
                              const std::shared_ptr<MCPCallCancel>& cancel) {
    return awaitCompletion<bool>([step, later, cancel](std::function<void(bool)> done) {
        // The cancel callback and the timer callback share this one cell through the pointer.
        // Separate copies of the function would let each of them resume the same wait.
        auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
        const auto resume = [once] {
            // The cell is emptied before the call, so a second resume finds nothing to run, even
            // one that arrives while the first is still running.
            if (auto then = std::exchange(*once, nullptr)) then(true);
        };
        if (cancel) cancel->onCancel(resume);
        if (later)
            later(step, resume);
        else
            runOnMainAfter(step, resume);
    });
}

}  // namespace

nlohmann::json MCPServer::resultEnvelope(nlohmann::json result, nlohmann::json id) {
    return MCPEnvelope::result(std::move(result), std::move(id));
}

nlohmann::json MCPServer::errorEnvelope(nlohmann::json id, int code, const std::string& message) {
    return MCPEnvelope::error(std::move(id), code, message);
}

// A failed tool is still a valid JSON-RPC result, marked with isError, so the model behind the
// client gets to read the text. errorEnvelope is for faults of the protocol itself, such as an
// unknown method.
nlohmann::json MCPServer::toolErrorResult(const std::string& text) {
    return {{"content", nlohmann::json::array({MCPToolRegistry::text(text)})}, {"isError", true}};
}

const std::string& MCPServer::instructions() {
    // Sent once per initialize as guidance for the client's model. It mentions tools by name, so
    // renaming one of them means changing this text too.
    static const std::string text =
        "Lumivane is a video editor. Times are in seconds. Video tracks are V1, V2, \u2026 (V1 is the bottom; higher "
        "tracks cover lower ones) and audio tracks are A1, A2, \u2026. A video with sound is placed as a linked pair: "
        "moving, trimming or deleting either moves both. Placing, moving or trimming a clip, title or solid over "
        "another on the same track overwrites what\u2019s underneath, as on the timeline. Start with get_project and "
        "list_media; analyze_media finds a clip\u2019s best moments or a song\u2019s beats; look_at_media shows you a "
        "clip or photo, and get_frame shows you the cut; search_media finds shots by what they show or what\u2019s "
        "said. After looking at a clip, save what you saw with note_media; list_media gives those notes back next "
        "time, so trust a clip\u2019s notes and look again only for an exact frame. Each edit is shown to the person "
        "with your own cursor and can be undone with history. auto_edit builds a whole cut on its own, and export "
        "delivers it to a file (vertical, square or portrait too, at a loudness target).";
    return text;
}

// Answers the methods that need neither an editor nor a draft, so they work before any project is
// open. Nullopt means the method isn't handled here, and handleRPC turns that into "Method not
// found".
std::optional<nlohmann::json> MCPServer::handleRPCMethod(const nlohmann::json& message, const MCPToolRegistry& tools) {
    // The id is echoed exactly as it came, whether number or string, because the client pairs
    // answers with requests by it. Without one the answer carries null.
    const nlohmann::json id = message.contains("id") ? message["id"] : nlohmann::json(nullptr);
    const std::string method = textAt(message, "method");
    const nlohmann::json params = objectAt(message, "params");
    if (method == "initialize") {
        std::string version = textAt(params, "protocolVersion");
        // A listed version is echoed back, so a client asking for 2024-11-05 gets that. A missing
        // or unlisted one is answered with kLatestVersion, and the client decides whether to go
        // on.
        if (version != "2025-06-18" && version != "2025-03-26" && version != "2024-11-05") version = kLatestVersion;
        return resultEnvelope(
            {{"protocolVersion", version},
             {"capabilities", {{"tools", {{"listChanged", false}}}}},
             {"serverInfo", {{"name", "lumivane"}, {"title", "Lumivane"}, {"version", "1.0"}}},
             {"instructions", instructions()}},
            id);
    }
    if (method == "ping") return resultEnvelope(nlohmann::json::object(), id);
    if (method == "tools/list") return resultEnvelope({{"tools", tools.list()}}, id);
    // Resources and prompts aren't among the announced capabilities, but a client that asks anyway
    // gets an empty list rather than an error.
    if (method == "resources/list") return resultEnvelope({{"resources", nlohmann::json::array()}}, id);
    if (method == "resources/templates/list")
        return resultEnvelope({{"resourceTemplates", nlohmann::json::array()}}, id);
    if (method == "prompts/list") return resultEnvelope({{"prompts", nlohmann::json::array()}}, id);
    return std::nullopt;
}

// The parameters are taken by value because this is a coroutine: references could dangle once it
// suspends in the tool call. Only tools/call gets past the first branch; it picks the editor,
// notes the activity, runs the tool and wraps the outcome.
Task<nlohmann::json> MCPServer::handleRPC(nlohmann::json message, std::optional<Client> client,
                                          std::optional<std::string> draftToken, std::shared_ptr<MCPCallCancel> cancel) {
    const nlohmann::json id = message.contains("id") ? message["id"] : nlohmann::json(nullptr);
    if (textAt(message, "method") != "tools/call") {
        if (auto answer = handleRPCMethod(message, *tools_)) co_return std::move(*answer);
        co_return errorEnvelope(id, MCPEnvelope::methodNotFound, "Method not found");
    }

    const nlohmann::json params = objectAt(message, "params");
    const std::string name = textAt(params, "name");
    const nlohmann::json arguments = objectAt(params, "arguments");

    if (argumentGiven("--magic-ai")) {
        const std::string line = "MCP CALL " + quotedExcerpt(name) + (draftToken ? " draft" : " live") + " from " +
                                 (client ? client->name : std::string("?")) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }

    std::shared_ptr<MCPDraft> draft;
    // The live editor is the default. A draft with a model of its own replaces it, so the tools
    // then read and change that model.
    EditorModel* editor = model_.data();
    if (draftToken) {
        draft = MCPDraft::find(*draftToken);
        // A token that finds no draft must end the call here. Falling through would run a stopped
        // Magic edit's tool on the live editor.
        if (!draft) co_return resultEnvelope(toolErrorResult(kStopped), id);
        if (draft->model()) editor = draft->model();
    }
    // Checked after the draft has had its say, so a draft with its own model works even when no
    // live editor is set.
    if (!editor) co_return resultEnvelope(toolErrorResult(kNotReady), id);

    std::optional<int> activity;
    if (draft) {
        if (name == "look_at_media" || name == "analyze_media") {
            const std::string asset = textAt(arguments, "asset_id");
            // The scan signal goes out only for text that parses as an id. With a malformed
            // asset_id the call still runs and the tool itself answers for it.
            if (Uuid::parse(asset)) emit draftScan(QString::fromStdString(name), QString::fromStdString(asset));
        } else if (name == "list_media" || name == "get_project" || name == "list_looks" || name == "get_frame") {
            // These tools aren't about one asset, so the second argument is left empty.
            emit draftScan(QString::fromStdString(name), QString());
        }
        // The phrase is made before the tool runs, while the project still holds the clip or asset
        // the call is about.
        if (auto phrase = activityPhrase(name, arguments, editor->project()))
            activity = magicState_->noteActivity(QString::fromStdString(*phrase));
    }

    const MCPToolOutcome outcome = co_await call(name, arguments, editor, client, draft, std::move(cancel));
    nlohmann::json result;
    if (outcome)
        result = {{"content", *outcome}, {"isError", false}};
    else
        result = toolErrorResult(outcome.error().message);
    // Reached on success and failure alike. The early returns above all come before noteActivity,
    // so no noted activity is left without its clearing.
    finishToolCall(activity, draft, name, arguments);
    co_return resultEnvelope(std::move(result), id);
}

// Looks the tool up and hands it everything perform asks for: model, client, draft and cancel,
// plus the server itself. Failures found here come back as errors, which handleRPC turns into tool
// error results.
Task<MCPToolOutcome> MCPServer::call(std::string name, nlohmann::json arguments, EditorModel* model,
                                     std::optional<Client> client, std::shared_ptr<MCPDraft> draft,
                                     std::shared_ptr<MCPCallCancel> cancel) {
    if (draft) {
        // Noted before the refusal check, so the draft also learns of calls it turns down.
        draft->noteCall(name);
        if (auto refusal = draftRefusal(name)) co_return makeError(ErrorKind::unsupported, std::move(*refusal));
    }
    // The lookup has to come before name is moved into toolCall below.
    const MCPToolRegistry::Tool* tool = tools_->find(name);
    if (!tool) co_return makeError(ErrorKind::notFound, "No tool called " + quotedExcerpt(name) + ".");
    if (!model) co_return makeError(ErrorKind::failed, kNotReady);
    MCPToolCall toolCall{std::move(name), std::move(arguments), model, std::move(client), std::move(draft), this,
                         std::move(cancel)};
    co_return co_await tool->handler(std::move(toolCall));
}

Task<Result<void>> MCPServer::waitForStage(EditorModel* model, std::shared_ptr<MCPCallCancel> cancel) {
    // The editor can be closed during a pause, so it is watched through a QPointer rather than
    // used through the raw argument.
    QPointer<EditorModel> editor(model);
    MagicState* state = magicState_;
    std::function<bool()> stageTaken = stageTaken_;
    // A person's gesture pending on the editor holds the stage as a show does: a show started under it
    // would take the selection away (the control under the pointer with it) and play its frames over the
    // person's later steps, and an undo, a commit or a save would cut the gesture in two steps.
    const auto taken = [state, stageTaken, editor] {
        return state->busy() || (stageTaken && stageTaken()) || (editor && editor->liveSnapshot().has_value());
    };
    const auto step = options_.busyStep;
    const auto later = options_.later;
    std::chrono::milliseconds waited{0};
    ++callsWaiting_;
    // Time is counted in steps, not read from a clock. With a step of 30 ms and a limit of 100 ms
    // it pauses at 0, 30, 60 and 90, then gives up at 120. A cancel ends the pause early and the
    // loop with it.
    while (!(cancel && cancel->cancelled()) && editor && taken() && waited < options_.busyLimit) {
        co_await pause(step, later, cancel);
        waited += step;
    }
    --callsWaiting_;
    // Asked only once the wait is over. If begin refuses, the call ends before anything has been
    // planned or changed, which is what kDropped promises.
    if (cancel && !cancel->begin()) co_return makeError(ErrorKind::cancelled, kDropped);
    if (!editor) co_return makeError(ErrorKind::failed, kNotReady);
    // Looked at again because the loop also ends when the time runs out. If the stage came free
    // during the last pause, the call still goes ahead.
    if (taken()) co_return makeError(ErrorKind::failed, kBusy);
    co_return Result<void>();
}

// A draft records its edits at once, with no stage to wait for. A live edit waits for the stage,
// then goes to the performer, or straight into the editor when none is set.
Task<Result<Project>> MCPServer::perform(Planner plan, EditorModel* model, std::optional<Client> client,
                                         std::shared_ptr<MCPDraft> draft, std::shared_ptr<MCPCallCancel> cancel) {
    if (draft) {
        Result<std::vector<MagicEdit>> edits = plan();
        if (!edits) co_return edits.error();
        draft->record(*edits);
        co_return draft->project();
    }
    QPointer<EditorModel> editor(model);
    // The wait comes before plan(), because other edits may land meanwhile. A plan made earlier
    // would rest on clips that have since moved or gone.
    const Result<void> free = co_await waitForStage(model, std::move(cancel));
    if (!free) co_return free.error();
    // From the free stage to the performer taking it nothing waits, so no other edit comes in between.
    Result<std::vector<MagicEdit>> edits = plan();
    if (!edits) co_return edits.error();
    // Dereferencing is fine here: waitForStage fails when the editor is gone, and nothing has
    // suspended since. An empty plan has nothing to reveal.
    if (!edits->empty()) MCPToolFrame::revealEdits(*edits, *editor);
    if (performer_) co_return co_await performer_(std::move(*edits), editor.data(), std::move(client));
    editor->commitMagicEdits(*edits);
    co_return editor->project();
}

// For edits that are already settled. They are wrapped in a planner that returns them unchanged,
// so unlike a real planner they don't adapt to what happened during the wait.
Task<Result<Project>> MCPServer::perform(std::vector<MagicEdit> edits, EditorModel* model, std::optional<Client> client,
                                         std::shared_ptr<MCPDraft> draft, std::shared_ptr<MCPCallCancel> cancel) {
    Planner plan = [edits = std::move(edits)]() -> Result<std::vector<MagicEdit>> { return edits; };
    co_return co_await perform(std::move(plan), model, std::move(client), std::move(draft), std::move(cancel));
}

// Either function may be empty: perform then commits directly, and waitForStage leaves that test
// out. A call already waiting keeps the stageTaken it copied at its start.
void MCPServer::setPerformer(Performer performer, std::function<bool()> stageTaken) {
    performer_ = std::move(performer);
    stageTaken_ = std::move(stageTaken);
}

}  // namespace lumivane
