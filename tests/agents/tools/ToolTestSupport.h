#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPTools.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/EventLoop.h"
#include "support/Sketch.h"

namespace lumivane::testsupport {

// The program's tools on a server of their own (no listener), with an offscreen editor and seams that
// wait briefly.
struct ToolFixture {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    MagicState magic;
    MCPToolRegistry tools;
    MCPToolSeams seams;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;

    // `adjust` changes the server's options before it is made.
    explicit ToolFixture(const std::function<void(MCPServer::Options&)>& adjust = {}) {
        seams.exportLook = std::chrono::milliseconds(100);
        MCPTools::registerAll(tools, &seams);
        MCPServer::Options options;
        options.preferences = &preferences;
        options.magicState = &magic;
        options.tools = &tools;
        options.arguments = std::vector<std::string>{"lumivane"};
        options.writesPortFile = false;
        options.busyStep = std::chrono::milliseconds(5);
        if (adjust) adjust(options);
        server = std::make_unique<MCPServer>(std::move(options));
        EditorSetup setup;
        setup.preferences = &preferences;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        server->setModel(editor.get());
    }

    void load(const Project& project) { editor->load(project, std::nullopt, false); }

    // One tools/call through MCPServer.call, waited for on the main loop.
    MCPToolOutcome call(const std::string& name, const nlohmann::json& arguments = nlohmann::json::object(),
                        std::shared_ptr<MCPDraft> draft = nullptr, std::optional<MCPClient> client = std::nullopt) {
        std::optional<MCPToolOutcome> outcome;
        Task<MCPToolOutcome> running = server->call(name, arguments, editor.get(), std::move(client), std::move(draft));
        running.then([&](MCPToolOutcome o) { outcome = std::move(o); });
        EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); }, 120000, 5)) << name << " never answered";
        return outcome ? *outcome : MCPToolOutcome(makeError(ErrorKind::failed, "no answer"));
    }
};

// The one text of an answer, or its error message.
inline std::string textOf(const MCPToolOutcome& outcome) {
    if (!outcome) return outcome.error().message;
    return outcome->size() == 1 ? outcome->front().value("text", std::string("<not text>")) : "<several items>";
}

inline nlohmann::json jsonOf(const MCPToolOutcome& outcome) {
    return nlohmann::json::parse(textOf(outcome), nullptr, false);
}

// The refusal sentence of an outcome that should have failed.
inline std::string refusalOf(const MCPToolOutcome& outcome) {
    EXPECT_FALSE(outcome.ok()) << "expected a refusal, got " << textOf(outcome);
    return outcome ? std::string() : outcome.error().message;
}

// How a case went on one side: the answer and the working project afterwards.
struct Side {
    bool live = false;
    MCPToolOutcome outcome = makeError(ErrorKind::failed, "not run");
    Project after;
};

// Runs one tool call twice on the same project: live (the project loaded in the editor) and on a draft
// of it, and checks the bookkeeping of each: a successful live call adds `liveSteps` undo steps and
// undoing them all gives the project back; a draft records `draftSteps` steps; a refused call changes
// nothing on either side. `check` then looks at each side's answer and project.
inline void onBothSides(ToolFixture& f, const Project& project, const std::string& name, const nlohmann::json& arguments,
                        const std::function<void(const Side&)>& check, std::size_t liveSteps = 1,
                        std::size_t draftSteps = 1) {
    {
        f.load(project);
        const Project before = f.editor->project();
        Side side;
        side.live = true;
        side.outcome = f.call(name, arguments);
        side.after = f.editor->project();
        const std::size_t steps = f.editor->history().undoStack().size();
        if (side.outcome) {
            EXPECT_EQ(steps, liveSteps) << name << " live";
        } else {
            EXPECT_EQ(steps, 0u) << name << " live: a refused call leaves no undo step";
            EXPECT_EQ(side.after, before) << name << " live: a refused call changes nothing";
        }
        check(side);
        for (std::size_t i = 0; i < steps; ++i) f.editor->undo();
        EXPECT_EQ(f.editor->project(), before) << name << ": undo gives the project back";
    }
    {
        auto draft = MCPDraft::open(project, f.editor.get());
        Side side;
        side.outcome = f.call(name, arguments, draft);
        side.after = draft->project();
        EXPECT_EQ(draft->calls(), 1);
        EXPECT_EQ(draft->lastTool(), name);
        if (side.outcome) {
            EXPECT_EQ(draft->steps().size(), draftSteps) << name << " on a draft";
        } else {
            EXPECT_TRUE(draft->steps().empty()) << name << " on a draft: a refused call records nothing";
            EXPECT_EQ(side.after, project) << name << " on a draft: a refused call changes nothing";
        }
        check(side);
        draft->close();
    }
}

}  // namespace lumivane::testsupport
