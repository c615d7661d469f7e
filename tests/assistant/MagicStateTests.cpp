/*
 * Checks the status fields the assistant publishes and the delayed clearing of its activity
 * phrase. Noting an activity returns a number, and a later clear carries that number so it can
 * tell whether a newer phrase has taken over. Timers run only while the event loop spins, which is
 * why the tests wait through spinUntil.
 */
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "assistant/MagicState.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

TEST(MagicStateTest, StartsIdleAndPublishesEveryAssignment) {
    MagicState state;
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(state.status(), std::nullopt);
    EXPECT_EQ(state.stage(), std::nullopt);
    EXPECT_EQ(state.activity(), std::nullopt);
    EXPECT_EQ(state.activityID(), 0);

    QSignalSpy stage(&state, &MagicState::stageChanged);
    QSignalSpy busy(&state, &MagicState::busyChanged);
    state.setStage(QStringLiteral("Editing"));
    // Setting the same text again still signals, which is why two changes are counted below.
    state.setStage(QStringLiteral("Editing"));
    state.setBusy(true);
    state.setStatus(QStringLiteral("Analyzing 1 of 3"));
    EXPECT_EQ(stage.count(), 2);
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(state.stage(), "Editing");
    EXPECT_EQ(state.status(), "Analyzing 1 of 3");
    EXPECT_EQ(&MagicState::shared(), &MagicState::shared());
}

TEST(MagicStateTest, OnlyTheLatestToolCallClearsItsPhrase) {
    MagicState state;
    const int first = state.noteActivity(QStringLiteral("reading the timeline"));
    MagicState::clearActivityLater(&state, first, 10ms);
    const int second = state.noteActivity(QStringLiteral("adding a clip"));
    EXPECT_EQ(second, first + 1);

    // The first call's clear comes and goes (timers fire in deadline order): a newer call owns the phrase.
    bool firstClearDue = false;
    // Due 20 ms after the first clear, so once this flag is set that clear has already had its
    // turn.
    QTimer::singleShot(30ms, [&] { firstClearDue = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return firstClearDue; }, 60000));
    EXPECT_EQ(state.activity(), "adding a clip");

    // The spy has to exist before the clear is scheduled, or its signal could be missed.
    QSignalSpy activity(&state, &MagicState::activityChanged);
    MagicState::clearActivityLater(&state, second, 10ms);
    ASSERT_TRUE(testsupport::spinUntil([&] { return activity.count() > 0; }, 60000));
    EXPECT_EQ(state.activity(), std::nullopt);
    // Clearing removes the phrase but keeps the number, so an old number never becomes current
    // again.
    EXPECT_EQ(state.activityID(), second);
    EXPECT_EQ(MagicState::activityClearDelay, 1500ms);
}

TEST(MagicStateTest, AClearForAStateThatIsGoneDoesNothing) {
    auto state = std::make_unique<MagicState>();
    const int id = state->noteActivity(QStringLiteral("looking"));
    MagicState::clearActivityLater(state.get(), id, 10ms);
    // The state is destroyed while its clear is still pending. The wait of 60 ms lets the 10 ms
    // timer come due, and it must not touch the deleted object.
    state.reset();
    bool waited = false;
    QTimer::singleShot(60ms, [&] { waited = true; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return waited; }, 60000));
}

}  // namespace
}  // namespace lumivane
