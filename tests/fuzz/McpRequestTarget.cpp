// A request body on the tool server, in process: the gate reads it as an agent's POST to /mcp (with the
// right key), and what passes is answered by the server's JSON-RPC step on an offscreen editor, tool
// calls and their arguments included. Tools that wait on media work, the network or a transcript, or
// that write outside the program's folders, are left out: they read their arguments through the same
// tool frame as the rest.
#include <stdlib.h>

#include <memory>
#include <set>

#include <QCoreApplication>

#include "FuzzApplication.h"
#include "FuzzHome.h"
#include "FuzzTargets.h"
#include "agents/MCPEnvelope.h"
#include "agents/MCPGate.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPTools.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "model/ClipDefaults.h"
#include "platform/prefs/Preferences.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "tool server", promise); }

const std::set<std::string> kLeftOut{"import_media", "download_media", "analyze_media", "get_transcript",
                                     "look_at_media", "get_frame", "set_captions", "auto_edit",
                                     "save_project", "export", "search_media"};

Uuid fixedID(const char* text) { return *Uuid::parse(text); }

// A project of one video with its sound on the timeline, a title and a marker; the same ids every run.
Project baseProject() {
    Project project;
    project.fps = 30;
    MediaAsset asset;
    asset.id = fixedID("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    asset.name = "Beach";
    asset.path = "/nowhere/Beach.mp4";
    asset.kind = MediaKind::video;
    asset.endSecond = 6;
    asset.width = 1920;
    asset.height = 1080;
    asset.fps = 30;
    asset.hasAudio = true;
    project.assets.push_back(asset);
    Clip picture = makeClip(ClipKind::video, project.videoTracks[0].id, 0, 6);
    picture.id = fixedID("11111111-1111-4111-8111-111111111111");
    picture.assetID = asset.id;
    picture.linkID = fixedID("22222222-2222-4222-8222-222222222222");
    Clip sound = makeClip(ClipKind::audio, project.audioTracks[0].id, 0, 6);
    sound.id = fixedID("33333333-3333-4333-8333-333333333333");
    sound.assetID = asset.id;
    sound.linkID = picture.linkID;
    Clip title = makeClip(ClipKind::text, project.videoTracks[1].id, 1, 2);
    title.id = fixedID("44444444-4444-4444-8444-444444444444");
    project.clips.push_back(picture);
    project.clips.push_back(sound);
    project.clips.push_back(title);
    return project;
}

struct Server {
    std::unique_ptr<Preferences> preferences;
    MagicState magic;
    MCPToolRegistry tools;
    MCPToolSeams seams;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;
    MCPGate gate{"fuzz-key"};
    Project base = baseProject();

    Server() {
        const auto home = FuzzHome::path();
        ::setenv("LUMIVANE_AUDIO", "silent", 0);
        ensureFuzzApplication();
        preferences = std::make_unique<Preferences>(home / "tool-server-preferences.json");
        seams.exportLook = std::chrono::milliseconds(1);
        MCPTools::registerAll(tools, &seams);
        MCPServer::Options options;
        options.preferences = preferences.get();
        options.magicState = &magic;
        options.tools = &tools;
        options.arguments = std::vector<std::string>{"lumivane"};
        options.writesPortFile = false;
        options.busyStep = std::chrono::milliseconds(1);
        server = std::make_unique<MCPServer>(std::move(options));
        EditorSetup setup;
        setup.preferences = preferences.get();
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        server->setModel(editor.get());
        gate.setPort(MCPServer::defaultPort);
        editor->load(base, std::nullopt, false);
    }
};

}  // namespace

void mcpRequest(std::string_view bytes) {
    static Server* s = new Server;  // lives as long as the process: tool work may still be queued at exit
    HTTPRequest request;
    request.method = "POST";
    request.path = "/mcp";
    request.headers = {{"host", "127.0.0.1:47920"},
                       {"authorization", "Bearer fuzz-key"},
                       {"content-type", "application/json"},
                       {"content-length", std::to_string(bytes.size())}};
    request.body = std::string(bytes);
    const MCPGate::Verdict verdict = s->gate.judge(std::move(request));
    if (verdict.refusal) {
        require(verdict.refusal->status.starts_with("400"), "a body the gate refuses is a bad request");
        const auto error = nlohmann::json::parse(verdict.refusal->body, nullptr, false);
        require(error.is_object() && error.contains("error"), "a refusal carries a JSON-RPC error");
        return;
    }
    const nlohmann::json& message = verdict.incoming.message;
    const auto params = message.find("params");
    if (message.value("method", nlohmann::json()) == "tools/call" && params != message.end() && params->is_object()) {
        const auto tool = params->find("name");
        if (tool != params->end() && tool->is_string() && kLeftOut.count(tool->get<std::string>())) return;
    }

    const Project before = s->editor->project();
    std::optional<nlohmann::json> answer;
    Task<nlohmann::json> running =
        s->server->handleRPC(message, MCPClient{"fuzz", "Fuzzer", Date()}, std::nullopt);
    running.then([&](nlohmann::json a) { answer = std::move(a); });
    while (!answer) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    require(answer->is_object() && answer->value("jsonrpc", "") == "2.0", "an answer is a JSON-RPC object");
    require(answer->contains("result") != answer->contains("error"), "an answer is a result or an error");
    (void)MCPEnvelope::text(*answer);
    const auto result = answer->find("result");
    const bool refused = answer->contains("error") ||
                         (result != answer->end() && result->is_object() && result->value("isError", false));
    if (refused) require(s->editor->project() == before, "a refused call changes nothing");
    if (s->editor->project() != s->base || s->editor->history().undoStack().size() > 0)
        s->editor->load(s->base, std::nullopt, false);
}

}  // namespace lumivane::fuzz
