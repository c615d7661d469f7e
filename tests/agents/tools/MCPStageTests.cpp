// The editor's door: every tool that changes the live editor, or ends a person's gesture, waits while the
// person drags a slider and acts once it is released, after the gesture's own undo step; cancelled while
// it waits, it applies nothing.
#include <gtest/gtest.h>

#include <deque>

#include "agents/tools/ToolTestSupport.h"
#include "export/ExportQueue.h"
#include "platform/files/ProjectFile.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A tool server whose waits for the editor are looks the test runs by hand, over a project of a video
// clip with its sound (V1, A1) and a solid over V2, and a person dragging the sound's Volume slider.
struct HeldGesture {
    std::deque<std::function<void()>> looks;
    ToolFixture f{[this](MCPServer::Options& options) {
        options.busyStep = std::chrono::milliseconds(50);
        options.busyLimit = std::chrono::milliseconds(60000);
        options.later = [this](std::chrono::milliseconds, std::function<void()> then) { looks.push_back(std::move(then)); };
    }};
    Project before;
    Uuid picture, sound;
    std::optional<MCPToolOutcome> outcome;
    std::shared_ptr<MCPCallCancel> cancel = std::make_shared<MCPCallCancel>();
    int runs = 0;  // the assistant's runs that "auto_edit" started

    HeldGesture() {
        Sketch s(30);
        const Uuid asset = s.asset(MediaKind::video, 10, "Beach");
        std::tie(picture, sound) = s.pair(asset, s.v(1), s.a(1), 0, 10);
        s.add(ClipKind::solid, s.v(2), 0, 10);
        s.project.exportDir = (f.folder / "out").string();
        std::filesystem::create_directories(f.folder / "out");
        f.editor->load(s.project, f.folder / "Cut.lumi", false);
        f.seams.runLook = std::chrono::milliseconds(1);
        before = f.editor->project();
    }

    // One step of the drag: the sound at `gain` dB, published at once without an undo step.
    void drag(double gain) {
        f.editor->liveEdit(false, [this, gain](Project& p) {
            p.clips.editFirst([&](const Clip& c) { return c.id == sound; })->gainDB = gain;
        });
    }
    Project dragged(double gain) const {
        Project p = before;
        p.clips.editFirst([&](const Clip& c) { return c.id == sound; })->gainDB = gain;
        return p;
    }
    void call(const std::string& tool, const nlohmann::json& arguments) {
        f.server->call(tool, arguments, f.editor.get(), std::nullopt, nullptr, cancel).then([this](MCPToolOutcome o) {
            outcome = std::move(o);
        });
    }
    // Until the call waits for its next look, or answers.
    bool settled() {
        return spinUntil([&] { return !looks.empty() || outcome.has_value(); });
    }
    void look() { std::exchange(looks, {}).front()(); }
    std::size_t steps() const { return f.editor->history().undoStack().size(); }
};

// A call of a tool that changes the live editor or ends a gesture; together, every caller of the
// editor's door.
struct ChangingCall {
    std::string tool;
    nlohmann::json arguments;
    int steps;  // undo steps the tool's change adds after the drag's
    // Nothing of the tool shows while the slider is held; what it did once it has answered.
    std::function<void(HeldGesture&)> untouched;
    std::function<void(HeldGesture&)> landed;
    std::function<void(HeldGesture&)> prepare = {};
};

std::vector<ChangingCall> changingCalls() {
    return {
        {"duplicate_clip", nlohmann::json::object(), 1, [](HeldGesture& g) { EXPECT_EQ(g.f.editor->project().clips.size(), 3u); },
         [](HeldGesture& g) {
             ASSERT_EQ(g.f.editor->project().clips.size(), 5u);
             for (const Clip& c : g.f.editor->project().clips)
                 if (c.kind == ClipKind::audio) {
                     EXPECT_EQ(c.gainDB, -6) << "the copy is of the sound as the drag left it";
                 }
         }},
        {"add_title", {{"text", "Hello"}}, 2, [](HeldGesture& g) { EXPECT_EQ(g.f.editor->project().videoTracks.size(), 2u); },
         [](HeldGesture& g) {
             EXPECT_EQ(g.f.editor->project().videoTracks.size(), 3u) << "no track above V1 is free: a new one";
             EXPECT_EQ(jsonOf(*g.outcome)["added"]["track"], "V3") << textOf(*g.outcome);
         }},
        {"set_captions", {{"remove", true}}, 1, [](HeldGesture& g) { EXPECT_TRUE(g.f.editor->project().captions); },
         [](HeldGesture& g) {
             EXPECT_FALSE(g.f.editor->project().captions);
             EXPECT_EQ(jsonOf(*g.outcome)["captions"], nullptr) << textOf(*g.outcome);
         },
         [](HeldGesture& g) {
             g.f.editor->commit([&g](Project& p) {
                 p.captions = CaptionTrack{};
                 p.clips.editFirst([&](const Clip& c) { return c.id == g.sound; })->captioned = true;
             });
             ASSERT_TRUE(g.f.editor->project().captions);
         }},
        {"add_track", {{"kind", "audio"}}, 1, [](HeldGesture& g) { EXPECT_EQ(g.f.editor->project().audioTracks.size(), 2u); },
         [](HeldGesture& g) { EXPECT_EQ(textOf(*g.outcome), "Added A3."); }},
        {"set_sequence", {{"width", 1280}, {"height", 720}, {"fps", 25}}, 2,
         [](HeldGesture& g) { EXPECT_EQ(g.f.editor->project().width, g.before.width); },
         [](HeldGesture& g) {
             EXPECT_EQ(g.f.editor->project().width, 1280);
             EXPECT_EQ(g.f.editor->project().fps, 25);
         }},
        // The undo takes back the step at the top of the history once the slider is let go: the whole drag.
        {"history", {{"action", "undo"}}, -1, [](HeldGesture&) {},
         [](HeldGesture& g) {
             EXPECT_EQ(textOf(*g.outcome), "Done. 3 clips on the timeline.");
             EXPECT_EQ(g.f.editor->project(), g.before);
             ASSERT_TRUE(g.f.editor->redo());
             EXPECT_EQ(g.f.editor->project(), g.dragged(-6)) << "the drag comes back whole";
             g.f.editor->undo();
         }},
        // A step was undone before the drag; the drag, a step of its own, leaves nothing to redo.
        {"history", {{"action", "redo"}}, 0, [](HeldGesture&) {},
         [](HeldGesture& g) { EXPECT_EQ(textOf(*g.outcome), "Nothing to redo."); },
         [](HeldGesture& g) {
             g.f.editor->addTrack(TrackKind::video);
             g.f.editor->undo();
         }},
        {"save_project", nlohmann::json::object(), 0,
         [](HeldGesture& g) { EXPECT_FALSE(std::filesystem::exists(g.f.folder / "Cut.lumi")); },
         [](HeldGesture& g) {
             EXPECT_EQ(textOf(*g.outcome), "Saved.");
             const Result<Project> saved = readProjectFile(g.f.folder / "Cut.lumi");
             ASSERT_TRUE(saved.ok());
             EXPECT_EQ(clip(*saved, g.sound)->gainDB, -6) << "the file holds the drag's end";
             EXPECT_FALSE(g.f.editor->isDirty());
         }},
        {"export", nlohmann::json::object(), 0, [](HeldGesture& g) { EXPECT_TRUE(g.f.editor->exports().items().empty()); },
         [](HeldGesture& g) {
             ASSERT_TRUE(g.outcome->ok()) << textOf(*g.outcome);
             ASSERT_EQ(g.f.editor->exports().items().size(), 1u);
             EXPECT_EQ(g.f.editor->exports().items().front().project, g.dragged(-6)) << "the drag's end is exported";
         }},
        // The assistant's run starts after the release (here it makes one step and ends at once).
        {"auto_edit", nlohmann::json::object(), 1, [](HeldGesture& g) { EXPECT_EQ(g.runs, 0); },
         [](HeldGesture& g) {
             EXPECT_EQ(g.runs, 1);
             EXPECT_EQ(g.f.editor->project().width, g.before.width + 2);
         },
         [](HeldGesture& g) {
             g.f.seams.startMagicRun = [&g](EditorModel& model) {
                 ++g.runs;
                 EXPECT_FALSE(model.liveSnapshot()) << "no gesture is held when the run starts";
                 model.commit([](Project& p) { p.width += 2; });
                 return std::optional<std::string>();
             };
         }},
    };
}

// Readies the case's project, holds the slider at -3 dB and calls the tool; true once the call waits
// for the release without having answered. `steps` is the history's length before the drag.
bool callWhileHeld(HeldGesture& g, const ChangingCall& c, std::size_t& steps) {
    nlohmann::json arguments = c.arguments;
    if (c.tool == "duplicate_clip") arguments["clip_id"] = g.picture.string();
    if (c.prepare) c.prepare(g);
    g.before = g.f.editor->project();
    steps = g.steps();
    g.drag(-3);
    g.call(c.tool, arguments);
    if (!g.settled()) return false;
    EXPECT_FALSE(g.outcome) << "answered under the held slider: " << textOf(*g.outcome);
    return !g.outcome;
}

// Each tool is called while the Volume slider is held, and the drag goes on for a while. Nothing changes
// until the release; the drag is then one undo step, the tool's change comes after it as steps of its
// own (`steps`), and undoing them gives the drag's end back, one more undo the project from before.
TEST(MCPStage, EveryToolThatChangesTheEditorWaitsForTheReleaseAndLeavesTheGestureWhole) {
    // One case; a failed assertion ends it alone.
    const auto run = [](const ChangingCall& c) {
        HeldGesture g;
        std::size_t steps = 0;
        ASSERT_TRUE(callWhileHeld(g, c, steps));
        g.drag(-6);
        g.look();
        ASSERT_TRUE(g.settled());
        ASSERT_FALSE(g.outcome) << "answered under the held slider: " << textOf(*g.outcome);
        EXPECT_EQ(g.f.editor->project(), g.dragged(-6)) << "nothing changes under the slider";
        EXPECT_TRUE(g.f.editor->liveSnapshot()) << "the gesture goes on";
        EXPECT_EQ(g.steps(), steps);
        c.untouched(g);

        g.f.editor->endLiveEdit();
        const Project released = g.f.editor->project();
        g.look();
        ASSERT_TRUE(spinUntil([&] { return g.outcome.has_value(); })) << "never answered";
        EXPECT_TRUE(g.looks.empty()) << "nothing is left waiting";
        c.landed(g);
        ASSERT_EQ(static_cast<int>(g.steps()), static_cast<int>(steps) + 1 + c.steps);
        for (int i = 0; i < c.steps; ++i) g.f.editor->undo();
        if (c.steps >= 0) {
            EXPECT_EQ(g.f.editor->project(), released) << "the tool's steps come after the drag's";
            g.f.editor->undo();
            EXPECT_EQ(g.f.editor->project(), g.before) << "the drag is one step";
        }
    };
    for (const ChangingCall& c : changingCalls()) {
        SCOPED_TRACE(c.tool + " " + c.arguments.dump());
        run(c);
    }
}

// The same calls, cancelled while they wait (their connection closed, or their client cancelled them):
// each ends at once with nothing applied and nothing left waiting, and the release finds nothing of it.
TEST(MCPStage, EveryToolThatChangesTheEditorIsDroppedWhenCancelledWhileItWaits) {
    const auto run = [](const ChangingCall& c, MCPCallCancel::Why why) {
        HeldGesture g;
        std::size_t steps = 0;
        ASSERT_TRUE(callWhileHeld(g, c, steps));
        ASSERT_TRUE(g.cancel->cancel(why));
        ASSERT_TRUE(spinUntil([&] { return g.outcome.has_value(); })) << "the cancel wakes the call";
        ASSERT_FALSE(g.outcome->ok());
        EXPECT_EQ(g.outcome->error().kind, ErrorKind::cancelled);
        EXPECT_EQ(g.outcome->error().message, "This call was cancelled before its edit began; nothing was changed.");
        EXPECT_TRUE(g.cancel->dropped());
        EXPECT_EQ(g.f.server->callsWaiting(), 0);

        g.f.editor->endLiveEdit();
        for (auto& look : std::exchange(g.looks, {})) look();  // the pause it left does nothing
        QCoreApplication::processEvents();
        EXPECT_TRUE(g.looks.empty());
        EXPECT_EQ(g.f.editor->project(), g.dragged(-3)) << "nothing of the call";
        EXPECT_EQ(g.steps(), steps + 1) << "the drag alone";
        c.untouched(g);
    };
    for (const ChangingCall& c : changingCalls())
        for (const auto why : {MCPCallCancel::Why::closed, MCPCallCancel::Why::asked}) {
            SCOPED_TRACE(c.tool + " " + c.arguments.dump() + (why == MCPCallCancel::Why::closed ? " closed" : " asked"));
            run(c, why);
        }
}

// Tools that only read, and playback, which changes no project and ends no gesture, answer at once while
// the slider is held, and the gesture goes on.
TEST(MCPStage, ReadsAnswerAtOnceUnderAHeldSlider) {
    const std::vector<std::pair<std::string, nlohmann::json>> calls = {
        {"get_project", nlohmann::json::object()}, {"list_media", nlohmann::json::object()},
        {"list_looks", nlohmann::json::object()}, {"export_status", nlohmann::json::object()},
        {"search_media", {{"shows", "beach"}}}, {"playback", {{"action", "pause"}}},
    };
    for (const auto& [tool, arguments] : calls) {
        SCOPED_TRACE(tool);
        HeldGesture g;
        g.drag(-3);
        g.call(tool, arguments);
        ASSERT_TRUE(g.settled());
        ASSERT_TRUE(g.outcome) << "waited for the release";
        EXPECT_TRUE(g.outcome->ok()) << textOf(*g.outcome);
        EXPECT_TRUE(g.looks.empty());
        EXPECT_EQ(g.f.editor->project(), g.dragged(-3));
        EXPECT_TRUE(g.f.editor->liveSnapshot()) << "the gesture goes on";
        EXPECT_EQ(g.steps(), 0u);
    }
}

}  // namespace
}  // namespace lumivane
