// The assistant's checks of scripted runs ("--magic", "--magic-ask" with "--magic-tab" and
// "--magic-reopen", "--magic-note", "--magic-local", "--magic-ai"): what they hand to the on-device
// requests and the outside agents, the popover and note they show, and an on-device run stopped by
// "--magic-stop".
#include <QSignalSpy>

#include "app/MagicPopoverWindow.h"
#include "app/launch/AssistantChecks.h"
#include "assistant/local/LocalRequest.h"
#include "assistant/show/ThinkingFixture.h"
#include "editor/launch/LaunchTestSupport.h"
#include "MagicPopoverSupport.h"
#include "support/Clips.h"

namespace lumivane::testsupport {
namespace {

class AssistantChecksTest : public LaunchTest {
protected:
    struct Handed {
        std::string request;
        std::optional<MagicAgentKind> kind;  // none: on this computer
        bool playing = false;
    };

    // Runs the chain with the switches after "--open" and a project, the session `session`, and the runs
    // recorded in `handed`.
    std::unique_ptr<EditorModel> run(std::vector<std::string> switches, MagicAgent& session) {
        std::vector<std::string> arguments = {"lumivane", "--open", projectFile().string()};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        AssistantChecks checks;
        checks.session = &session;
        checks.localRequest = [this](const QString& request, EditorModel& editor) {
            handed.push_back({request.toStdString(), std::nullopt, editor.isPlaying()});
        };
        checks.startAgent = [this](const QString& request, MagicAgentKind kind, EditorModel& editor) {
            handed.push_back({request.toStdString(), kind, editor.isPlaying()});
        };
        plugInAssistantChecks(*hooks, checks);
        auto editor = launch(std::move(arguments));
        EXPECT_TRUE(untilLaunched(*editor));
        return editor;
    }

    std::vector<Handed> handed;
};

TEST_F(AssistantChecksTest, RunsAreHandedOnAfterTheirWaits) {
    using Kind = MagicAgentKind;
    struct Case {
        std::vector<std::string> switches;
        std::vector<Handed> handed;
        std::vector<double> waits;
    };
    const std::vector<Case> cases = {
        {{"--magic"}, {{"", std::nullopt}}, {2}},
        {{"--magic-local", " tighter, please "}, {{" tighter, please ", std::nullopt}}, {2}},
        {{"--magic-local", "x", "--magic"}, {{"", std::nullopt}, {"x", std::nullopt}}, {2, 2}},
        {{"--magic-ai", "chatgpt", "make it shorter"}, {{"make it shorter", Kind::chatgpt}}, {2}},
        {{"--magic-ai", "claude"}, {{"", Kind::claude}}, {2}},
        {{"--magic-ai", "claude", "--magic-tab"}, {{"", Kind::claude}}, {2}},
        // Case-sensitive, and skipped without a wait.
        {{"--magic-ai", "Claude", "shorter"}, {}, {}},
        {{"--magic-ai"}, {}, {}},
        {{"--magic-local"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.switches));
        handed.clear();
        waits.clear();
        SessionFixture s;
        auto editor = run(c.switches, *s.session);
        ASSERT_EQ(handed.size(), c.handed.size());
        for (std::size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(handed[i].request, c.handed[i].request);
            EXPECT_EQ(handed[i].kind, c.handed[i].kind);
        }
        EXPECT_EQ(waits, c.waits);
        EXPECT_TRUE(lines.empty());
        // The runs go on editing after the chain: the "--open" file is never autosaved over.
        EXPECT_TRUE(editor->scriptedRun());
    }
}

TEST_F(AssistantChecksTest, AnAgentRequestIsNeverTheNextSwitchAndPlayStillPlays) {
    SessionFixture s;
    auto editor = run({"--magic-ai", "claude", "--play"}, *s.session);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].request, "");
    EXPECT_EQ(handed[0].kind, MagicAgentKind::claude);
    EXPECT_TRUE(handed[0].playing) << "\"--play\" counted as the play switch";
}

TEST_F(AssistantChecksTest, TheNoteIsFixed) {
    SessionFixture s;
    auto editor = run({"--magic-note"}, *s.session);
    ASSERT_TRUE(s.session->note());
    const MagicAgentNote& note = *s.session->note();
    EXPECT_EQ(note.agent, MagicAgentKind::chatgpt);
    EXPECT_EQ(note.text.toStdString(),
              "I cut it from 12 seconds to 8, took out the repeated shots, and timed the cuts to the music. Your "
              "library has no sound effects, so I couldn't add any.");
    EXPECT_TRUE(note.changed);
    EXPECT_EQ(note.detail.toStdString(), "GPT-6.2-Sol \xC2\xB7 Low \xC2\xB7 56s");
    EXPECT_EQ(waits, std::vector<double>{1.5});
    EXPECT_NE(assistantCheckNote().id, note.id) << "every note has an id of its own";
}

// The popover check on a session with its window: the tab stored, the popover opened, closed and opened
// again around the report of the prompt it kept.
TEST_F(AssistantChecksTest, ThePopoverOpensOnTheTabAndReportsTheKeptPrompt) {
    struct Case {
        std::vector<std::string> switches;
        std::string typed;
        std::optional<std::string> storedTab;
        MagicAgentTab tab;
        std::vector<std::string> lines;
        std::vector<bool> asking;
        std::vector<double> waits;
    };
    const std::vector<Case> cases = {
        {{"--magic-ask", "--magic-tab", "local"}, "", "local", MagicAgentTab::local, {}, {true}, {1.5}},
        {{"--magic-ask", "--magic-reopen"}, "", std::nullopt, MagicAgentTab::claude,
         {"MAGIC REOPEN kept \"\"\n"}, {true, false, true}, {1.5, 2.5, 1}},
        {{"--magic-ask", "--magic-tab", "chatgpt", "--magic-reopen"}, "cut the \"slow\" bits", "chatgpt",
         MagicAgentTab::chatgpt, {"MAGIC REOPEN kept \"cut the \"slow\" bits\"\n"}, {true, false, true}, {1.5, 2.5, 1}},
        // Another tab name is ignored; without "--magic-ask" the modifiers do nothing.
        {{"--magic-ask", "--magic-tab", "Local"}, "", std::nullopt, MagicAgentTab::claude, {}, {true}, {1.5}},
        {{"--magic-tab", "local", "--magic-reopen"}, "", std::nullopt, MagicAgentTab::claude, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.switches));
        lines.clear();
        waits.clear();
        PopoverFixture f(videoProject());
        PopoverOnToolbar on(f);
        MagicPopoverWindow& window = *on.window;
        f.session->setPrompt(QString::fromStdString(c.typed));
        std::vector<bool> asking;
        QObject::connect(f.session.get(), &MagicAgent::askingChanged, &window,
                         [&] { asking.push_back(f.session->asking()); });

        auto editor = run(c.switches, *f.session);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(asking, c.asking);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(f.session->tab(), c.tab);
        EXPECT_EQ(f.preferences.stringValue("magicTab"), c.storedTab);
        EXPECT_EQ(window.isVisible(), !c.asking.empty()) << "the popover stays open after the check";
        if (!c.asking.empty()) {
            EXPECT_NE(window.popover(), nullptr);
        }
    }
}

// "--magic" on a library, with "--magic-stop": the on-device run it starts is stopped while it works
// it out, and the stop's report follows a second later. The run's waits are fired by hand.
struct AssistantStopTest : ThinkingFixture {};

TEST_F(AssistantStopTest, AnEmptyRequestStartsTheRunThatTheStopCheckEnds) {
    asset("Beach.mov", MediaKind::video, 2);
    asset("Dunes.mov", MediaKind::video, 2);
    asset("Song.m4a", MediaKind::audio, 10);
    addClip(project, project.videoTracks[0].id, ClipKind::text, 0, 3);  // a title: no footage

    LocalRunSetup setup;
    setup.show = MagicShowSeam{};
    setup.show->startMagicRun = [](EditorModel& model, const LocalRecipe& recipe,
                                   std::function<void(const QString&, bool)> completion) {
        MagicShow::startMagicRun(model, recipe, std::move(completion));
    };
    LocalRequests local(setup);
    auto hooks = std::make_shared<LaunchHooks>();
    hooks->timeScale = 0.05;
    hooks->report = [](const std::string&) {};
    AssistantChecks checks;
    checks.localRequest = [&local](const QString& request, EditorModel& model) { local.start(request, model); };
    plugInAssistantChecks(*hooks, checks);
    EditorSetup editorSetup;
    editorSetup.launch = hooks;
    // The "--open" file can't be opened: the chain runs on the library already open.
    open({"lumivane", "--open", (home / "absent.lumi").string(), "--magic", "--magic-stop", "0.2"}, true,
         std::move(editorSetup));
    for (const MediaAsset& a : project.assets) opened(a);

    ASSERT_TRUE(runUntil([&] { return !waits.empty(); }));
    EXPECT_TRUE(MagicState::shared().busy());
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_DOUBLE_EQ(waits[0].seconds, 0.2);  // the stop, before the run's first pause
    CapturedErrors errors;
    Wait stop = std::move(waits[0]);
    waits.erase(waits.begin());
    stop.work();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_DOUBLE_EQ(waits[1].seconds, 1.0);
    waits[1].work();
    EXPECT_EQ(errors.text(), "MAGIC STOP TEST while working it out: clips 1 before, 1 after, show gone, busy false\n");
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(editor->project().clips.size(), 1u);
}

}  // namespace
}  // namespace lumivane::testsupport
