// Outside agents' tool calls on the live editor: each plays as a show of the agent's own cursor on the
// program's main window, answers when it ends, and leaves the cursor parked for the agent's next call.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <future>
#include <map>

#include "agents/MCPServer.h"
#include "agents/ServerTestSupport.h"
#include "agents/tools/MCPTools.h"
#include "analysis/FakeRecognizer.h"
#include "analysis/Transcripts.h"
#include "app/LiveShowPerformer.h"
#include "app/LumivaneApp.h"
#include "app/MagicButton.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "assistant/MagicState.h"
#include "assistant/show/AgentPresence.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "inspector/InspectorTestSupport.h"
#include "inspector/PlaybackSection.h"
#include "inspector/ThinSlider.h"
#include "model/ProjectQueries.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "ShowWindowSupport.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane::testsupport {
namespace {

// The program's main window over six library items and one clip, and a tool server of the test's own
// on that editor (called in process) whose busy wait looks four times (limit 200 ms in 50 ms steps)
// on a timer the test steps by hand. Shows and parked cursors run on a hand-moved clock.
struct LiveCalls : ShowWindow {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    MCPToolRegistry tools;
    MCPToolSeams seams;  // the program's, read at each call: a test may change them
    ManualClock clock{100};
    std::deque<std::function<void()>> later;  // the server's waits, in order
    std::unique_ptr<MCPServer> server;
    EditorModel* editor = nullptr;
    int nextID = 1;
    int popoverOpenings = 0;  // the Magic button's presses that reached the popover

    void SetUp() override {
        MagicState::shared().setBusy(false);
        AgentPresence::shared().setClock(clock.clock());
        AgentPresence::shared().tick();  // what an earlier test's window left goes with it
        adjustHooks = [this](AppHooks& hooks) { hooks.openMagicPopover = [this](QWidget*) { ++popoverOpenings; }; };
        ASSERT_NO_FATAL_FAILURE(open());
        editor = app->editor();

        seams = MCPToolSeams::shared();
        MCPTools::registerAll(tools, &seams);
        MCPServer::Options options;
        options.preferences = &preferences;
        options.tools = &tools;
        options.arguments = std::vector<std::string>{"lumivane"};
        options.writesPortFile = false;
        options.busyStep = std::chrono::milliseconds(50);
        options.busyLimit = std::chrono::milliseconds(200);
        options.later = [this](std::chrono::milliseconds, std::function<void()> then) { later.push_back(std::move(then)); };
        server = std::make_unique<MCPServer>(std::move(options));
        server->setModel(editor);
        server->setPerformer(liveShowPerformer(clock.clock()), liveShowStageTaken);
    }
    void TearDown() override {
        // A show cut short answers its call, which must find its server.
        if (MagicShow* show = MagicShow::current()) show->revert();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        MagicState::shared().setBusy(false);
        AgentPresence::shared().setClock({});
        server.reset();
        ShowWindow::TearDown();
    }

    // Calls the tool as Claude; the answer lands in `answer`.
    void send(const std::string& tool, const nlohmann::json& arguments, std::optional<nlohmann::json>& answer) {
        const nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", nextID++}, {"method", "tools/call"},
                                        {"params", {{"name", tool}, {"arguments", arguments}}}};
        server->handleRPC(message, MCPClient{"S1", "Claude", Date::now()}, std::nullopt).then([&answer](nlohmann::json a) {
            answer = std::move(a);
        });
        QApplication::processEvents();
    }
    // Calls "add_clip" for the library's second item as Claude; the answer lands in `answer`.
    void addClip(std::optional<nlohmann::json>& answer) {
        send("add_clip", {{"asset_id", editor->project().assets[1].id.string()}}, answer);
    }
    // Calls the tool and plays its show to the end; its answer (none when it never came).
    std::optional<nlohmann::json> callThrough(const std::string& tool, const nlohmann::json& arguments) {
        std::optional<nlohmann::json> answer;
        send(tool, arguments, answer);
        spinUntil([&] {
            if (MagicShow* show = MagicShow::current(); show && !show->done()) finishShow();
            else if (!later.empty()) std::exchange(later, {}).front()();
            return answer.has_value();
        });
        return answer;
    }
    // Runs the current show to its end on the clock; answers where its cursor let go.
    QPointF finishShow() {
        MagicShow* show = MagicShow::current();
        EXPECT_TRUE(show && show->performer());
        if (!show) return {};
        clock.advance(show->showEnd / 4 + 0.01);
        show->step();
        EXPECT_TRUE(show->done());
        const MagicShow::Agent& agent = show->agents.front();
        return show->showSlots[static_cast<std::size_t>(agent.slotIndices.back())].release.value_or(QPointF());
    }
    // Opens the fixture's project with a 4 s sound clip on A1 added, of a file that isn't there; gives the clip.
    Clip loadWithVoice() {
        Project project = editor->project();
        MediaAsset voice = assetAt("/nowhere/Voice.wav");
        voice.kind = MediaKind::audio;
        project.assets.push_back(voice);
        const Clip sound = clipOn(project.audioTracks[0].id, ClipKind::audio, 0, 4, voice.id);
        project.clips.push_back(sound);
        editor->load(project, std::nullopt, false);
        return sound;
    }
    static bool isError(const nlohmann::json& answer) { return answer["result"]["isError"].get<bool>(); }
    static std::string text(const nlohmann::json& answer) { return answer["result"]["content"][0]["text"].get<std::string>(); }
};

TEST_F(LiveCalls, AnAddedClipAnswersAfterItsShowAsOneStepAndItsCursorParksWhereItLetGo) {
    const Project before = editor->project();
    const std::size_t steps = editor->history().undoStack().size();
    std::optional<nlohmann::json> answer;
    addClip(answer);
    MagicShow* show = MagicShow::current();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->performer()->name, QStringLiteral("Claude"));
    EXPECT_EQ(show->agents.size(), 1u);
    EXPECT_FALSE(answer) << "it answers only after its show";
    const QPointF parkedAt = finishShow();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(isError(*answer)) << answer->dump();
    EXPECT_EQ(editor->project().clips.size(), before.clips.size() + 1);
    EXPECT_EQ(editor->history().undoStack().size(), steps + 1);
    EXPECT_FALSE(editor->rebuildSuspended);

    // Parked where the show's cursor let go, with its name tag.
    AgentPresence& presence = AgentPresence::shared();
    const AgentPresence::Parked* parked = presence.find(QStringLiteral("Claude"));
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->at, parkedAt);
    EXPECT_EQ(presence.overlay()->parentWidget(), window);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        presence.overlay()->repaint();
        const QImage picture = window->grab().toImage();
        EXPECT_FALSE(saveScreen(picture, theme == AppTheme::dark ? "presence-parked-dark" : "presence-parked-light").empty());
        presence.overlay()->hide();
        const QImage without = window->grab().toImage();
        presence.overlay()->show();
        const QPoint inArrow = (parked->position + QPointF(4, 10)).toPoint();
        EXPECT_NE(picture.pixel(inArrow), without.pixel(inArrow));
    }

    // The next call 5 s later starts there, and the parked cursor goes at once.
    clock.advance(5);
    presence.tick();
    std::optional<nlohmann::json> second;
    addClip(second);
    MagicShow* next = MagicShow::current();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->spawn, parkedAt);
    EXPECT_FALSE(presence.find(QStringLiteral("Claude")));
    const QPointF secondAt = finishShow();
    ASSERT_TRUE(spinUntil([&] { return second.has_value(); }));

    // Parked again: fully there 12 s later, half at 12.25 s, gone with its timer after 12.5 s.
    const double since = presence.find(QStringLiteral("Claude"))->since;
    EXPECT_EQ(presence.find(QStringLiteral("Claude"))->at, secondAt);
    EXPECT_TRUE(presence.ticking());
    clock.set(since + 12);
    presence.tick();
    EXPECT_DOUBLE_EQ(presence.find(QStringLiteral("Claude"))->opacity, 1);
    clock.set(since + 12.25);
    presence.tick();
    EXPECT_NEAR(presence.find(QStringLiteral("Claude"))->opacity, 0.5, 1e-9);
    clock.set(since + 12.51);
    presence.tick();
    EXPECT_FALSE(presence.find(QStringLiteral("Claude")));
    EXPECT_FALSE(presence.ticking());

    // The two calls are two undo steps.
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor->project(), before);
}

TEST_F(LiveCalls, WithTheWindowHiddenTheEditLandsAtOnce) {
    window->hide();
    const std::size_t clips = editor->project().clips.size();
    std::optional<nlohmann::json> answer;
    addClip(answer);
    EXPECT_FALSE(MagicShow::current());
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(isError(*answer)) << answer->dump();
    EXPECT_EQ(editor->project().clips.size(), clips + 1);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    EXPECT_FALSE(AgentPresence::shared().find(QStringLiteral("Claude")));
}

TEST_F(LiveCalls, ACallWaitsForTheStageAndPastTheLimitIsRefusedWithNothingApplied) {
    // Another show holds the stage: the call waits, and plays once that show has gone.
    MagicPlan plan{editor->project(), {}};
    plan.tasks.push_back({MagicEdit::gain(editor->project().clips[0].id, 0, -4), {}, 0});
    TimelineCanvas* canvas = MagicShow::canvasFor(*editor);
    ASSERT_TRUE(canvas);
    auto* other = new MagicShow(*editor, plan, window, canvas, std::nullopt, std::nullopt, clock.clock());
    MagicShow::setCurrent(other);
    other->start();
    std::optional<nlohmann::json> answer;
    addClip(answer);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(MagicShow::current(), other);
    other->revert();
    std::exchange(later, {}).front()();
    ASSERT_TRUE(spinUntil([] { return MagicShow::current() != nullptr; }));
    EXPECT_TRUE(MagicShow::current()->performer());
    finishShow();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(isError(*answer));

    // The assistant stays busy past the limit: four looks, then the busy sentence and no change.
    const Project before = editor->project();
    MagicState::shared().setBusy(true);
    std::optional<nlohmann::json> refused;
    addClip(refused);
    int looks = 0;
    while (!refused && !later.empty() && looks < 10) {
        std::exchange(later, {}).front()();
        ++looks;
        QApplication::processEvents();
    }
    ASSERT_TRUE(spinUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(looks, 4);
    EXPECT_TRUE(isError(*refused));
    EXPECT_EQ(text(*refused), "Lumivane is busy with another edit; try again in a moment.");
    EXPECT_EQ(editor->project(), before);
    EXPECT_FALSE(MagicShow::current());
}

TEST_F(LiveCalls, AShowThatGoesWithoutEndingAnswersNotReadyWithNothingApplied) {
    const Project before = editor->project();
    std::optional<nlohmann::json> answer;
    addClip(answer);
    ASSERT_TRUE(MagicShow::current());
    MagicShow::current()->revert();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(isError(*answer));
    EXPECT_EQ(text(*answer), "Lumivane isn't ready yet.");
    EXPECT_EQ(editor->project(), before);
}

TEST_F(LiveCalls, AKeyDuringTheShowJumpsToTheEndOfItsWork) {
    std::optional<nlohmann::json> answer;
    addClip(answer);
    MagicShow* show = MagicShow::current();
    ASSERT_TRUE(show);
    clock.advance(0.01);
    ASSERT_LT(show->showTime(), show->workEnd);
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_NEAR(show->showTime(), show->workEnd, 1e-9);
    EXPECT_NEAR(show->showEnd, show->workEnd + 0.52, 1e-9);
    EXPECT_FALSE(answer);
    finishShow();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(isError(*answer));
}

TEST_F(LiveCalls, AClickOnTheMagicButtonOpensThePopoverOnceTheShowHasGone) {
    QWidget* capsule = app->toolbar()->magicButton()->capsule();
    const auto click = [&] { QTest::mouseClick(capsule, Qt::LeftButton, {}, capsule->rect().center()); };
    click();
    ASSERT_EQ(popoverOpenings, 1);

    // While the agent's show plays the button rests; the moment the show has ended and gone (before
    // anything else comes along to refresh the button), a click through the window opens again.
    std::optional<nlohmann::json> answer;
    addClip(answer);
    ASSERT_TRUE(MagicShow::current());
    EXPECT_FALSE(capsule->isEnabled());
    finishShow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(MagicShow::current());
    EXPECT_TRUE(capsule->isEnabled());
    click();
    EXPECT_EQ(popoverOpenings, 2);
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));

    // The same after a show cut short.
    std::optional<nlohmann::json> cut;
    addClip(cut);
    ASSERT_TRUE(MagicShow::current());
    MagicShow::current()->revert();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(capsule->isEnabled());
    click();
    EXPECT_EQ(popoverOpenings, 3);
    ASSERT_TRUE(spinUntil([&] { return cut.has_value(); }));
}

// A person drags a sound clip's Volume in the inspector when an agent's move of that clip comes in, and
// goes on dragging while the call's frames run. The move waits for the release: the drag ends where the
// same drag alone ends, under the same selection and the same slider, and the move then plays on top of
// it. Undo takes back the move, then the whole drag, one step each.
TEST_F(LiveCalls, AMoveThatComesDuringAVolumeDragPlaysAfterTheReleaseAndTheDragStaysWhole) {
    const Clip sound = loadWithVoice();
    Project project = editor->project();
    editor->select({sound.id});
    settle();
    const auto volume = [&]() -> ThinSlider* {
        for (PlaybackSection* rows : window->findChildren<PlaybackSection*>())
            if (rows->isVisible() && rows->volumeRow()->isVisible()) return rows->volumeRow()->slider();
        return nullptr;
    };
    ThinSlider* slider = volume();
    ASSERT_TRUE(slider);
    ASSERT_GT(slider->width(), 40);
    const auto at = [&](double fraction) { return QPointF(slider->width() * fraction, 10); };
    const double path[] = {0.8, 0.6, 0.45, 0.3, 0.15};
    const auto gain = [&] { return lumivane::clip(editor->project(), sound.id)->gainDB; };
    const auto start = [&] { return lumivane::clip(editor->project(), sound.id)->start; };

    // The same drag alone, taken back.
    press(*slider, at(path[0]));
    for (const double x : path) moveTo(*slider, at(x));
    release(*slider, at(path[4]));
    const double alone = gain();
    ASSERT_LT(alone, 0);
    ASSERT_TRUE(editor->undo());
    ASSERT_EQ(editor->project(), project);
    ASSERT_EQ(editor->history().undoStack().size(), 0u);

    // The frames of whatever the call plays, or its next look at the stage.
    const auto frame = [&] {
        if (MagicShow* show = MagicShow::current(); show && !show->done()) {
            clock.advance(0.05);
            show->step();
        } else if (!later.empty()) {
            auto look = std::move(later.front());
            later.pop_front();
            look();
        }
        QApplication::processEvents();
    };

    press(*slider, at(path[0]));
    moveTo(*slider, at(path[1]));
    const double reached = gain();
    ASSERT_GT(reached, alone);
    const nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", nextID++}, {"method", "tools/call"},
                                    {"params", {{"name", "move_clip"}, {"arguments", {{"clip_id", sound.id.string()}, {"start", 20}}}}}};
    std::optional<nlohmann::json> answer;
    server->handleRPC(message, MCPClient{"S1", "Claude", Date::now()}, std::nullopt).then([&answer](nlohmann::json a) {
        answer = std::move(a);
    });
    QApplication::processEvents();
    for (int k = 2; k < 5; ++k) {
        frame();
        moveTo(*slider, at(path[k]));
    }
    release(*slider, at(path[4]));
    EXPECT_EQ(gain(), alone) << "the drag reaches where it alone reaches";
    EXPECT_EQ(editor->selection(), UuidSet{sound.id}) << "the selection stays under the drag";
    EXPECT_EQ(volume(), slider) << "and the slider under the pointer";
    EXPECT_FALSE(answer) << "the move has not played yet";

    ASSERT_TRUE(spinUntil([&] {
        if (MagicShow* show = MagicShow::current(); show && !show->done()) finishShow();
        else frame();
        return answer.has_value();
    }));
    ASSERT_FALSE(isError(*answer)) << answer->dump();
    EXPECT_EQ(start(), 20);
    EXPECT_EQ(gain(), alone);
    EXPECT_FALSE(editor->liveSnapshot());

    ASSERT_EQ(editor->history().undoStack().size(), 2u);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(start(), 0) << "the move goes first";
    EXPECT_EQ(gain(), alone);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(editor->project(), project) << "then the whole drag";
}

// An agent's calls that change the height above the rows: the caption lane that set_captions brings, the
// undo and redo of it, its removal, the lane of a show cut short (it comes while the show plays and goes
// with it), and a video track that add_track adds. Each leaves the rows where
// they were on screen, within the timeline's scroll limits, as a person's own edit does; and the next
// change (the commit of the next click, say) leaves them there too.
TEST_F(LiveCalls, TheRowsStayInPlaceWhenAnAgentsCallChangesTheHeightAboveThem) {
    const Clip sound = loadWithVoice();
    settle();
    // Speech recognition is there (the voice's file isn't, so there is nothing to wait for).
    auto recognizer = std::make_shared<FakeRecognizer>();
    TempFolder transcriptCache;
    Transcripts::Setup heard;
    heard.recognizer = recognizer;
    heard.cacheFolder = [&] { return transcriptCache.path(); };
    heard.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
    Transcripts transcripts(heard);
    seams.transcripts = &transcripts;

    const double row = editor->view().rowHeight() + 1;
    const struct {
        const char* name;
        const char* tool;
        nlohmann::json arguments;
        bool lane;      // a caption lane after the call
        double above;   // how much the height above the divider grows
        bool cutShort;  // the show is cut short once its work is done (the edit goes again)
    } cases[] = {
        {"captions added", "set_captions", {{"clip_ids", {sound.id.string()}}}, true, 31, false},
        {"undone", "history", {{"action", "undo"}}, false, -31, false},
        {"redone", "history", {{"action", "redo"}}, true, 31, false},
        {"captions removed", "set_captions", {{"remove", true}}, false, -31, false},
        {"captions cut short", "set_captions", {{"clip_ids", {sound.id.string()}}}, false, 0, true},
        {"a video track added", "add_track", {{"kind", "video"}}, false, row, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double above = editor->timelineContentHeight();
        const double rowsAt = above - editor->view().scrollY();  // the divider's height on screen
        std::optional<nlohmann::json> answer;
        if (c.cutShort) {
            send(c.tool, c.arguments, answer);
            ASSERT_TRUE(spinUntil([] { return MagicShow::current() != nullptr; }));
            MagicShow* show = MagicShow::current();
            show->skip += show->workEnd - show->showTime();
            show->step();
            ASSERT_TRUE(editor->project().captions) << "the lane came while the show played";
            EXPECT_EQ(editor->timelineContentHeight() - editor->view().scrollY(), rowsAt);
            show->revert();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        } else {
            answer = callThrough(c.tool, c.arguments);
            ASSERT_TRUE(answer);
            ASSERT_FALSE(isError(*answer)) << answer->dump();
        }
        EXPECT_EQ(editor->project().captions.has_value(), c.lane);
        ASSERT_EQ(editor->timelineContentHeight(), above + c.above);
        const double scrollY = editor->view().scrollY();
        EXPECT_EQ(editor->timelineContentHeight() - scrollY, rowsAt) << "the rows stay where they were on screen";
        EXPECT_GE(scrollY, editor->minScrollY());
        EXPECT_LE(scrollY, editor->maxScrollY().first);
        saveScreen(window->grab().toImage(), std::string("rows-after-agent-") + c.tool + "-" + std::to_string(&c - cases));
        editor->projectDidChange();  // what the next commit runs
        EXPECT_EQ(editor->view().scrollY(), scrollY) << "and the next change leaves them there";
    }
}

// --- Two writers at once ---------------------------------------------------------------------------

// Two agents, Claude and Codex, each with a session of its own on the fixture's server, reaching it over
// HTTP as two outside apps would: every call is sent from a thread of its own, so the two calls of a round
// are on their way at the same moment. The shows still run on the hand-moved clock, so a round holds the
// first show until the other call has come in and waits for the stage.
struct TwoWriters : LiveCalls {
    std::uint16_t port = 0;
    std::map<std::string, std::string> sessions;  // agent name -> session id
    int rpcID = 1000;
    Project base;  // the fixture's project

    void SetUp() override {
        LiveCalls::SetUp();
        if (HasFatalFailure()) return;
        base = editor->project();
        server->startListener(0);
        port = server->listeningPort().value_or(0);
        ASSERT_NE(port, 0);
        for (const auto& [app, agent] : {std::pair{"claude-code", "Claude"}, std::pair{"codex", "Codex"}}) {
            const RawAnswer hello = sendAndRead(port, post(port, rpc(rpcID++, "initialize", {{"clientInfo", {{"name", app}}}}), {bearer()}));
            ASSERT_EQ(hello.status, 200);
            sessions[agent] = hello.header("mcp-session-id");
            ASSERT_EQ(server->clients().at(sessions[agent]).name, agent);
        }
    }

    // One tool call of the agent, on its way from a thread of its own.
    std::future<RawAnswer> send(const std::string& agent, const std::string& tool, const nlohmann::json& arguments) {
        const std::string request =
            post(port, toolCall(rpcID++, tool, arguments), {bearer(), "Mcp-Session-Id: " + sessions.at(agent)});
        return std::async(std::launch::async, [port = port, request] { return rawRequest(port, request); });
    }
    static bool answered(std::future<RawAnswer>& call) {
        return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Until one call plays its show and the other waits for the stage; gives the agent whose show plays.
    std::string bothIn() {
        EXPECT_TRUE(spinUntil([&] { return MagicShow::current() && later.size() == 1; }));
        MagicShow* show = MagicShow::current();
        return show && show->performer() ? show->performer()->name.toStdString() : std::string();
    }
    // Serves until every call has its answer: a show that plays runs to its end, a call that waits for the
    // stage looks again.
    void serve(std::initializer_list<std::future<RawAnswer>*> calls) {
        const auto all = [&] { return std::all_of(calls.begin(), calls.end(), [](auto* c) { return answered(*c); }); };
        EXPECT_TRUE(spinUntil([&] {
            if (MagicShow* show = MagicShow::current(); show && !show->done()) {
                finishShow();
            } else if (!later.empty()) {
                auto look = std::move(later.front());
                later.pop_front();
                look();
            }
            return all();
        }));
    }
    // A round's project: the fixture's, its clip moved to `start` with `length`, and one step in the
    // history (a marker) that an undo could take back.
    Uuid startRound(double start, double length) {
        Project project = base;
        Clip& clip = project.clips.edit(0);
        clip.start = start;
        clip.duration = length;
        editor->load(project, std::nullopt, false);
        editor->addMarker();
        return clip.id;
    }
    static nlohmann::json result(std::future<RawAnswer>& call) { return call.get().json()["result"]; }
    static std::string textOf(const nlohmann::json& result) { return result["content"][0]["text"].get<std::string>(); }
    static nlohmann::json clipsOf(const nlohmann::json& result) { return nlohmann::json::parse(textOf(result)); }
    const Clip* clipNamed(const Uuid& id) const { return lumivane::clip(editor->project(), id); }
    std::size_t markers() const { return editor->project().markers ? editor->project().markers->size() : 0; }
};

// Both agents move the same clip from 40 s at once, one to 50 s and the other to 60 s. The clip ends where
// the later move put it, and each agent is told where its own move put it.
TEST_F(TwoWriters, TwoMovesOfOneClipEachLandWhereTheyWereAskedAndTellTheTruth) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Uuid id = startRound(40, 4);
        const std::map<std::string, double> target = round % 2 ? std::map<std::string, double>{{"Claude", 60}, {"Codex", 50}}
                                                               : std::map<std::string, double>{{"Claude", 50}, {"Codex", 60}};
        auto claude = send("Claude", "move_clip", {{"clip_id", id.string()}, {"start", target.at("Claude")}});
        auto codex = send("Codex", "move_clip", {{"clip_id", id.string()}, {"start", target.at("Codex")}});
        const std::string first = bothIn();
        ASSERT_TRUE(target.count(first));
        serve({&claude, &codex});
        const std::string second = first == "Claude" ? "Codex" : "Claude";
        std::map<std::string, nlohmann::json> told{{"Claude", result(claude)}, {"Codex", result(codex)}};
        for (const auto& [agent, answer] : told) {
            ASSERT_FALSE(answer["isError"].get<bool>()) << answer.dump();
            const nlohmann::json clips = clipsOf(answer);
            ASSERT_EQ(clips.size(), 1u) << answer.dump();
            EXPECT_EQ(clips[0]["start"].get<double>(), target.at(agent)) << agent << " is told where its move put the clip";
        }
        ASSERT_TRUE(clipNamed(id));
        EXPECT_EQ(clipNamed(id)->start, target.at(second)) << "the later move wins, by its own distance";
        EXPECT_EQ(editor->history().undoStack().size(), 3u) << "the marker and one step per move";
    }
}

// Both agents split the same clip (100 s to 110 s) at once, one at 103 s and the other at 106 s. The cut
// that comes second is read against the clip as the first left it: after 106 the clip still spans 103 and
// both cuts stay; after 103 it no longer reaches 106 and that agent is told so. No answer claims a cut
// that is not on the timeline.
TEST_F(TwoWriters, TwoSplitsOfOneClipBothStayOrTheSecondIsToldTheClipNoLongerSpansIt) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Uuid id = startRound(100, 10);
        const std::map<std::string, double> cut{{"Claude", 103}, {"Codex", 106}};
        auto claude = send("Claude", "split_clip", {{"clip_id", id.string()}, {"at", 103}});
        auto codex = send("Codex", "split_clip", {{"clip_id", id.string()}, {"at", 106}});
        const std::string first = bothIn();
        ASSERT_TRUE(cut.count(first));
        serve({&claude, &codex});
        std::map<std::string, nlohmann::json> told{{"Claude", result(claude)}, {"Codex", result(codex)}};

        // The pieces on the timeline, and the cuts between them.
        std::vector<double> edges;
        for (const Clip& c : editor->project().clips) edges.insert(edges.end(), {c.start, c.end()});
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        if (first == "Codex") {
            EXPECT_EQ(edges, (std::vector<double>{100, 103, 106, 110})) << "both cuts stay";
        } else {
            EXPECT_EQ(edges, (std::vector<double>{100, 103, 110}));
            ASSERT_TRUE(told["Codex"]["isError"].get<bool>()) << told["Codex"].dump();
            EXPECT_EQ(textOf(told["Codex"]), "106s isn't inside the clip (100\u2013103).");
        }
        for (const auto& [agent, answer] : told) {
            if (answer["isError"].get<bool>()) continue;
            const nlohmann::json pieces = clipsOf(answer);
            ASSERT_EQ(pieces["left"].size(), 1u) << answer.dump();
            ASSERT_EQ(pieces["right"].size(), 1u) << agent << " is told of the piece its cut made: " << answer.dump();
            EXPECT_EQ(pieces["left"][0]["end"].get<double>(), cut.at(agent));
            EXPECT_EQ(pieces["right"][0]["start"].get<double>(), cut.at(agent));
            EXPECT_TRUE(lumivane::clip(editor->project(), *Uuid::parse(pieces["right"][0]["id"].get<std::string>())));
        }
    }
}

// One agent deletes a clip while the other changes its sound. A change that comes after the delete is
// refused with the clip's sentence and changes nothing; one that comes before lands and is then deleted.
TEST_F(TwoWriters, AnEditOfAClipTheOtherAgentDeletedIsRefused) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Uuid id = startRound(40, 4);
        const std::size_t steps = editor->history().undoStack().size();
        auto claude = send("Claude", "delete_clips", {{"clip_ids", nlohmann::json::array({id.string()})}});
        auto codex = send("Codex", "set_audio", {{"clip_id", id.string()}, {"gain_db", -6}});
        const std::string first = bothIn();
        serve({&claude, &codex});
        const nlohmann::json deleted = result(claude), changed = result(codex);
        ASSERT_FALSE(deleted["isError"].get<bool>()) << deleted.dump();
        EXPECT_EQ(textOf(deleted), "Deleted 1 clip.");
        EXPECT_FALSE(clipNamed(id));
        if (first == "Claude") {
            ASSERT_TRUE(changed["isError"].get<bool>()) << changed.dump();
            EXPECT_EQ(textOf(changed), "No clip with id " + id.string() + ". get_project has them.");
            EXPECT_EQ(editor->history().undoStack().size(), steps + 1) << "the refusal made no step";
        } else {
            ASSERT_FALSE(changed["isError"].get<bool>()) << changed.dump();
            const nlohmann::json clips = clipsOf(changed);
            ASSERT_EQ(clips.size(), 1u);
            EXPECT_EQ(clips[0]["gain_db"].get<double>(), -6);
            EXPECT_EQ(editor->history().undoStack().size(), steps + 2);
        }
    }
}

// One agent moves a clip from 40 s to 50 s and the other undoes while the move plays, at a different
// moment of its show in every round, from its very start (the cursor still on its way, nothing changed
// yet) to its end. The undo waits for the move to land and then takes it back; the redo brings it back;
// the mover is told where its move put the clip.
TEST_F(TwoWriters, AnUndoWhileTheOtherAgentsMovePlaysTakesBackThatMove) {
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Uuid id = startRound(40, 4);
        auto move = send("Claude", "move_clip", {{"clip_id", id.string()}, {"start", 50}});
        ASSERT_TRUE(spinUntil([] { return MagicShow::current() != nullptr; }));
        MagicShow* show = MagicShow::current();
        // Half the rounds fall before the move begins (its cursor still on its way), half after.
        const double begins = show->showSlots.front().start, half = rounds / 2;
        const double t = round < half ? begins * round / half : begins + (show->showEnd - begins) * (round - half) / half;
        show->skip += t - show->showTime();
        show->step();
        if (round < half) {
            ASSERT_EQ(clipNamed(id)->start, 40) << "nothing has changed yet";
        }
        ASSERT_FALSE(show->done());
        auto undo = send("Codex", "history", {{"action", "undo"}});
        ASSERT_TRUE(spinUntil([&] { return later.size() == 1; })) << "the undo waits for the show";
        EXPECT_FALSE(answered(undo));
        EXPECT_EQ(MagicShow::current(), show);
        serve({&move, &undo});

        const nlohmann::json undone = result(undo), moved = result(move);
        ASSERT_FALSE(undone["isError"].get<bool>()) << undone.dump();
        EXPECT_EQ(textOf(undone), "Done. 1 clips on the timeline.");
        ASSERT_FALSE(moved["isError"].get<bool>()) << moved.dump();
        EXPECT_EQ(clipsOf(moved)[0]["start"].get<double>(), 50);
        ASSERT_TRUE(clipNamed(id));
        EXPECT_EQ(clipNamed(id)->start, 40) << "the move is taken back";
        EXPECT_EQ(markers(), 1u) << "and only the move";

        auto redo = send("Codex", "history", {{"action", "redo"}});
        serve({&redo});
        const nlohmann::json redone = result(redo);
        ASSERT_FALSE(redone["isError"].get<bool>()) << redone.dump();
        EXPECT_EQ(textOf(redone), "Done. 1 clips on the timeline.");
        EXPECT_EQ(clipNamed(id)->start, 50);
        EXPECT_EQ(markers(), 1u);
    }
}

// The other agent's move changes nothing (the clip is already there) and nothing else is in the
// history: an undo while it plays waits for it to land, finds nothing to take back and says so.
TEST_F(TwoWriters, AnUndoWhileAMoveThatChangesNothingPlaysSaysNothingWasUndone) {
    Project project = base;
    project.clips.edit(0).start = 40;
    editor->load(project, std::nullopt, false);
    const Uuid id = project.clips[0].id;
    auto move = send("Claude", "move_clip", {{"clip_id", id.string()}, {"start", 40}});
    ASSERT_TRUE(spinUntil([] { return MagicShow::current() != nullptr; }));
    auto undo = send("Codex", "history", {{"action", "undo"}});
    ASSERT_TRUE(spinUntil([&] { return later.size() == 1; })) << "the undo waits for the show";
    serve({&move, &undo});
    const nlohmann::json undone = result(undo);
    EXPECT_TRUE(undone["isError"].get<bool>()) << undone.dump();
    EXPECT_EQ(textOf(undone), "Nothing to undo.");
    EXPECT_FALSE(result(move)["isError"].get<bool>());
    EXPECT_EQ(editor->project(), project);
    EXPECT_FALSE(editor->canUndo());
}

}  // namespace
}  // namespace lumivane::testsupport
