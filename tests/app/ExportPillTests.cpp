/*
 * Drives the export pill and its list against a real ExportQueue whose exporter, clock and clear
 * timer are held by the fixture. Tests queue items, push progress or an outcome into the job made
 * last, and read back the status, the row texts and the widgets. The queue's time moves only when
 * a test advances the clock, so the estimates come out exact, and a scheduled clear runs only when
 * a test calls it. Tests that loop over cases drop the queue and call SetUp() again, which gives a
 * new queue but keeps the jobs, the clock and the recorded lists.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/export/ExportList.h"
#include "app/export/ExportProgressPill.h"
#include "export/ExportQueue.h"
#include "export/ExportTestSupport.h"
#include "media/MediaStore.h"
#include "platform/files/FileReveal.h"
#include "support/ManualClock.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Kind = ExportProgressPill::Status::Kind;

// The real queue on stand-in jobs, a hand-moved clock and a clear timer the test sees armed.
struct ExportPillTest : ::testing::Test {
    // Kept when a test replaces the queue, so the list of made jobs grows over the cases and its
    // last entry is the job of the current queue.
    std::shared_ptr<FakeJobs> jobs = std::make_shared<FakeJobs>();
    ManualClock clock;
    // Grows in step with clears, one entry for each call to schedule. Neither list is emptied
    // between cases, so tests compare with a size they took before.
    std::vector<std::chrono::milliseconds> armed;
    std::vector<std::function<void()>> clears;
    MediaStore media;
    // Declared after the jobs and the clock it works with, so it is destroyed before them.
    std::unique_ptr<ExportQueue> queue;
    std::vector<std::filesystem::path> revealed;

    // Also called by tests in their loops. They set the queue to null first, since the assignment
    // below would otherwise build the new queue while the old one still lived.
    void SetUp() override {
        ExportQueue::Setup setup;
        setup.exporter = jobs->services(jobs);
        setup.clock = clock.clock();
        // The work is stored and not run, so finished items stay in the queue until a test clears
        // them or calls the stored function.
        setup.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            armed.push_back(delay);
            clears.push_back(std::move(work));
        };
        queue = std::make_unique<ExportQueue>(std::move(setup));
        FileReveal::setHandler([this](const std::filesystem::path& file) { revealed.push_back(file); });
    }
    // The handler is set by a static call and captures this fixture, so it must not outlive the
    // test.
    void TearDown() override { FileReveal::setHandler({}); }

    // The extension follows the settings' format, so add("first") with the defaults queues
    // /tmp/out/first.mp4.
    void add(const std::string& name, ExportSettings settings = {}) {
        queue->add(solidProject(), media, settings, "/tmp/out/" + name + "." + std::string(settings.fileExtension()));
    }
    // Goes to the job made last, which is the running one only while no later job has been made.
    // settle() then lets the queue and its views take the step before the test looks.
    void progress(double p) {
        jobs->made.back()->progress(p);
        settle();
    }
    // Completes the last job, with success unless told otherwise, and waits for the queue to
    // react: either it makes a job for the next waiting item or nothing is current any more. With
    // two items queued, the first call ends when the number of jobs goes from 1 to 2, the second
    // when the queue runs dry. The count is read before complete(), so a job made during that call
    // is noticed too.
    void finish(Result<void> outcome = {}) {
        const std::size_t before = jobs->made.size();
        jobs->made.back()->complete(std::move(outcome));
        settleUntil([&] { return jobs->made.size() > before || !queue->current(); });
        settle();
    }
};

TEST_F(ExportPillTest, RunningTextTruncatesThePercentageAndEstimatesTimeLeft) {
    struct Case {
        double seconds, progress;
        const char* text;
    };
    // The time left is elapsed × (1 − p) / p. At 29 s and 0.29 that is 71 s, shown as 1:11; at 75
    // s and 0.25 it is 225 s, shown as 3:45. The last case has 1 s left and must read 99%, as 100%
    // would claim the export was done.
    const Case cases[] = {
        {1, 0.02, "2%"},  // no estimate in the first 3 percent
        {29, 0.29, "29%  ·  1:11 left"},
        {30, 0.5, "50%  ·  0:30 left"},
        {75, 0.25, "25%  ·  3:45 left"},
        {7200, 0.5, "50%  ·  2:00:00 left"},
        {999, 0.999, "99%  ·  0:01 left"},
    };
    for (const Case& c : cases) {
        queue = nullptr;
        SetUp();
        add("a");
        // The clock runs on from case to case. Only the time since add() counts, so the advance
        // has to come after it.
        clock.advance(c.seconds);
        progress(c.progress);
        const auto status = ExportProgressPill::status(*queue);
        EXPECT_EQ(status.kind, Kind::running);
        EXPECT_EQ(status.text.toStdString(), c.text) << c.progress;
    }
    // In doubles 0.57 × 100 is 56.99999999999999, and a bare truncation would show 56%. The 0.29
    // case above has the same trap.
    EXPECT_EQ(ExportProgressPill::percent(0.57).toStdString(), "57%");
    EXPECT_EQ(ExportProgressPill::percent(1).toStdString(), "100%");
}

TEST_F(ExportPillTest, OutcomesAndWaitingCount) {
    ExportProgressPill pill(*queue);
    EXPECT_EQ(pill.sizeHint().width(), 0) << "no pill for an empty queue";

    add("run");
    add("w1");
    add("w2");
    add("w3");
    auto status = ExportProgressPill::status(*queue);
    EXPECT_EQ(status.kind, Kind::running);
    EXPECT_EQ(status.waiting, "+3");
    EXPECT_GT(pill.width(), 72);

    // Walks a copy, as cancel() changes the queue's own items during the loop.
    for (const auto& item : std::vector<ExportQueue::Item>(queue->items()))
        if (item.status.kind == ExportQueue::Status::Kind::waiting) queue->cancel(item.id);
    // The running export goes last: with nothing left waiting, its end can't start another one.
    queue->cancel(queue->current()->id);
    settleUntil([&] { return !queue->current(); });
    status = ExportProgressPill::status(*queue);
    EXPECT_EQ(status, ExportProgressPill::Status{}) << "all cancelled: an empty capsule";
    // Cancelled items remain in the queue until they are cleared, so the pill keeps its place
    // although it has nothing to say.
    EXPECT_GT(pill.width(), 0);

    queue->clearFinished();
    add("ok");
    finish();
    EXPECT_EQ(ExportProgressPill::status(*queue).text, "Exported");
    // The successful item is still in the queue, as no clear has run, so the status has to choose
    // between the two outcomes.
    add("bad");
    finish(makeError(ErrorKind::failed, "The disk is full."));
    EXPECT_EQ(ExportProgressPill::status(*queue).text, "Export failed") << "failure wins over success";
}

TEST_F(ExportPillTest, ListRowsActionsAndClearing) {
    ExportSettings hevc;
    hevc.codec = ExportSettings::Codec::hevc;
    hevc.height = 2160;
    add("first");
    add("second", hevc);
    add("third");
    ExportList list(*queue);
    EXPECT_EQ(list.clearButton(), nullptr) << "nothing has finished";
    EXPECT_EQ(list.rowTexts(), (QStringList{"first.mp4 | H.264 · 1080p · 0%", "second.mp4 | HEVC · 2160p · waiting",
                                            "third.mp4 | H.264 · 1080p · waiting"}));
    // Ending the first item makes the second one's job the last made, so the progress on the next
    // line lands on the second row.
    finish();
    progress(0.37);
    EXPECT_EQ(list.rowTexts(), (QStringList{"first.mp4 | H.264 · 1080p · done", "second.mp4 | HEVC · 2160p · 37%",
                                            "third.mp4 | H.264 · 1080p · waiting"}));
    ASSERT_NE(list.clearButton(), nullptr);

    // Built by hand to try the detail line without a queue. The 0.5 passed along must not show up,
    // since none of these items is running, and a failure's message replaces the format instead of
    // following it.
    ExportQueue::Item item{Uuid::random(), "/tmp/out/a.wav", solidProject(), {}, ExportQueue::Status::done()};
    item.settings.format = ExportSettings::Format::wav;
    const std::pair<ExportQueue::Status, const char*> details[] = {
        {ExportQueue::Status::done(), "WAV · done"},
        {ExportQueue::Status::cancelled(), "WAV · cancelled"},
        {ExportQueue::Status::failed("There's no audio on the timeline."), "There's no audio on the timeline."},
    };
    for (const auto& [status, text] : details) {
        item.status = status;
        EXPECT_EQ(ExportList::detailLine(item, 0.5).toStdString(), text);
    }

    // The done row reveals its file; the waiting row cancels its export.
    QTest::mouseClick(list.actionButton(0), Qt::LeftButton);
    EXPECT_EQ(revealed, (std::vector<std::filesystem::path>{"/tmp/out/first.mp4"}));
    EXPECT_EQ(list.actionButton(0)->toolTip(), "Show in File Manager");
    QTest::mouseClick(list.actionButton(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(queue->items()[2].status.kind, ExportQueue::Status::Kind::cancelled);
    EXPECT_EQ(list.actionButton(2), nullptr) << "a cancelled row has no action";

    // The third item was cancelled while it waited and never got a job, so the last job made is
    // still the second item's.
    finish(makeError(ErrorKind::failed, "Couldn't write the file."));
    EXPECT_EQ(list.rowTexts()[1], "second.mp4 | Couldn't write the file.");
    useTheme(AppTheme::dark);
    list.show();
    settle();
    EXPECT_FALSE(saveScreen(list, "export-list-dark").empty());

    // By now the rows are one done, one failed and one cancelled. Clearing counts all three as
    // finished, so nothing is left.
    QTest::mouseClick(list.clearButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(queue->items().empty());
    EXPECT_TRUE(list.rowTexts().isEmpty());
}

TEST_F(ExportPillTest, OpeningHoldsFinishedItemsAndClosingOnAnIdleQueueArmsTheClear) {
    QWidget window;
    // The window owns the pill, so the pill goes when the window leaves the scope, while the
    // fixture's queue still exists.
    auto* pill = new ExportProgressPill(*queue, &window);
    window.resize(300, 60);
    window.show();
    add("a");
    finish();
    // Taken after the item has finished, so a clear armed by the finish is not mistaken for the
    // one that closing the list arms.
    const std::size_t armedBefore = armed.size();

    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_TRUE(pill->isOpen());
    EXPECT_TRUE(queue->holdOpen);
    ASSERT_NE(pill->list(), nullptr);
    EXPECT_TRUE(pill->popup()->isVisible());
    EXPECT_GE(pill->popup()->geometry().top(), pill->mapToGlobal(QPoint(0, pill->height())).y()) << "below the pill";
    for (auto& clear : clears) clear();  // a clear that falls due while the list is open
    EXPECT_EQ(queue->items().size(), 1u) << "held while the list is open";

    pill->popup()->close();  // as a click outside closes it
    settle();
    EXPECT_FALSE(pill->isOpen());
    EXPECT_FALSE(queue->holdOpen);
    ASSERT_GT(armed.size(), armedBefore);
    EXPECT_EQ(armed.back(), std::chrono::milliseconds(12000));

    add("b");
    const std::size_t busyBefore = armed.size();
    // Opening and closing would arm the clear on an idle queue, as shown above, but here "b" is
    // still running.
    pill->setOpen(true);
    pill->setOpen(false);
    EXPECT_EQ(armed.size(), busyBefore) << "a busy queue arms nothing";
}

// A person's click while an export runs: the button is pressed, the export moves on a few steps while it
// is held, and only then released, all through the popup's window as the pointer delivers it.
TEST_F(ExportPillTest, AClickHeldWhileTheExportMovesOnKeepsItsButton) {
    struct Case {
        const char* name;
        std::function<void()> arrange;                 // the queue as the click finds it
        std::function<QWidget*(ExportList&)> pressed;  // the button the person presses
        std::function<void()> check;
    };
    const Case cases[] = {
        {"cancel on the running row", [&] { add("long"); }, [](ExportList& list) { return list.actionButton(0); },
         [&] {
             // Both sides are checked: the job itself was told to stop, and the queue's item says
             // so.
             EXPECT_TRUE(jobs->made.back()->cancelled);
             EXPECT_EQ(queue->items()[0].status.kind, ExportQueue::Status::Kind::cancelled);
         }},
        {"Clear Finished while another export runs",
         [&] {
             add("first");
             finish();
             add("second");
         },
         [](ExportList& list) { return list.clearButton(); },
         [&] {
             ASSERT_EQ(queue->items().size(), 1u);
             EXPECT_EQ(queue->items()[0].url, "/tmp/out/second.mp4");
             EXPECT_FALSE(jobs->made.back()->cancelled);
         }},
        {"show the file of a done row while another export runs",
         [&] {
             add("first");
             finish();
             add("second");
         },
         [](ExportList& list) { return list.actionButton(0); },
         [&] { EXPECT_EQ(revealed, (std::vector<std::filesystem::path>{"/tmp/out/first.mp4"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue = nullptr;
        // SetUp() does not empty this list, and a file shown in an earlier case would otherwise
        // count in a later one.
        revealed.clear();
        SetUp();
        // Created inside the loop so that the window and its pill are gone before the next case
        // drops the queue they show.
        QWidget window;
        auto* pill = new ExportProgressPill(*queue, &window);
        window.resize(300, 60);
        window.show();
        c.arrange();
        progress(0.1);
        pill->setOpen(true);
        ASSERT_NE(pill->list(), nullptr);
        QWidget* button = c.pressed(*pill->list());
        ASSERT_NE(button, nullptr);
        settle();
        QWidget* popup = pill->popup();
        const QSize size = popup->size();
        // Measured in the popup's coordinates, because the press and the release are sent to its
        // window and not to the button.
        const QPoint at = button->mapTo(popup, button->rect().center());

        // Qt finds the target from the position, as for a real pointer. If a progress step
        // replaced the button while it was held, the release would not complete a click on it.
        QTest::mousePress(popup->windowHandle(), Qt::LeftButton, {}, at);
        // Several steps with the clock moving, so that the percentage and the time left change
        // while the button is down.
        for (double p : {0.11, 0.12, 0.135, 0.15, 0.2}) {
            clock.advance(1);
            progress(p);
            // As the main loop does between two steps: what was let go is deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(popup->size(), size) << "the list keeps its size while the export runs";
        EXPECT_EQ(popup->childAt(at), button) << "the pressed button is where it was";
        QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        c.check();
        EXPECT_TRUE(pill->isOpen()) << "the click stayed inside the list";
    }
}

TEST_F(ExportPillTest, RowsKeepTheirWidgetsUntilTheirItemsLeave) {
    add("first");
    add("second");
    ExportList list(*queue);
    QWidget* cancelFirst = list.actionButton(0);
    QWidget* cancelSecond = list.actionButton(1);
    const QSize size = list.size();
    progress(0.5);
    EXPECT_EQ(list.actionButton(0), cancelFirst) << "a progress step restates the running row in place";
    EXPECT_EQ(list.size(), size);
    EXPECT_EQ(list.rowTexts()[0], "first.mp4 | H.264 · 1080p · 50%");

    finish();  // the first is done, the second starts
    // The action changes from cancelling to showing the file, so the first row gets another
    // button, while the second row keeps its own through the change from waiting to running.
    EXPECT_NE(list.actionButton(0), cancelFirst) << "a done row shows its file instead";
    EXPECT_EQ(list.actionButton(0)->toolTip(), "Show in File Manager");
    EXPECT_EQ(list.actionButton(1), cancelSecond) << "the second row's cancel stays through its start";
    add("third");
    QWidget* reveal = list.actionButton(0);
    queue->clearFinished();
    // With the done item gone, the second item moves up to row 0 and brings its button along
    // instead of taking over the one that stood there.
    EXPECT_EQ(list.actionButton(0), cancelSecond) << "rows of items still queued keep their buttons";
    EXPECT_NE(list.actionButton(1), reveal);
    EXPECT_EQ(list.rowTexts(), (QStringList{"second.mp4 | H.264 · 1080p · 0%", "third.mp4 | H.264 · 1080p · waiting"}));
}

TEST_F(ExportPillTest, Screens) {
    for (AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        const std::string suffix = theme == AppTheme::dark ? "dark" : "light";
        queue = nullptr;
        SetUp();
        QWidget window;
        auto* pill = new ExportProgressPill(*queue, &window);
        window.resize(260, 40);
        window.show();
        add("a");
        add("b");
        clock.advance(20);
        progress(0.42);
        EXPECT_FALSE(saveScreen(*pill, "export-pill-running-" + suffix).empty());
        // The first call fails "a" and starts "b", and the second completes "b". The pill
        // therefore holds a failure followed by a success and must still show the failure.
        finish(makeError(ErrorKind::failed, "Couldn't write the file."));
        finish();
        EXPECT_FALSE(saveScreen(*pill, "export-pill-failed-" + suffix).empty());
    }
    // The loop ends on the light theme, so dark is set again for whatever runs next.
    useTheme(AppTheme::dark);
}

}  // namespace
}  // namespace lumivane
