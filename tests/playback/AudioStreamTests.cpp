#include "playback/AudioStream.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/PlaybackTuning.h"
#include "platform/av/MediaFile.h"
#include "support/SilentOutput.h"
#include "playback/support/ClockSteps.h"
#include "playback/support/SoundFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using av::MediaTime;

// A sound whose value tells its own time: 0.1 × t at second t, so what is heard says which timeline
// time it came from. Its eight seconds from `path` (the fixture's, or a copy) on one track from 0.
std::filesystem::path rampFile(MediaFixtures& fixtures) {
    return fixtures.get("ramp.wav", soundExpression("0.1*t|0.1*t", 8));
}
std::shared_ptr<const av::Composition> rampComposition(const std::filesystem::path& path) {
    auto composition = std::make_shared<av::Composition>();
    place(*composition->addTrack(av::TrackType::audio), soundSource(path), 0, 8, 0, 8);
    return composition;
}
std::shared_ptr<const av::Composition> rampComposition(MediaFixtures& fixtures) {
    return rampComposition(rampFile(fixtures));
}

// The sound stream on a silent output moved by hand.
struct StreamRig : SilentOutput {
    std::unique_ptr<AudioStream> stream = std::make_unique<AudioStream>(device);
    Uuid track = Uuid::random();

    void runFor(double seconds) {
        stepClock(time, seconds, [&] {
            stream->pumpNow();
            device->advanceTo(time.now());
        });
    }
    double startHost() const { return time.now() + stream->latency() + tuning::startMargin; }
};

using AudioStreamTest = SoundFixtureSuite;

// A loop from 2 s to 4 s started at 3 s: the first second plays 3 … 4, then the sound wraps to 2 s
// without a gap; 1.5 s after the start host time the stream is at about 2.5 s.
TEST_F(AudioStreamTest, LoopWrapsWithoutAGapAndSoundTimeFollows) {
    StreamRig rig;
    rig.stream->update(rampComposition(*fixtures), nullptr, {{rig.track, {1, 48000}}}, 8.0);
    rig.stream->setLoop(AudioStream::Loop{2, 4});
    rig.stream->pumpNow();
    const double h = rig.startHost();
    rig.stream->start(3, h);
    rig.runFor(1.7);

    ASSERT_TRUE(rig.stream->soundTime(h + 1.5));
    EXPECT_NEAR(*rig.stream->soundTime(h + 1.5), 2.5, 0.005);
    EXPECT_NEAR(*rig.stream->soundTime(h + 0.5), 3.5, 0.005);
    EXPECT_NEAR(rig.at(h + 0.5), 0.35, 0.002);
    EXPECT_NEAR(rig.at(h + 0.999), 0.3999, 0.002);
    EXPECT_NEAR(rig.at(h + 1.001), 0.2001, 0.002);
    EXPECT_NEAR(rig.at(h + 1.5), 0.25, 0.002);
    // No gap anywhere after the start: every sample carries sound of the loop.
    std::lock_guard guard(rig.lock);
    for (std::size_t i = 0; i < rig.hosts.size(); ++i)
        if (rig.hosts[i] > h + 0.001 && rig.hosts[i] < h + 1.65) {
            ASSERT_GT(rig.left[i], 0.19f) << rig.hosts[i] - h;
        }
}

// A stop and a new start that wait on the stream's queue hide the times of the playback they end: a
// caller comparing the picture with the sound must never be handed the old playback's time (it would
// pull the picture back there).
TEST_F(AudioStreamTest, NoTimeIsGivenOfAPlaybackThatAStopOrStartWaitingOnTheQueueEnds) {
    StreamRig rig;
    rig.stream->update(rampComposition(*fixtures), nullptr, {{rig.track, {1, 48000}}}, 8.0);
    const double first = rig.startHost();
    rig.stream->start(5, first);
    rig.runFor(0.5);
    ASSERT_TRUE(rig.stream->soundTime(first + 0.25));
    EXPECT_NEAR(*rig.stream->soundTime(first + 0.25), 5.25, 0.005);

    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    rig.stream->enqueueForCheck([held] { held.wait(); });
    rig.stream->stop();
    EXPECT_FALSE(rig.stream->soundTime(rig.time.now())) << "stopped, yet the old playback's time is given";
    const double second = rig.startHost();
    rig.stream->start(1, second);
    EXPECT_FALSE(rig.stream->soundTime(second + 0.1));
    EXPECT_FALSE(rig.stream->startHostTime());

    release.set_value();
    rig.stream->pumpNow();
    ASSERT_TRUE(rig.stream->soundTime(second + 0.1));
    EXPECT_NEAR(*rig.stream->soundTime(second + 0.1), 1.1, 0.005);
    EXPECT_EQ(rig.stream->startHostTime(), second);
}

// An edit while playing continues each lane where its queued sound ends: nothing queued is cut, the
// new sound follows on at the right timeline time, and there is no gap.
TEST_F(AudioStreamTest, EditWhilePlayingContinuesWithoutGapOrFlush) {
    StreamRig rig;
    auto composition = rampComposition(*fixtures);
    rig.stream->update(composition, nullptr, {{rig.track, {1, 48000}}}, 8.0);
    const double h = rig.startHost();
    rig.stream->start(0, h);
    rig.runFor(1.0);
    const double editHost = rig.time.now();

    av::AudioMixInputParameters louder(1);
    louder.setVolume(2, MediaTime{0, 60000});
    rig.stream->update(composition, std::make_shared<const av::AudioMix>(av::AudioMix{{louder}}),
                       {{rig.track, {1, 48000}}}, 8.0);
    rig.runFor(1.0);

    std::lock_guard guard(rig.lock);
    double switched = 0;
    for (std::size_t i = 0; i < rig.hosts.size(); ++i) {
        const double t = rig.hosts[i] - h;
        if (t < 0.001 || rig.hosts[i] > rig.time.now() - 0.05) continue;
        const float before = static_cast<float>(0.1 * t), after = 2 * before;
        const bool isBefore = std::abs(rig.left[i] - before) < 0.002;
        const bool isAfter = std::abs(rig.left[i] - after) < 0.004;
        ASSERT_TRUE(isBefore || isAfter) << "at " << t << " heard " << rig.left[i];
        if (isAfter && !isBefore && switched == 0) switched = rig.hosts[i];
        if (switched > 0) {
            ASSERT_TRUE(isAfter) << "the old sound came back at " << t;
        }
    }
    ASSERT_GT(switched, 0);
    // What was queued when the edit came still played.
    EXPECT_GT(switched - editHost, tuning::continuationMargin);
    EXPECT_LT(switched - editHost, tuning::soundLead + 2 * rig.stream->latency() + 0.05);
}

// Many wraps of a short loop keep only the newest eight stretches, and the sound stays inside the loop.
TEST_F(AudioStreamTest, ShortLoopKeepsEightStretches) {
    StreamRig rig;
    rig.stream->update(rampComposition(*fixtures), nullptr, {{rig.track, {1, 48000}}}, 8.0);
    rig.stream->setLoop(AudioStream::Loop{1.0, 1.1});
    const double h = rig.startHost();
    rig.stream->start(1.0, h);
    rig.runFor(1.5);
    EXPECT_EQ(rig.stream->stretchCount(), static_cast<std::size_t>(tuning::stretchesKept));
    const auto t = rig.stream->soundTime(rig.time.now());
    ASSERT_TRUE(t);
    EXPECT_GE(*t, 1.0 - 1e-6);
    EXPECT_LT(*t, 1.1);
    rig.stream->stop();
    rig.stream->pumpNow();  // the stop has been carried out
    EXPECT_FALSE(rig.stream->soundTime(rig.time.now()));
    EXPECT_EQ(rig.stream->stretchCount(), 0u);
}

TEST_F(AudioStreamTest, LanesFollowTracksAudibilityAndStops) {
    StreamRig rig;
    const Uuid other = Uuid::random();
    auto composition = rampComposition(*fixtures);
    rig.stream->update(composition, nullptr, {{rig.track, {1, 48000}}, {other, {0, 48000}}}, 8.0);
    rig.stream->setAudible({{rig.track, false}});
    EXPECT_EQ(rig.stream->laneVolume(rig.track), 0.0f);
    EXPECT_EQ(rig.stream->laneVolume(other), 1.0f);

    // Removed while stopped: gone at once.
    rig.stream->update(composition, nullptr, {{rig.track, {1, 48000}}}, 8.0);
    EXPECT_EQ(rig.stream->laneCount(), 1u);
    // Removed while playing: kept, silent, until the stop.
    rig.stream->update(composition, nullptr, {{rig.track, {1, 48000}}, {other, {0, 48000}}}, 8.0);
    rig.stream->start(0, rig.startHost());
    rig.stream->update(composition, nullptr, {{rig.track, {1, 48000}}}, 8.0);
    EXPECT_EQ(rig.stream->laneCount(), 2u);
    rig.stream->stop();
    EXPECT_EQ(rig.stream->laneCount(), 1u);
    // No composition: the lanes stay, silent.
    rig.stream->update(nullptr, nullptr, {{rig.track, {1, 48000}}}, 8.0);
    EXPECT_EQ(rig.stream->laneCount(), 1u);
}

// A loop over sound whose file goes away while it plays (moved or deleted): the feed that should start
// the next pass can't read it, and the lane falls silent as it would without a loop, instead of
// opening feed after feed for ever on the stream's queue. The stream still answers, stops and goes
// away.
void playLoopWhileTheFileGoesAway(const std::filesystem::path& path) {
    StreamRig rig;
    rig.stream->update(rampComposition(path), nullptr, {{rig.track, {1, 48000}}}, 8.0);
    rig.stream->setLoop(AudioStream::Loop{0.5, 1.0});
    const double h = rig.startHost();
    rig.stream->start(0.5, h);
    rig.runFor(0.2);  // the first pass's reader has the file open; the next pass is not read yet
    std::filesystem::remove(path);
    rig.runFor(1.0);

    EXPECT_NEAR(rig.at(h + 0.25), 0.075, 0.002);  // the first pass played
    {
        std::lock_guard guard(rig.lock);
        std::size_t heard = 0;
        for (std::size_t i = 0; i < rig.hosts.size(); ++i)
            if (rig.hosts[i] > h + 0.501 && rig.hosts[i] < h + 1.0) {
                ++heard;
                EXPECT_EQ(rig.left[i], 0.0f) << "at " << rig.hosts[i] - h;
                if (rig.left[i] != 0.0f) break;
            }
        EXPECT_GT(heard, 20000u);  // the second pass's time was rendered, in silence
    }
    EXPECT_TRUE(rig.stream->soundTime(rig.time.now()));
    rig.stream->stop();
    rig.stream->pumpNow();  // the stop has been carried out
    EXPECT_FALSE(rig.stream->soundTime(rig.time.now()));
}

TEST_F(AudioStreamTest, LoopOverSoundThatCanNoLongerBeReadFallsSilent) {
    TempFolder folder;
    const auto path = folder / "ramp.wav";
    std::filesystem::copy_file(rampFile(*fixtures), path);

    // On a thread of its own, waited for with a time limit: a stream whose queue never comes back
    // can't be stopped or destroyed, so the run ends here with the failure rather than at ctest's limit.
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread run([&] {
        playLoopWhileTheFileGoesAway(path);  // the rig goes away inside, so its destruction is timed too
        finished.set_value();
    });
    if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the sound stream's queue stopped answering";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    run.join();
}

TEST(AudioStreamTimes, FeedStartsOnTheLoopAndTheReadGrid) {
    const auto loop = std::pair{MediaTime::fromSeconds(2), MediaTime::fromSeconds(4)};
    const MediaTime zero{0, 60000};
    struct Case {
        MediaTime from;
        bool wraps;
    };
    const Case cases[] = {
        {MediaTime::fromSeconds(4), true},
        {MediaTime{4 * 48000 - 1, 48000}, true},   // one sample before the loop end
        {MediaTime{4 * 48000 - 2, 48000}, false},  // two samples before
        {MediaTime::fromSeconds(1), false},       // before the loop: plays into it
    };
    for (const Case& c : cases) {
        const auto [from, offset] = AudioStream::loopedStart(c.from, zero, loop, 48000);
        EXPECT_EQ(from == loop.first, c.wraps) << c.from.seconds();
        EXPECT_EQ(offset == MediaTime::fromSeconds(2), c.wraps);
    }
    EXPECT_EQ(AudioStream::loopedStart(MediaTime::fromSeconds(5), zero, std::nullopt, 48000).first,
              MediaTime::fromSeconds(5));

    EXPECT_NEAR(AudioStream::readStart(0.12), 0.0, 1e-12);
    EXPECT_NEAR(AudioStream::readStart(1.37), 1.1, 1e-12);
    EXPECT_NEAR(AudioStream::readStart(0.35), 0.1, 1e-12);
}

}  // namespace
}  // namespace lumivane
