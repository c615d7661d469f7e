#include <gtest/gtest.h>

#include <memory>

#include "ExportTestSupport.h"
#include "export/ExportQueue.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"
#include "support/ManualClock.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Status = ExportQueue::Status;

// The queue on fake jobs, a hand-moved clock and a clear timer that fires only when the test says so.
struct ExportQueueTest : ::testing::Test {
    std::shared_ptr<FakeJobs> jobs = std::make_shared<FakeJobs>();
    ManualClock clock;
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> fire;
    };
    std::vector<Timer> timers;
    std::unique_ptr<MediaStore> media = std::make_unique<MediaStore>();
    std::unique_ptr<ExportQueue> queue;

    void SetUp() override {
        ExportQueue::Setup setup;
        setup.exporter = jobs->services(jobs);
        setup.clock = clock.clock();
        setup.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            timers.push_back({delay, std::move(work)});
        };
        queue = std::make_unique<ExportQueue>(std::move(setup));
    }

    void add(const std::string& name, Project project = solidProject()) {
        queue->add(project, *media, ExportSettings(), "/tmp/out/" + name + ".mp4");
    }
    std::vector<Status> statuses() const {
        std::vector<Status> all;
        for (const auto& item : queue->items()) all.push_back(item.status);
        return all;
    }
    // Ends the newest job and lets the queue take the outcome up.
    void finishJob(Result<void> outcome = {}) {
        const std::size_t before = jobs->made.size();
        jobs->made.back()->complete(std::move(outcome));
        settleUntil([&] { return jobs->made.size() > before || !queue->current(); });
        settle();
    }
};

TEST_F(ExportQueueTest, RunsItemsOneAfterAnotherAndGoesOnAfterAFailure) {
    add("a");
    add("b", Project());  // an empty timeline: fails
    add("c");
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::running(), Status::waiting(), Status::waiting()}));
    EXPECT_EQ(queue->waitingCount(), 2);
    EXPECT_EQ(queue->current()->url, "/tmp/out/a.mp4");
    ASSERT_EQ(jobs->made.size(), 1u);

    jobs->made[0]->progress(0.5);
    EXPECT_DOUBLE_EQ(queue->progress(), 0.5) << "the exporter's progress is mirrored";
    finishJob();
    ASSERT_EQ(jobs->made.size(), 2u) << "the next item starts on its own";
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::done(), Status::failed("The timeline is empty."),
                                               Status::running()}));
    EXPECT_EQ(queue->progress(), 0) << "progress starts over with each item";
    EXPECT_EQ(jobs->made[1]->url, "/tmp/out/c.mp4");
    EXPECT_TRUE(queue->isBusy());

    finishJob(makeError(ErrorKind::failed, "Couldn't write the file."));
    EXPECT_EQ(statuses().back(), Status::failed("Couldn't write the file."));
    EXPECT_FALSE(queue->isBusy());
    EXPECT_FALSE(queue->current());
}

TEST_F(ExportQueueTest, CancelsWaitingItemsAtOnceAndTheRunningOneWhenTheExporterStops) {
    add("a");
    add("b");
    add("c");
    queue->cancel(queue->items()[1].id);
    EXPECT_EQ(statuses()[1], Status::cancelled()) << "a waiting item is cancelled at once";
    queue->cancel(Uuid::random());  // unknown: nothing

    queue->cancel(queue->items()[0].id);
    EXPECT_TRUE(jobs->made[0]->cancelled);
    EXPECT_EQ(statuses()[0], Status::running()) << "running until the exporter reports back";
    settleUntil([&] { return jobs->made.size() == 2; });
    settle();
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::cancelled(), Status::cancelled(), Status::running()}));
    EXPECT_EQ(jobs->made[1]->url, "/tmp/out/c.mp4") << "the cancelled waiting item is skipped";

    finishJob();
    queue->cancel(queue->items()[2].id);  // finished: nothing
    EXPECT_EQ(statuses()[2], Status::done());
}

TEST_F(ExportQueueTest, ClearsFinishedItemsTwelveSecondsAfterGoingQuietUnlessHeldOrRefilled) {
    add("a");
    EXPECT_TRUE(timers.empty()) << "nothing is armed while an item runs";
    finishJob();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].delay, std::chrono::milliseconds(12000));

    // An item added within the 12 s stops that clear.
    add("b");
    timers[0].fire();
    EXPECT_EQ(queue->items().size(), 2u);
    finishJob();
    ASSERT_EQ(timers.size(), 2u);

    // With the job list open the items stay; closing it arms the clear again.
    queue->holdOpen = true;
    timers[1].fire();
    EXPECT_EQ(queue->items().size(), 2u);
    queue->holdOpen = false;
    queue->armClearTimer();
    ASSERT_EQ(timers.size(), 3u);
    timers[2].fire();
    EXPECT_TRUE(queue->items().empty());
}

TEST_F(ExportQueueTest, ClearFinishedKeepsWaitingAndRunningItems) {
    add("a");
    add("b");
    add("c");
    queue->cancel(queue->items()[2].id);
    queue->clearFinished();
    ASSERT_EQ(queue->items().size(), 2u);
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::running(), Status::waiting()}));
}

TEST_F(ExportQueueTest, TimeLeftFollowsProgressAfterTheFirstThreePercent) {
    EXPECT_FALSE(queue->timeLeft()) << "nothing running";
    add("a");
    clock.advance(10);
    jobs->made[0]->progress(0.03);
    EXPECT_FALSE(queue->timeLeft());
    jobs->made[0]->progress(0.25);
    ASSERT_TRUE(queue->timeLeft());
    EXPECT_DOUBLE_EQ(*queue->timeLeft(), 30);
}

TEST_F(ExportQueueTest, WaitingItemsStayWhenTheMediaStoreIsGone) {
    add("a");
    add("b");
    media.reset();
    finishJob();
    EXPECT_EQ(statuses(), (std::vector<Status>{Status::done(), Status::waiting()}));
    EXPECT_EQ(jobs->made.size(), 1u);
}

// A cancelled export, run by the real exporter and job, leaves the file that was at the target as it was
// and nothing beside it; the next item still runs. (The job's own edge case of a file deleted on a cancel
// or left half-written after a failure gives way to this: the new file replaces the target only once
// complete.)
TEST(ExportQueueFileTest, CancelledExportLeavesTheTargetAsItWas) {
    MediaFixtures fixtures;
    MediaStore media;
    TempFolder out;
    const Project project = generatedProject(fixtures, media);
    const auto target = out.path() / "film.mp4";
    putFile(target, "earlier");
    ExportQueue queue;
    queue.add(project, media, ExportSettings(), target);
    queue.add(project, media, ExportSettings(), out.path() / "next.mp4");
    queue.cancel(queue.items()[0].id);
    ASSERT_TRUE(spinUntil([&] { return !queue.isBusy(); }, 600000));
    EXPECT_EQ(queue.items()[0].status, Status::cancelled());
    EXPECT_EQ(queue.items()[1].status, Status::done());

    EXPECT_EQ(contentsOf(target), "earlier");
    EXPECT_EQ(out.entries(), (std::vector<std::string>{"film.mp4", "next.mp4"}));
}

// An export that must not replace anything fails when its file is there by the time it is finished,
// and leaves that file as it was.
TEST(ExportQueueFileTest, AnExportThatMayNotReplaceFailsOnATakenName) {
    MediaFixtures fixtures;
    MediaStore media;
    TempFolder out;
    const Project project = generatedProject(fixtures, media);
    const auto target = out.path() / "Cut.mp4";
    putFile(target, "appeared meanwhile");
    ExportSettings settings;
    settings.replacesFile = false;
    ExportQueue queue;
    queue.add(project, media, settings, target);
    ASSERT_TRUE(spinUntil([&] { return !queue.isBusy(); }, 600000));
    EXPECT_EQ(queue.items()[0].status,
              Status::failed("A file named Cut.mp4 appeared there meanwhile, so the export wasn't put over it."));
    EXPECT_EQ(contentsOf(target), "appeared meanwhile");
    EXPECT_EQ(out.entries(), std::vector<std::string>{"Cut.mp4"});
}

}  // namespace
}  // namespace lumivane
