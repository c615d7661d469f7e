// The rebuild throttle, the bookkeeping after project changes, transport and the tick.
#include <QElapsedTimer>

#include <cmath>
#include <filesystem>
#include <limits>

#include "editor/Clock.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "editor/LibraryTestSupport.h"
#include "platform/audio/SilentAudioDevice.h"
#include "playback/AudioScrubber.h"
#include "playback/MeterState.h"
#include "playback/PlaybackEngine.h"

namespace lumivane::testsupport {
namespace {

class EditorTransportTest : public EditorTest {
protected:
    // An editor on a 10 s project at 30 fps whose first rebuild has run.
    std::unique_ptr<EditorModel> loadedEditor(std::vector<std::string> arguments = {"lumivane"}) {
        auto editor = makeEditor(std::move(arguments));
        editor->load(projectWithClip(10), std::nullopt, false);
        EXPECT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
        return editor;
    }
};

TEST_F(EditorTransportTest, RebuildsRunAtMostOncePer30Milliseconds) {
    auto editor = loadedEditor();
    SignalCount loads(&editor->engine(), &PlaybackEngine::loaded);

    // Three changes within 10 ms of the last rebuild: one rebuild, 30 ms after the last.
    for (int i = 1; i <= 3; ++i) {
        hostSeconds += 0.003;
        editor->commit([i](Project& p) { p.clips.edit(0).gainDB = -i; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.count(), 0);
    ASSERT_TRUE(runUntil([&] { return loads.count() > 0; }));
    runFor(50);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(editor->engine().loadedProject(), editor->project());

    // A change 40 ms after the last rebuild is rebuilt on the next pass of the event loop.
    hostSeconds += 0.04;
    editor->commit([](Project& p) { p.clips.edit(0).gainDB = -10; });
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.count(), 2);
}

TEST_F(EditorTransportTest, SuspendedRebuildsWaitForTheirRelease) {
    auto editor = loadedEditor();
    SignalCount loads(&editor->engine(), &PlaybackEngine::loaded);
    editor->rebuildSuspended = true;
    editor->commit([](Project& p) { p.clips.edit(0).gainDB = -1; });
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -2; });
    EXPECT_FALSE(editor->rebuildPending());
    editor->rebuildSuspended = false;
    editor->scheduleRebuild();
    ASSERT_TRUE(runUntil([&] { return loads.count() > 0; }));
    runFor(40);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(editor->engine().loadedProject()->clips[0].gainDB, -2);
}

TEST_F(EditorTransportTest, PlayStartsWhereTheRangeAndLoopSay) {
    struct Case {
        const char* name;
        bool loop;
        std::optional<double> in, out;
        double playhead, start;
    };
    const std::vector<Case> cases = {
        {"at the end", false, {}, {}, 10, 0},
        {"at the end with a range", false, 2, 5, 10, 2},
        {"outside the range, no loop", false, 2, 5, 7, 7},
        {"after a loop range", true, 2, 5, 7, 2},
        {"inside a loop range", true, 2, 5, 3, 3},
        {"at the out point of a loop range", true, 2, 5, 4.99, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = loadedEditor();
        editor->setLoop(c.loop);
        editor->commit([&](Project& p) {
            p.inPoint = c.in;
            p.outPoint = c.out;
        });
        editor->seek(c.playhead);
        editor->play();
        EXPECT_TRUE(editor->isPlaying());
        EXPECT_NEAR(editor->playhead, c.start, 1e-9);
        EXPECT_NEAR(editor->engine().targetTime(), c.start, 1e-9);
        EXPECT_EQ(editor->engine().loopSpan().has_value(), c.loop);
    }
}

TEST_F(EditorTransportTest, PlayDoesNothingOnAnEmptyTimeline) {
    auto editor = makeEditor();
    editor->skimTime = 1;
    editor->play();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(editor->skimTime);
}

TEST_F(EditorTransportTest, PlayWhileSkimmingFollowsPlayFromSkimmer) {
    for (std::optional<bool> preference : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        if (preference) prefs->set("playFromSkimmer", *preference);
        auto editor = loadedEditor();
        editor->seek(1);
        editor->skim(4);
        editor->play();
        EXPECT_EQ(editor->playhead, preference == false ? 1 : 4);
        EXPECT_FALSE(editor->skimTime);
    }
}

TEST_F(EditorTransportTest, SkimStaysWithinTheTimelineAndOnlyWhenAllowed) {
    auto editor = loadedEditor();
    editor->skim(25);
    EXPECT_EQ(editor->skimTime, 10);
    editor->skim(-1);
    EXPECT_EQ(editor->skimTime, 0);
    EXPECT_EQ(editor->playhead, 0);
    editor->skim(std::nullopt);
    EXPECT_FALSE(editor->skimTime);

    editor->play();
    editor->skim(3);
    EXPECT_FALSE(editor->skimTime);
    editor->pause();
    editor->setSkimming(false);
    editor->skim(3);
    EXPECT_FALSE(editor->skimTime);
}

TEST_F(EditorTransportTest, SeekAndScrubLandOnFramesAndIgnoreTimesThatAreNotNumbers) {
    auto editor = loadedEditor();
    struct Case {
        double time, playhead;
    };
    for (const Case& c : std::vector<Case>{{1.234, 37.0 / 30}, {-2, 0}, {1.25, 38.0 / 30}, {100, 100}}) {
        editor->scrub(c.time);
        EXPECT_EQ(editor->playhead, c.playhead) << "scrub " << c.time;
        editor->seek(c.time + 1);
        EXPECT_EQ(editor->playhead, std::max(0.0, std::round((c.time + 1) * 30) / 30)) << "seek " << c.time;
    }
    editor->seek(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        editor->seek(bad);
        editor->scrub(bad);
        EXPECT_EQ(editor->playhead, 2);
    }

    editor->play();
    editor->scrub(5);
    EXPECT_FALSE(editor->isPlaying());
}

TEST_F(EditorTransportTest, ProjectChangesPruneSelectionsAndSetAudibility) {
    auto editor = loadedEditor();
    const Uuid a1 = editor->project().audioTracks[0].id, a2 = editor->project().audioTracks[1].id;
    editor->commit([](Project& p) { p.audioTracks.edit(0).solo = true; });
    EXPECT_EQ(editor->engine().audible(), (std::map<Uuid, bool>{{a1, true}, {a2, false}}));
    editor->commit([](Project& p) { p.audioTracks.edit(0).muted = true; });
    EXPECT_EQ(editor->engine().audible(), (std::map<Uuid, bool>{{a1, false}, {a2, false}}));

    editor->select({editor->project().clips[0].id});
    editor->setCaptionsFocused(true);
    SignalCount selectionChanges(editor.get(), &EditorModel::selectionChanged);
    editor->commit([](Project& p) { p.clips.clear(); });
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_EQ(selectionChanges.count(), 1);
    EXPECT_FALSE(editor->captionsFocused());
    EXPECT_TRUE(editor->isDirty());
}

TEST_F(EditorTransportTest, TickHandlersCanBeRemovedEvenWhileTheTickRuns) {
    auto editor = makeEditor();
    std::vector<int> ran;
    EditorModel::TickHandlerID second = 0;
    const auto first = editor->addTickHandler([&] {
        ran.push_back(1);
        editor->removeTickHandler(second);  // a later handler removed by an earlier one is not run
    });
    second = editor->addTickHandler([&] { ran.push_back(2); });
    EditorModel::TickHandlerID third = 0;
    third = editor->addTickHandler([&] {
        ran.push_back(3);
        editor->removeTickHandler(third);  // and a handler may remove itself
    });
    editor->tick();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(editor->tickHandlerCount(), 1u);
    editor->removeTickHandler(first);
    editor->removeTickHandler(first);  // twice: nothing
    ran.clear();
    editor->tick();
    EXPECT_TRUE(ran.empty());
}

TEST_F(EditorTransportTest, TheTickFollowsThePlayer) {
    auto editor = loadedEditor();
    int handled = 0;
    editor->addTickHandler([&] { ++handled; });
    editor->play();
    ASSERT_TRUE(runUntil([&] { return !editor->engine().isSeeking(); }));
    hostSeconds += 1.5;
    editor->tick();
    EXPECT_GT(editor->playhead, 1.0);
    EXPECT_LE(editor->playhead, 1.5);
    EXPECT_EQ(editor->playhead, editor->engine().currentTime());
    EXPECT_EQ(editor->clock().frame(), std::llround(editor->playhead * 30));
    EXPECT_FALSE(editor->meters().stopped());
    EXPECT_EQ(handled, 1);

    editor->pause();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->playhead * 30, std::round(editor->playhead * 30));  // on a frame
    editor->tick();
    EXPECT_TRUE(editor->meters().stopped());
    EXPECT_EQ(handled, 2);
}

// Without a sound device playback runs on the silent output that stands in for it: the first playback
// says so in one alert, after which playback goes on (in silence); later playbacks say nothing. A silent
// output asked for (servers, tests) is not worth an alert.
TEST_F(EditorTransportTest, PlayingWithoutASoundDeviceSaysSoOnceAndPlaysOn) {
    for (const bool standsIn : {true, false}) {
        SCOPED_TRACE(standsIn ? "stand-in output" : "silent output asked for");
        dialogs->alerts.clear();
        EditorSetup setup;
        setup.audioDevice = std::make_shared<SilentAudioDevice>(HostClock([this] { return hostSeconds; }), false, standsIn);
        auto editor = makeEditor({"lumivane"}, std::move(setup));
        editor->load(projectWithClip(10), std::nullopt, false);
        ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));

        editor->play();
        EXPECT_TRUE(dialogs->alerts.empty());  // shown once the play command has returned
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(dialogs->alerts.size(), standsIn ? 1u : 0u);
        if (standsIn) {
            const LumivaneAlert& alert = dialogs->alerts[0];
            EXPECT_EQ(alert.messageText, "No sound output");
            EXPECT_NE(alert.informativeText.find("playback is silent"), std::string::npos);
            ASSERT_EQ(alert.buttons.size(), 1u);
            EXPECT_EQ(alert.buttons[0].title, "OK");
        }
        EXPECT_TRUE(editor->isPlaying());
        ASSERT_TRUE(runUntil([&] { return !editor->engine().isSeeking(); }));
        hostSeconds += 1;
        editor->tick();
        EXPECT_GT(editor->playhead, 0.5);

        editor->pause();
        editor->play();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dialogs->alerts.size(), standsIn ? 1u : 0u);
        editor->pause();
    }
}

TEST_F(EditorTransportTest, TheEndOfPlaybackStopsOrLoops) {
    auto editor = loadedEditor();
    editor->play();
    editor->playbackDidEnd();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->playhead, 10);

    editor->setLoop(true);
    editor->commit([](Project& p) {
        p.inPoint = 2;
        p.outPoint = 5;
    });
    editor->seek(3);
    editor->play();
    editor->playbackDidEnd();
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_EQ(editor->playhead, 2);
}

// Select all and Delete while it plays, then Undo: playback ended with the timeline, and the timeline
// that comes back stays paused, the transport and the engine agreeing, and the playhead stands.
TEST_F(EditorTransportTest, PlaybackEndsWithAnEmptiedTimelineAndStaysEndedAfterTheUndo) {
    auto editor = loadedEditor();
    editor->play();
    ASSERT_TRUE(runUntil([&] { return !editor->engine().isSeeking(); }));
    hostSeconds += 1;
    editor->tick();
    ASSERT_GT(editor->playhead, 0.5);

    editor->selectAll();
    editor->deleteSelection(false);
    ASSERT_TRUE(editor->project().clips.empty());
    ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->engine().rate(), 0);

    ASSERT_TRUE(editor->undo());
    ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
    ASSERT_TRUE(editor->engine().hasItem());
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->engine().rate(), 0) << "the player does not run on unseen";
    ASSERT_TRUE(runUntil([&] { return !editor->engine().isSeeking(); }));
    const double playhead = editor->playhead;
    const double shown = editor->engine().currentTime();
    hostSeconds += 2;
    editor->tick();
    EXPECT_EQ(editor->playhead, playhead);
    EXPECT_EQ(editor->engine().currentTime(), shown);
    EXPECT_FALSE(editor->isPlaying());
}

TEST_F(EditorTransportTest, ASkimSnippetDrivesTheMetersBriefly) {
    prefs->set("audioScrub", true);
    auto editor = loadedEditor();
    editor->seek(1);
    editor->skim(4);
    EXPECT_EQ(editor->scrubber().lastSnippet(), 4);
    hostSeconds += 0.1;
    editor->tick();
    EXPECT_FALSE(editor->meters().stopped());  // live while the snippet sounds
    hostSeconds += 0.1;
    editor->tick();
    EXPECT_TRUE(editor->meters().stopped());
}

// Playing real media whose frames take long to decode: a 20 s clip at 30 fps whose only keyframes are
// at 0 and 19.5 s, so that the frame at 10 s is 300 pictures of decoding away.
class FarKeyframeTest : public LibraryTest {
protected:
    static std::filesystem::path sparseClip() {
        return fixtures->get("sparse.mp4", joined(videoInput("testsrc", 160, 90, 30, 20), h264Options(585)));
    }
    // One display refresh after `seconds` of host time: the viewer takes its frame, the editor ticks.
    void refresh(EditorModel& editor, double seconds) {
        hostSeconds += seconds;
        editor.engine().frameForDisplay();
        editor.tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Refreshes without moving the clock until the seek in flight has landed; false if it never does.
    bool seekLands(EditorModel& editor) {
        return spinUntil(
            [&] {
                refresh(editor, 0);
                return !editor.engine().isSeeking();
            },
            60000, 1);
    }
    // Refreshes 30 times per host second until the playhead has passed `time`; false if it never does.
    bool playsPast(EditorModel& editor, double time) {
        QElapsedTimer waited;
        waited.start();
        while (editor.playhead <= time) {
            if (waited.elapsed() > 60000) return false;
            refresh(editor, 1 / 30.0);
        }
        return true;
    }
};

TEST_F(FarKeyframeTest, PlayingFromTheEndStartsAtAnInPointFarFromAKeyframeAndTheClockFollowsThePicture) {
    // A project saved with its range, opened again.
    {
        auto editor = makeLibraryEditor();
        std::filesystem::copy_file(sparseClip(), home / "sparse.mp4");
        const auto assets = import(*editor, {home / "sparse.mp4"}, false);
        ASSERT_EQ(assets.size(), 1u);
        ASSERT_NEAR(assets[0].endSecond, 20, 0.1);
        ASSERT_TRUE(editor->commitFrameSize(160, 90));
        addClipOf(*editor, assets[0], 20);
        editor->commit([](Project& p) {
            p.inPoint = 10;
            p.outPoint = 15;
        });
        ASSERT_TRUE(editor->saveTo(home / "Range.lumi").ok());
    }
    auto editor = makeLibraryEditor();
    editor->open(home / "Range.lumi");
    ASSERT_TRUE(runUntil([&] { return editor->tasks().running() == 0 && editor->engine().hasItem(); }, 60000));
    ASSERT_EQ(editor->project().inPoint, 10);

    // End, then play: from the In point.
    editor->seek(duration(editor->project()));
    ASSERT_TRUE(seekLands(*editor));
    editor->play();
    ASSERT_TRUE(editor->isPlaying());
    EXPECT_EQ(editor->playhead, 10);

    // Half a second passes before the In frame can have been decoded; the playhead waits for it.
    refresh(*editor, 0.5);
    EXPECT_EQ(editor->playhead, 10);
    ASSERT_TRUE(seekLands(*editor)) << "the seek to the In point never ended";
    refresh(*editor, 0);
    EXPECT_NEAR(editor->playhead, 10, 1e-9) << "the clock ran ahead of the picture";
    ASSERT_TRUE(playsPast(*editor, 10.5)) << "the playhead stands still";
    EXPECT_EQ(editor->clock().frame(), std::llround(editor->playhead * 30));
    // The viewer shows the frame at the playhead.
    ASSERT_TRUE(spinUntil(
        [&] {
            refresh(*editor, 0);
            return std::abs(editor->engine().shownTime() - editor->playhead) < 1.5 / 30;
        },
        60000, 1));

    // Home, then play again.
    editor->seek(0);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->playhead, 0);
    editor->play();
    ASSERT_TRUE(seekLands(*editor));
    ASSERT_TRUE(playsPast(*editor, 0.5)) << "the playhead stands still after Home";
    EXPECT_LT(editor->playhead, 1);
}

TEST(ClockTest, PublishesFrameChangesOnlyAndSaturates) {
    Clock clock;
    SignalCount frames(&clock, &Clock::frameChanged);
    clock.update(1.5, 30);
    clock.update(1.5, 30);
    EXPECT_EQ(clock.frame(), 45);
    EXPECT_EQ(frames.count(), 1);

    clock.update(std::numeric_limits<double>::quiet_NaN(), 30);
    EXPECT_EQ(clock.frame(), 45);
    clock.update(1e300, 30);
    EXPECT_EQ(clock.frame(), std::numeric_limits<std::int64_t>::max());
    clock.update(-std::numeric_limits<double>::infinity(), 30);
    EXPECT_EQ(clock.frame(), std::numeric_limits<std::int64_t>::min());
    clock.update(-1.25, 2);  // halves away from zero
    EXPECT_EQ(clock.frame(), -3);
}

}  // namespace
}  // namespace lumivane::testsupport
