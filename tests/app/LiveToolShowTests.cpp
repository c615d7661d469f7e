// Outside agents' tool calls on the live editor: each plays as a show of the agent's own cursor on the
// program's main window, answers when it ends, and leaves the cursor parked for the agent's next call.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

#include "agents/MCPServer.h"
#include "agents/tools/MCPTools.h"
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

        MCPTools::registerAll(tools);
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

    // Calls "add_clip" for the library's second item as Claude; the answer lands in `answer`.
    void addClip(std::optional<nlohmann::json>& answer) {
        const nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", nextID++}, {"method", "tools/call"},
                                        {"params", {{"name", "add_clip"}, {"arguments", {{"asset_id", editor->project().assets[1].id.string()}}}}}};
        server->handleRPC(message, MCPClient{"S1", "Claude", Date::now()}, std::nullopt).then([&answer](nlohmann::json a) {
            answer = std::move(a);
        });
        QApplication::processEvents();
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

}  // namespace
}  // namespace lumivane::testsupport
