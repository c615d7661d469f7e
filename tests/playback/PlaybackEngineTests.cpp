#include "playback/PlaybackEngine.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "media/MediaStore.h"
#include "media/MediaTestSupport.h"
#include "model/ProjectQueries.h"
#include "platform/audio/PlaybackTuning.h"
#include "render/TimelineTestSupport.h"
#include "support/FrameDifference.h"
#include "support/SilentOutput.h"
#include "playback/support/ClockSteps.h"
#include "playback/support/SoundFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// An engine on a hand-moved clock and a silent output that the test moves, playing small projects of
// solid clips (pictures that need no decoding) and, where sound matters, a ramp whose value tells its
// own time.
class PlaybackEngineTest : public SoundFixtureSuite {
protected:
    SilentOutput out;
    ManualClock& time = out.time;
    MediaStore media;
    std::unique_ptr<PlaybackEngine> engine;

    void SetUp() override {
        engine = std::make_unique<PlaybackEngine>([c = time] { return c.now(); }, nullptr, out.device);
    }

    Project solids(double length) {
        Project p;
        p.width = 320;
        p.height = 180;
        p.clips.push_back(solidClip(p, 0, length, RGBA{0.2, 0.4, 0.6, 1}));
        return p;
    }
    // Adds the ramp sound (0.1 × t at second t) as an audio clip over [0, seconds).
    void addRamp(Project& p, double seconds) {
        const auto path = fixtures->get("ramp.wav", soundExpression("0.1*t|0.1*t", 12));
        auto opened = openMedia(path.string());
        ASSERT_TRUE(opened);
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = path.string();
        asset.kind = MediaKind::audio;
        asset.endSecond = opened->probe.duration;
        asset.hasAudio = true;
        p.assets.push_back(asset);
        media.runtimes[asset.id] = opened->runtime;
        Clip c;
        c.id = Uuid::random();
        c.trackID = p.audioTracks[0].id;
        c.kind = ClipKind::audio;
        c.assetID = asset.id;
        c.duration = seconds;
        p.clips.push_back(c);
    }
    // A video clip whose media lays out the composition but is never found on disk: its frames are
    // composed without it. Moving it changes the picture's signature.
    void addPhantomVideo(Project& p, double start, double duration) {
        p.clips.push_back(videoClip(p, addFakeVideo(p, media, 20), start, duration, 0, 1));
    }
    // 8 s of a solid and the ramp sound, with a 2 s video clip at the start whose move changes the picture's
    // signature.
    Project soundAndPictures() {
        Project p = solids(8);
        addRamp(p, 8);
        addPhantomVideo(p, 0, 2);
        return p;
    }
    void settle() { ASSERT_TRUE(spinUntil([&] { return !engine->isSeeking(); })); }
    // A 320 × 180 project of one clip: the file at `path` over seconds [0, 3).
    Project oneClip(const std::string& path) {
        Project p;
        p.width = 320;
        p.height = 180;
        const Uuid asset = addOpened(p, media, path);
        EXPECT_FALSE(asset.isNil());
        p.clips.push_back(videoClip(p, asset, 0, 3, 0));
        return p;
    }
    // What an engine made afresh shows of `p` at second t.
    std::optional<av::VideoFrame> freshFrame(const Project& p, double t) {
        PlaybackEngine fresh([clock = time] { return clock.now(); });
        fresh.load(p, media, t);
        return shownFrame(fresh);
    }
    // The frame `e` shows once its seek has landed; none when none comes.
    static std::optional<av::VideoFrame> shownFrame(PlaybackEngine& e) {
        std::optional<av::VideoFrame> frame;
        spinUntil([&] { return !e.isSeeking() && (frame = e.frameForDisplay()).has_value(); });
        return frame;
    }
    // One display refresh at host second t: the sound moves on, a frame is shown and the editor ticks.
    void refreshAt(double t) {
        time.set(t);
        engine->audio().pumpNow();
        out.device->advanceTo(time.now());
        engine->frameForDisplay();
        engine->tick();
    }
    // Moves the clock in display refreshes, showing frames and ticking as the viewer and editor do.
    void playFor(double seconds) {
        stepClock(time, seconds, [&] {
            refreshAt(time.now());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        });
    }
};

TEST_F(PlaybackEngineTest, EmptyProjectLeavesNoItem) {
    engine->load(solids(4), media, 0);
    ASSERT_TRUE(engine->hasItem());
    EXPECT_DOUBLE_EQ(engine->duration(), 4);
    engine->load(Project(), media, 0);
    EXPECT_FALSE(engine->hasItem());
    EXPECT_EQ(engine->duration(), 0);
    EXPECT_FALSE(engine->signature());
    EXPECT_FALSE(engine->isSeeking());
}

// The timeline empties while it plays (everything selected and deleted), and an undo brings it back:
// the player stopped with the timeline, so the timeline that comes back stays paused, picture and sound,
// where the editor shows it paused. The same when the edit before it was still being handed off.
TEST_F(PlaybackEngineTest, ATimelineEmptiedWhilePlayingComesBackPaused) {
    for (const bool handingOff : {false, true}) {
        SCOPED_TRACE(handingOff ? "emptied during a hand-off" : "emptied while playing");
        SetUp();
        Project p = soundAndPictures();
        engine->load(p, media, 0);
        settle();
        engine->play();
        playFor(1.0);
        ASSERT_NE(engine->rate(), 0);
        if (handingOff) {
            Project edited = p;
            edited.clips.edit(2).start = 3;  // a new picture timeline, prepared in the spare
            engine->load(edited, media, engine->currentTime());
            ASSERT_TRUE(engine->handingOff());
        }

        const double at = engine->currentTime();
        engine->load(Project(), media, at);
        EXPECT_FALSE(engine->hasItem());
        EXPECT_EQ(engine->rate(), 0) << "the player stops with the timeline";
        EXPECT_FALSE(engine->handingOff());
        EXPECT_EQ(engine->spare().rate(), 0);
        EXPECT_FALSE(engine->audio().soundTime(time.now()));

        engine->load(p, media, at);
        ASSERT_TRUE(engine->hasItem());
        EXPECT_EQ(engine->rate(), 0) << "the timeline that comes back is paused";
        EXPECT_EQ(engine->afterSeek(), PlaybackEngine::AfterSeek::none);
        settle();
        const double shown = engine->currentTime();
        EXPECT_NEAR(shown, at, 1.0 / 30);
        playFor(1.0);
        EXPECT_EQ(engine->currentTime(), shown) << "nothing plays on unseen";
        EXPECT_EQ(engine->rate(), 0);
        EXPECT_FALSE(engine->audio().soundTime(time.now())) << "and nothing is heard";
    }
}

TEST_F(PlaybackEngineTest, SeeksClampAndChainToTheLatestTarget) {
    engine->load(solids(10), media, 0);
    settle();
    engine->seek(100, true);
    EXPECT_DOUBLE_EQ(engine->targetTime(), 10 - 0.5 / 30);
    settle();
    engine->seek(-3, true);
    EXPECT_EQ(engine->targetTime(), 0);
    settle();

    // Three quick seeks while one is in flight: exactly one further seek, to the last target.
    const int before = engine->player().seekCount();
    engine->seek(1, true);
    engine->seek(2, true);
    engine->seek(3, true);
    engine->seek(4, true);
    EXPECT_EQ(engine->player().seekCount(), before + 1);
    settle();
    EXPECT_EQ(engine->player().seekCount(), before + 2);
    EXPECT_DOUBLE_EQ(engine->currentTime(), 4);

    // A fast seek followed by an exact one to the same time seeks once more when the fast one lands.
    const int fast = engine->player().seekCount();
    engine->seek(5, false);
    engine->seek(5, true);
    settle();
    EXPECT_EQ(engine->player().seekCount(), fast + 2);
    ASSERT_TRUE(spinUntil([&] { return engine->frameForDisplay().has_value(); }));
    EXPECT_DOUBLE_EQ(engine->shownTime(), 5);
}

TEST_F(PlaybackEngineTest, PlayDuringASeekStartsTheSoundWhenItLands) {
    Project p = solids(6);
    addRamp(p, 6);
    engine->load(p, media, 0);
    settle();
    engine->seek(2, true);
    engine->play();
    EXPECT_EQ(engine->rate(), 1);
    EXPECT_EQ(engine->afterSeek(), PlaybackEngine::AfterSeek::startSound);
    EXPECT_FALSE(engine->audio().soundTime(time.now() + 1));
    settle();
    EXPECT_EQ(engine->afterSeek(), PlaybackEngine::AfterSeek::none);
    engine->audio().pumpNow();  // the sound's start has been carried out
    const double landed = time.now();
    const auto sound = engine->audio().soundTime(landed + 1);
    ASSERT_TRUE(sound);
    EXPECT_NEAR(*sound, engine->player().itemTime(landed + 1), 1e-6);

    // The picture runs on from the seek's frame. A drift check before the sound is heard (it stands at
    // its first second until then) finds nothing to correct, and neither does one after.
    EXPECT_NEAR(engine->player().itemTime(landed + 1), 3, 1e-6);
    refreshAt(landed);
    EXPECT_NEAR(engine->player().itemTime(landed + 1), 3, 1e-6) << "the picture was moved to a sound not yet heard";
    refreshAt(landed + 0.6);
    EXPECT_NEAR(engine->player().itemTime(landed + 1), 3, 1e-6);
    ASSERT_TRUE(engine->audio().soundTime(landed + 1));
    EXPECT_NEAR(*engine->audio().soundTime(landed + 1), 3, 1e-6);
}

TEST_F(PlaybackEngineTest, LookOnlyRebuildWhilePausedKeepsTheItem) {
    Project p = solids(5);
    engine->load(p, media, 1);
    settle();
    const auto item = engine->player().currentItem();
    const auto signature = engine->signature();
    const int seeks = engine->player().seekCount();
    p.clips.edit(0).color = RGBA{1, 0, 0, 1};  // a new look, the same media layout
    engine->load(p, media, 1);
    EXPECT_EQ(engine->player().currentItem(), item);
    EXPECT_EQ(engine->signature(), signature);
    EXPECT_EQ(engine->player().seekCount(), seeks + 1);  // re-seeks to show the new look
    settle();
    std::optional<av::VideoFrame> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    ASSERT_TRUE(frame->pixels);
    EXPECT_EQ((*frame->pixels)[2], 255);  // red in BGRA
}

// Paused mid-GOP on a real clip (keyframes 3 s apart), each edit shows exactly the frame a fresh engine
// shows at that time: one that keeps the media layout (grades) on the same item, composed again from
// the pictures already read, and one that changes it (another source range) on a new item, sought afresh.
TEST_F(PlaybackEngineTest, PausedEditsShowWhatAFreshLoadShows) {
    const auto path = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 320, 180, 30, 4), h264Options(90)));
    Project p = oneClip(path.string());
    const double t = 1.5;
    engine->load(p, media, t);
    std::optional<av::VideoFrame> shown = shownFrame(*engine);
    ASSERT_TRUE(shown);

    struct Case {
        const char* name;
        std::function<void(Clip&)> edit;
        bool sameItem;
    };
    const std::vector<Case> cases{
        {"a grade", [](Clip& c) {
             c.grade = ColorGrade();
             c.grade->exposure = 0.8;
         }, true},
        {"a stronger grade", [](Clip& c) { c.grade->contrast = 40; }, true},
        {"another source range", [](Clip& c) { c.sourceStart = 0.4; }, false},
        {"no grade", [](Clip& c) { c.grade.reset(); }, true},
    };
    for (const Case& c : cases) {
        const av::VideoFrame before = *shown;
        const auto item = engine->player().currentItem();
        c.edit(p.clips.edit(0));
        engine->load(p, media, t);
        EXPECT_EQ(engine->player().currentItem() == item, c.sameItem) << c.name;
        shown = shownFrame(*engine);
        ASSERT_TRUE(shown) << c.name;

        PlaybackEngine fresh([clock = time] { return clock.now(); });
        fresh.load(p, media, t);
        const auto expected = shownFrame(fresh);
        ASSERT_TRUE(expected) << c.name;
        EXPECT_TRUE(samePixels(*shown, *expected)) << c.name;
        EXPECT_FALSE(samePixels(*shown, before)) << c.name << " shows";
        EXPECT_DOUBLE_EQ(engine->shownTime(), fresh.shownTime()) << c.name;
    }
}

// A new item made for an edit reads on with the last item's open readers: paused mid-GOP, it shows
// exactly what a fresh engine shows, the edit included, without opening the file again. A file replaced
// on disk meanwhile (the same name, another picture) is opened afresh and shows its new picture.
TEST_F(PlaybackEngineTest, AnEditsNewItemTakesOverTheReadersUnlessTheFileWasReplaced) {
    namespace fs = std::filesystem;
    const auto counting = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 320, 180, 30, 4), h264Options(90)));
    const auto bars = fixtures->get("bars-long-gop.mp4", joined(videoInput("smptebars", 320, 180, 30, 4), h264Options(90)));
    const fs::path path = fixtures->folder().path() / "engine-replaced.mp4";
    fs::copy_file(counting, path, fs::copy_options::overwrite_existing);
    Project p = oneClip(path.string());
    const double t = 1.5;
    engine->load(p, media, t);
    std::optional<av::VideoFrame> shown = shownFrame(*engine);
    ASSERT_TRUE(shown);

    struct Case {
        const char* name;
        std::function<void()> before;  // done to the file first
        std::function<void(Project&)> edit;
        bool readersTaken;
    };
    const std::vector<Case> cases{
        {"a grade and a clip later on", [] {}, [&](Project& q) {
             ColorGrade grade;
             grade.exposure = 0.8;
             q.clips.edit(0).grade = grade;
             addPhantomVideo(q, 3, 1);
         }, true},
        {"the file replaced, the later clip moved", [&] {
             const fs::path incoming = fixtures->folder().path() / "engine-incoming.mp4";
             fs::copy_file(bars, incoming, fs::copy_options::overwrite_existing);
             fs::rename(incoming, path);
         }, [](Project& q) { q.clips.edit(1).start += 0.5; }, false},
    };
    for (const Case& c : cases) {
        const av::VideoFrame before = *shown;
        const auto old = engine->player().currentItem();
        ASSERT_TRUE(old);
        const int oldSeeks = old->readerSeeks();
        EXPECT_GT(oldSeeks, 0) << c.name;
        c.before();
        c.edit(p);
        engine->load(p, media, t);
        const auto item = engine->player().currentItem();
        ASSERT_TRUE(item && item != old) << c.name << ": a new item";
        shown = shownFrame(*engine);
        const auto expected = freshFrame(p, t);
        ASSERT_TRUE(shown && expected) << c.name;
        EXPECT_TRUE(samePixels(*shown, *expected)) << c.name;
        EXPECT_FALSE(samePixels(*shown, before)) << c.name << " shows";
        if (c.readersTaken) {
            EXPECT_EQ(old->readerSeeks(), 0) << c.name << ": the old item's reader moved to the new one";
            EXPECT_GE(item->readerSeeks(), oldSeeks) << c.name << ": the same reader, not opened again";
        } else {
            EXPECT_EQ(old->readerSeeks(), oldSeeks) << c.name << ": the reader of the old file stays behind";
            EXPECT_EQ(item->readerSeeks(), 1) << c.name << ": the file opened afresh";
        }
    }
}

// An edit well before the end while playing goes through the spare player: started at an exact host
// time and swapped in, with the old player showing frames meanwhile; the sound goes on untouched.
// The player's readers decode a picture at a time as it is shown, so a full HD clip of 30 pictures a
// second is read on the one thread that keeps pace (which waits as long as the player stands) where an
// export's reader takes as many as suit the machine; the pictures are the same but for their filtering
// (the player's is reduced by block means and then bilinearly where the picture is drawn, an export's
// bicubically): on average within four levels of 255 a colour sample.
TEST_F(PlaybackEngineTest, PlayingDecodesOnPacedThreadsAndExportsOnTheMachines) {
    const auto path = fixtures->get("full-hd.mp4", joined(videoInput("testsrc2", 1920, 1080, 30, 1), h264Options(30)));
    Project p;
    p.width = 320;
    p.height = 180;
    const Uuid asset = addOpened(p, media, path.string());
    ASSERT_FALSE(asset.isNil());
    p.clips.push_back(videoClip(p, asset, 0, 1, 0));
    const double t = 0.5;
    engine->load(p, media, t);
    const auto shown = shownFrame(*engine);
    ASSERT_TRUE(shown);
    const auto item = engine->player().currentItem();
    ASSERT_TRUE(item);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(item->readerThreads(), 1);

    auto built = BuiltTimeline::build(p, media, pictureParameters(p.width, p.height));
    ASSERT_TRUE(built);
    auto exporting = built->makeFrameSource();
    const auto exported = exporting->frame(t);
    ASSERT_TRUE(exported) << exported.error().message;
    if (cores > 2) {
        EXPECT_GT(exporting->readerThreads(), 2);
    }
    EXPECT_LT(testsupport::meanDifference(*shown, *exported), 4.0);
}

TEST_F(PlaybackEngineTest, EditWhilePlayingHandsOffWithoutAGapInTheSound) {
    Project p = soundAndPictures();
    engine->load(p, media, 0);
    settle();
    engine->play();
    const double start = time.now() + engine->audio().latency() + tuning::startMargin;
    playFor(1.0);
    const auto key = engine->audioKey();

    Project edited = p;
    edited.clips.edit(2).start = 3;  // the picture's layout changes, the sound's doesn't
    engine->load(edited, media, 1.0);
    EXPECT_TRUE(engine->handingOff());
    EXPECT_NE(engine->spare().currentItem(), nullptr);
    EXPECT_EQ(engine->audioKey(), key);
    const auto oldItem = engine->player().currentItem();

    ASSERT_TRUE(spinUntil([&] { return engine->swapAt().has_value(); }));
    const double swapAt = *engine->swapAt();
    EXPECT_GT(swapAt, time.now());
    EXPECT_NEAR(engine->spare().itemTime(swapAt), engine->player().itemTime(swapAt), 1e-9);
    playFor(swapAt - time.now() + 0.02);
    EXPECT_FALSE(engine->handingOff());
    EXPECT_NE(engine->player().currentItem(), oldItem);
    EXPECT_EQ(engine->signature(), engine->player().currentItem() ? engine->signature() : std::nullopt);
    EXPECT_NEAR(engine->currentTime(), time.now() - start, 1e-6);
    playFor(0.5);

    std::lock_guard guard(out.lock);
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        if (out.hosts[i] < start + 0.001 || out.hosts[i] > time.now() - 0.01) continue;
        ASSERT_NEAR(out.left[i], 0.1 * (out.hosts[i] - start), 0.002) << "at " << out.hosts[i] - start;
    }
}

// A new look on the timeline that plays (a grade; the editor also rebuilds so when something outside
// the picture changes, a transcript's state, say) keeps the player's item and the frames it has made:
// they play out, and the readers read on from where they stand. Made again, those frames would send
// the readers back to the keyframe before them, and the picture would stand while they read up to it.
TEST_F(PlaybackEngineTest, ANewLookWhilePlayingPlaysOutTheFramesMade) {
    const auto path = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 320, 180, 30, 4), h264Options(90)));
    Project p = oneClip(path);
    engine->load(p, media, 0);
    settle();
    engine->play();
    playFor(1.0);
    const auto item = engine->player().currentItem();
    ASSERT_TRUE(item);
    const double t = engine->currentTime();
    const double frame = 1 / p.fps;
    // The frames ahead are made (the clock stands while the test waits).
    ASSERT_TRUE(spinUntil([&] { return item->isComposed(t + (tuning::frameRingSize - 1) * frame); }));
    const int seeks = item->readerSeeks();

    ColorGrade grade;
    grade.exposure = 0.8;
    p.clips.edit(0).grade = grade;
    engine->load(p, media, t);
    ASSERT_EQ(engine->player().currentItem(), item) << "the same timeline keeps its item";
    for (int k = 0; k < tuning::frameRingSize; ++k)
        EXPECT_TRUE(item->isComposed(t + k * frame)) << "frame " << k << " ahead is still there to show";
    playFor(0.5);
    EXPECT_TRUE(spinUntil([&] { return item->isComposed(engine->currentTime()); }));
    EXPECT_EQ(item->readerSeeks(), seeks) << "the readers read on without going back";
}

// The spare of a hand-off is sought once, to a little ahead of the playhead, and started from where
// that seek put it while it still lies ahead: its readers read from the keyframe before it once. (Sought
// again before the first seek had landed, they read from the keyframe a second time.) A new look for
// the timeline being handed over plays out what the spare has made, as the player does.
TEST_F(PlaybackEngineTest, TheSpareIsSoughtOnceAndKeepsWhatItMade) {
    const auto path = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 320, 180, 30, 4), h264Options(90)));
    Project p = oneClip(path);
    addPhantomVideo(p, 3, 0.5);
    engine->load(p, media, 0);
    settle();
    engine->play();
    playFor(1.0);

    p.clips.edit(1).start = 3.2;  // the picture's layout changes
    engine->load(p, media, engine->currentTime());
    ASSERT_TRUE(engine->handingOff());
    EXPECT_EQ(engine->spare().seekCount(), 1);
    ASSERT_TRUE(spinUntil([&] { return engine->swapAt().has_value(); }));
    EXPECT_EQ(engine->spare().seekCount(), 1) << "started where its first seek put it";
    const auto spareItem = engine->spare().currentItem();
    ASSERT_TRUE(spareItem);
    EXPECT_EQ(spareItem->readerSeeks(), 1);
    const double at = engine->spare().currentTime();
    ASSERT_TRUE(spinUntil([&] { return spareItem->isComposed(at + (tuning::frameRingSize - 1) / p.fps); }));

    ColorGrade grade;
    grade.exposure = 0.8;
    p.clips.edit(0).grade = grade;
    engine->load(p, media, engine->currentTime());
    EXPECT_TRUE(engine->handingOff());
    EXPECT_TRUE(spareItem->isComposed(at)) << "the frame the spare starts with is still there";
    playFor(*engine->swapAt() - time.now() + 0.1);
    EXPECT_FALSE(engine->handingOff());
    EXPECT_EQ(engine->player().currentItem(), spareItem);
    EXPECT_EQ(spareItem->readerSeeks(), 1) << "its readers read on from where they stood";
}

TEST_F(PlaybackEngineTest, EditNearTheEndReplacesTheItemDirectly) {
    Project p = solids(3);
    addPhantomVideo(p, 0, 1);
    engine->load(p, media, 0);
    settle();
    engine->play();
    playFor(2.5);
    const auto oldItem = engine->player().currentItem();
    Project edited = p;
    edited.clips.edit(1).start = 0.5;
    engine->load(edited, media, engine->currentTime());
    EXPECT_FALSE(engine->handingOff());
    EXPECT_NE(engine->player().currentItem(), oldItem);
    EXPECT_EQ(engine->afterSeek(), PlaybackEngine::AfterSeek::pictureToSound);
}

// A loop wraps through the primed spare at the loop end: `wrapped` once per wrap, and the swapped
// player runs from the loop start from the instant the spare was started, however late the display
// refresh that performs the swap comes. The project has no sound, so the sound clock never records a
// wrap: the drift check (held back while the swap was scheduled, so due on the swap's own tick) must
// not send the picture back to the loop end.
TEST_F(PlaybackEngineTest, LoopWrapsThroughTheSpare) {
    engine->load(solids(6), media, 1);
    settle();
    engine->setLoopSpan(TimeRange{1, 2});
    ASSERT_TRUE(spinUntil([&] { return engine->spareReady(); }));
    engine->play();
    playFor(0.9);
    EXPECT_FALSE(engine->takeWrapped());
    for (int i = 0; i < 100 && !engine->swapAt(); ++i) playFor(0.01);
    ASSERT_TRUE(engine->swapAt());
    const double swapAt = *engine->swapAt();
    EXPECT_NEAR(engine->player().hostTime(2.0).value_or(0), swapAt, 1e-9);
    EXPECT_FALSE(engine->takeWrapped());

    // The refresh that performs the swap comes 50 ms late.
    refreshAt(swapAt + 0.05);
    ASSERT_TRUE(engine->takeWrapped());
    EXPECT_FALSE(engine->swapAt());
    EXPECT_NEAR(engine->currentTime(), 1.05, 1e-6);

    // On through the next drift check: in step with the clock inside the loop, no further wrap.
    for (int i = 0; i < 60; ++i) {
        playFor(0.01);
        ASSERT_NEAR(engine->currentTime(), 1.0 + (time.now() - swapAt), 1e-6) << "at " << time.now() - swapAt;
        ASSERT_FALSE(engine->takeWrapped());
    }
    EXPECT_EQ(engine->rate(), 1);

    // Clearing the loop while playing removes the end and empties the spare.
    engine->setLoopSpan(std::nullopt);
    EXPECT_FALSE(engine->player().currentItem()->forwardPlaybackEnd());
    EXPECT_EQ(engine->spare().currentItem(), nullptr);
}

TEST_F(PlaybackEngineTest, SoundKeyIgnoresMuteUnlessATrackDucks) {
    Project p = solids(4);
    addRamp(p, 4);
    engine->load(p, media, 0);
    const auto key = engine->audioKey();
    p.audioTracks.edit(0).muted = true;
    engine->load(p, media, 0);
    EXPECT_EQ(engine->audioKey(), key);
    EXPECT_EQ(engine->audible().at(p.audioTracks[0].id), false);

    p.audioTracks.edit(1).duckUnder = p.audioTracks[0].id;
    engine->load(p, media, 0);
    const auto ducking = engine->audioKey();
    p.audioTracks.edit(0).muted = false;
    engine->load(p, media, 0);
    EXPECT_NE(engine->audioKey(), ducking);
}

TEST_F(PlaybackEngineTest, LaneRatesFollowMostOfEachTracksSound) {
    Project p;
    auto assetAt = [&](double rate) {
        const Uuid id = Uuid::random();
        auto runtime = std::make_shared<MediaRuntime>(std::make_shared<av::MediaFileInfo>());
        runtime->audioRate = rate;
        media.runtimes[id] = runtime;
        return id;
    };
    auto clipOf = [&](const Uuid& asset, std::size_t track, double seconds) {
        Clip c;
        c.id = Uuid::random();
        c.trackID = p.audioTracks[track].id;
        c.kind = ClipKind::audio;
        c.assetID = asset;
        c.duration = seconds;
        p.clips.push_back(c);
    };
    clipOf(assetAt(44100), 0, 30);
    clipOf(assetAt(48000), 0, 10);
    clipOf(assetAt(4000), 1, 5);
    const Uuid third = addTrack(p, TrackKind::audio);
    const auto table = PlaybackEngine::laneTable(p, media, {{p.audioTracks[0].id, 1}, {p.audioTracks[1].id, 2}});
    EXPECT_EQ(table.at(p.audioTracks[0].id), (AudioStream::TrackSound{1, 44100}));
    EXPECT_EQ(table.at(p.audioTracks[1].id), (AudioStream::TrackSound{2, 48000}));
    EXPECT_EQ(table.at(third), (AudioStream::TrackSound{0, 48000}));
}

TEST_F(PlaybackEngineTest, ScrubPicturesAndStills) {
    Project p = solids(4);
    engine->load(p, media, 0);
    settle();
    std::optional<av::VideoFrame> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    const av::VideoFrame playerFrame = *frame;

    // A solid layer needs no proxy picture.
    EXPECT_TRUE(engine->scrub(2.0, *media.scrubCache));
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    EXPECT_NEAR(engine->shownTime(), 2.0001, 1e-9);

    // A still fills the render size over black, and hiding it brings the player's frame back.
    QImage red(40, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    engine->showImage(red, ImageOrientation::up, 0);
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    ASSERT_EQ(frame->width, 320);
    auto pixel = [&](int x, int y) { return (*frame->pixels)[static_cast<std::size_t>(y * frame->bytesPerLine + x * 4 + 2)]; };
    EXPECT_EQ(pixel(160, 90), 255);  // red in the middle
    EXPECT_EQ(pixel(160, 5), 0);     // black above the 4:1 picture
    // Every frame handed out is the one the viewer shows again when it comes back on screen.
    ASSERT_TRUE(engine->lastFrame());
    EXPECT_EQ(engine->lastFrame()->pixels, frame->pixels);
    engine->hideImage();
    frame = engine->frameForDisplay();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels, playerFrame.pixels);
    EXPECT_EQ(engine->lastFrame()->pixels, playerFrame.pixels);
    EXPECT_FALSE(engine->frameForDisplay());

    // Playing: no scrub pictures.
    engine->play();
    EXPECT_FALSE(engine->scrub(1.0, *media.scrubCache));
}

// Fast jumps: the viewer ends on the picture asked for last. A frame of an earlier seek that is made after
// a later scrub picture has been shown never replaces it; what is asked after a picture (a seek, a still
// hidden again) still shows.
TEST_F(PlaybackEngineTest, TheViewerEndsOnThePictureAskedForLast) {
    QImage red(40, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    enum class Act { exactSeek, fastSeek, scrub, still, hideStill, show };
    struct Step {
        Act act;
        double time = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double shown;
    } cases[] = {
        {"an exact seek's frame made after a later scrub picture", {{Act::exactSeek, 1}, {Act::scrub, 3}, {Act::show}}, 3.0001},
        {"a fast seek's frame likewise", {{Act::fastSeek, 1.5}, {Act::scrub, 2.5}, {Act::show}}, 2.5001},
        {"a seek asked after a shown scrub picture", {{Act::scrub, 3}, {Act::show}, {Act::exactSeek, 2}, {Act::show}}, 2},
        {"a scrub picture made before a later seek", {{Act::scrub, 3}, {Act::exactSeek, 2}, {Act::show}}, 2},
        {"a still over an earlier seek's frame", {{Act::exactSeek, 1}, {Act::still, 0.5}, {Act::show}}, 0.5},
        {"a still hidden again, then a seek",
         {{Act::exactSeek, 1}, {Act::show}, {Act::still, 0.5}, {Act::show}, {Act::hideStill}, {Act::show}, {Act::exactSeek, 2}, {Act::show}},
         2},
        {"a still hidden again", {{Act::exactSeek, 1}, {Act::show}, {Act::still, 0.5}, {Act::show}, {Act::hideStill}, {Act::show}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        engine->load(solids(4), media, 0);
        settle();
        for (const Step& step : c.steps) {
            switch (step.act) {
            case Act::exactSeek:
            case Act::fastSeek:
                // Landed: its frame is made and waits to be shown.
                engine->seek(step.time, step.act == Act::exactSeek);
                settle();
                break;
            case Act::scrub:
                ASSERT_TRUE(engine->scrub(step.time, *media.scrubCache));
                ASSERT_TRUE(spinUntil([&] { return engine->scrubPictureWaiting(); }));
                break;
            case Act::still:
                engine->showImage(red, ImageOrientation::up, step.time);
                ASSERT_TRUE(spinUntil([&] { return engine->scrubPictureWaiting(); }));
                break;
            case Act::hideStill:
                engine->hideImage();
                break;
            case Act::show:
                // Display refreshes until nothing new comes.
                for (int refresh = 0; refresh < 8 && engine->frameForDisplay(); ++refresh) {
                }
                break;
            }
        }
        EXPECT_NEAR(engine->shownTime(), c.shown, 1e-6);
        ASSERT_TRUE(engine->lastFrame());
    }
}

// A proxy picture handed over as JPEG is decoded by the scrub worker; bytes that aren't a picture show
// nothing, and the next picture still comes.
TEST_F(PlaybackEngineTest, ProxyStillsAreDecodedByTheWorker) {
    engine->load(solids(4), media, 0);
    settle();
    std::optional<av::VideoFrame> frame;
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    auto jpegOf = [](Qt::GlobalColor colour) {
        QImage image(40, 10, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        return bytes;
    };
    auto pictureOf = [](const QByteArray& bytes) {
        return ScrubCache::Picture{nullptr, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 0};
    };
    auto middle = [&](int channel) {
        return (*frame->pixels)[static_cast<std::size_t>(90 * frame->bytesPerLine + 160 * 4 + channel)];
    };
    const QByteArray blue = jpegOf(Qt::blue), red = jpegOf(Qt::red), junk("not a picture at all");

    engine->showImage(pictureOf(blue), ImageOrientation::up, 0.5);
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    EXPECT_GT(middle(0), 230);  // BGRA: blue
    EXPECT_LT(middle(2), 25);

    engine->showImage(pictureOf(junk), ImageOrientation::up, 1);
    engine->showImage(pictureOf(red), ImageOrientation::up, 2);
    ASSERT_TRUE(spinUntil([&] { return (frame = engine->frameForDisplay()).has_value(); }));
    EXPECT_GT(middle(2), 230);  // red, never a frame made of the junk
    EXPECT_LT(middle(0), 25);
}

}  // namespace
}  // namespace lumivane
