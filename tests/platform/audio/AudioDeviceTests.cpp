#include "platform/audio/AudioDevice.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/PlaybackTuning.h"
#include "support/SilentOutput.h"

namespace lumivane {
namespace {

using testsupport::ManualClock;
using testsupport::SilentOutput;

AudioLane::Chunk sine(double start, double rate, double seconds, double hz, float amplitude = 0.5f) {
    AudioLane::Chunk c;
    c.start = start;
    c.rate = rate;
    c.frames = static_cast<int>(std::lround(seconds * rate));
    c.samples.resize(static_cast<std::size_t>(c.frames) * 2);
    for (int i = 0; i < c.frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
        c.samples[2 * i] = v;
        c.samples[2 * i + 1] = -v;
    }
    return c;
}

AudioLane::Chunk constant(double start, double rate, int frames, float value) {
    AudioLane::Chunk c{start, rate, frames, std::vector<float>(static_cast<std::size_t>(frames) * 2, value)};
    return c;
}

AudioDevice::Options options(std::optional<AudioDevice::Kind> kind, HostClock clock, bool clocked) {
    AudioDevice::Options o;
    o.kind = kind;
    o.clock = std::move(clock);
    o.clocked = clocked;
    return o;
}

// The silent output moved by hand, with one render clock.
struct ManualOutput : SilentOutput {
    std::shared_ptr<RenderSynchronizer> sync = device->makeSynchronizer();

    // Moves the clock and lets the output render up to it.
    void runFor(double seconds) {
        const double end = time.now() + seconds;
        while (time.now() < end - 1e-12) {
            time.advance(tuning::silentPeriod);
            device->advanceTo(time.now());
        }
    }
};

// Lanes keep the rate they are given (scrub sound at 32 kHz, timeline sound at 44.1 or 48 kHz) and are
// resampled to the output's rate: a 1 kHz tone comes out as a 1 kHz tone at 48 kHz.
TEST(AudioDeviceTest, LanesOfAnyRateAreResampledToTheOutputRate) {
    for (double rate : {32000.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        ManualOutput out;
        auto lane = std::make_shared<AudioLane>();
        out.sync->addLane(lane);
        const double h = out.time.now() + 0.05;
        for (int k = 0; k < 5; ++k) {  // in pieces, as a reader delivers them
            auto piece = sine(0, rate, 0.1, 1000);
            const double skip = k * 0.1;
            piece.start = skip;
            for (int i = 0; i < piece.frames; ++i) {
                const float v = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * (skip + i / rate)));
                piece.samples[2 * i] = v;
                piece.samples[2 * i + 1] = -v;
            }
            lane->enqueue(std::move(piece));
        }
        out.sync->setRate(1, 0, h);
        out.runFor(0.6);

        const std::size_t first = out.indexAt(h);
        ASSERT_GT(out.left.size(), first + 20000);
        for (std::size_t i = 0; i < first; ++i) ASSERT_EQ(out.left[i], 0.0f) << "before the start";
        double worst = 0;
        for (std::size_t i = first + 4; i < first + 20000; ++i) {
            const double t = out.hosts[i] - h;
            const double expected = 0.5 * std::sin(2 * std::numbers::pi * 1000 * t);
            worst = std::max(worst, std::abs(out.left[i] - expected));
            ASSERT_FLOAT_EQ(out.right[i], -out.left[i]);
        }
        EXPECT_LT(worst, 0.01);
    }
}

// Sound plays on the exact host instant its render time comes round, and a lane's volume and flush
// act on what is heard.
TEST(AudioDeviceTest, SoundStartsAtItsHostTimeAndLanesObeyVolumeAndFlush) {
    ManualOutput out;
    auto a = std::make_shared<AudioLane>(), b = std::make_shared<AudioLane>();
    out.sync->addLane(a);
    out.sync->addLane(b);
    a->enqueue(constant(2.0, 48000, 48000, 0.25f));  // render seconds 2 … 3
    b->enqueue(constant(2.0, 48000, 48000, 0.5f));
    b->setVolume(0);
    const double h = out.time.now() + 0.1;
    out.sync->setRate(1, 1.5, h);  // render second 2 is heard at h + 0.5
    out.runFor(0.8);

    const std::size_t starts = out.indexAt(h + 0.5);
    EXPECT_EQ(out.left[starts - 1], 0.0f);
    EXPECT_FLOAT_EQ(out.left[starts + 1], 0.25f);  // b is silenced by its volume
    b->setVolume(1);
    out.runFor(0.1);
    EXPECT_FLOAT_EQ(out.left.back(), 0.75f);
    a->flush();
    b->flush();
    out.runFor(0.05);
    EXPECT_EQ(out.left.back(), 0.0f);
    EXPECT_FALSE(a->queuedEnd());
}

// Pieces whose stamps differ from their neighbour's end only by rounding join without a silent sample.
TEST(AudioDeviceTest, PiecesJoinWithinRoundingWithoutAGap) {
    ManualOutput out;
    auto lane = std::make_shared<AudioLane>();
    out.sync->addLane(lane);
    double start = 0;
    for (int k = 0; k < 40; ++k) {
        auto piece = constant(start + (k % 2 ? 1e-12 : -1e-12), 48000, 1024, 0.5f);
        start += 1024 / 48000.0;
        lane->enqueue(std::move(piece));
    }
    const double h = out.time.now() + 0.013;  // a start phase off the output's sample grid
    out.sync->setRate(1, 0, h);
    out.runFor(0.8);
    const std::size_t first = out.indexAt(h) + 1;
    for (std::size_t i = first; i < first + 30000; ++i) ASSERT_FLOAT_EQ(out.left[i], 0.5f) << i - first;
}

// The render clock is a line over host time; stopping freezes it where it stands, and nothing plays.
TEST(AudioDeviceTest, RenderClockMapsHostTimeBothWays) {
    ManualClock time(50);
    RenderSynchronizer sync(time.clock());
    EXPECT_FALSE(sync.hostTime(1.0));
    sync.setRate(1, 3.0, 52.0);
    EXPECT_DOUBLE_EQ(sync.renderTime(53.5), 4.5);
    EXPECT_DOUBLE_EQ(*sync.hostTime(4.5), 53.5);
    time.set(54);
    EXPECT_DOUBLE_EQ(sync.currentTime(), 5.0);
    sync.setRate(0);
    time.set(60);
    EXPECT_DOUBLE_EQ(sync.currentTime(), 5.0);
    EXPECT_EQ(sync.rate(), 0);
}

// A lane's queue is bounded, and played sound leaves it.
TEST(AudioDeviceTest, LaneTakesSoundUntilItsQueueIsFull) {
    ManualOutput out;
    auto lane = std::make_shared<AudioLane>();
    out.sync->addLane(lane);
    double end = 0;
    while (lane->isReadyForMoreData(0)) {
        lane->enqueue(constant(end, 44100, 4410, 0.1f));
        end += 0.1;
    }
    EXPECT_NEAR(end, tuning::laneQueueLimit, 0.11);
    EXPECT_NEAR(*lane->queuedEnd(), end, 1e-9);
    out.sync->setRate(1, 0, out.time.now());
    out.runFor(0.5);
    EXPECT_TRUE(lane->isReadyForMoreData(out.sync->currentTime()));
}

// The silent output consumes sound on its own clock thread at the host clock's pace.
TEST(AudioDeviceTest, ClockedSilentOutputKeepsRealTime) {
    std::mutex lock;
    std::vector<double> hosts;
    auto device = AudioDevice::open(options(AudioDevice::Kind::silent, {}, true));  // stops before those go
    EXPECT_EQ(device->kind(), AudioDevice::Kind::silent);
    EXPECT_DOUBLE_EQ(device->outputLatency(), tuning::silentLatency);
    device->setTap([&](const float*, int frames, double host) {
        std::lock_guard guard(lock);
        for (int i = 0; i < frames; ++i) hosts.push_back(host + i / device->sampleRate());
    });
    const double start = device->clock().now();
    const auto rendered = [&] {
        std::lock_guard guard(lock);
        return static_cast<double>(hosts.size()) / device->sampleRate();
    };
    // Until 0.3 s of sound has gone out (a minute only guards against hanging), however busy the machine.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (rendered() < 0.3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->setTap(nullptr);
    const double span = device->clock().now() - start;
    ASSERT_GE(rendered(), 0.3);
    // Never ahead of the clock: no more sound than the time that passed (and a buffer's worth).
    EXPECT_LE(rendered(), span + 0.1);
    for (std::size_t i = 1; i < hosts.size(); ++i) ASSERT_NEAR(hosts[i] - hosts[i - 1], 1 / device->sampleRate(), 1e-9);
}

TEST(AudioDeviceTest, EnvironmentSelectsTheSilentOutput) {
    ::setenv("LUMIVANE_AUDIO", "silent", 1);
    auto device = AudioDevice::open(options(std::nullopt, {}, false));
    ::unsetenv("LUMIVANE_AUDIO");
    EXPECT_EQ(device->kind(), AudioDevice::Kind::silent);
    EXPECT_EQ(device->sampleRate(), tuning::outputRate);
    EXPECT_FALSE(device->standsInForDevice());  // asked for, not a stand-in
}

// Only the silent output that replaces a device that could not be opened says it stands in. (On a
// machine with a sound device PortAudio opens it; on one without, the silent output comes instead.)
TEST(AudioDeviceTest, TheSilentOutputSaysWhenItStandsInForAMissingDevice) {
    auto asked = AudioDevice::open(options(AudioDevice::Kind::silent, {}, false));
    EXPECT_FALSE(asked->standsInForDevice());
    auto device = AudioDevice::open(options(AudioDevice::Kind::portAudio, {}, false));
    EXPECT_EQ(device->standsInForDevice(), device->kind() == AudioDevice::Kind::silent);
}

}  // namespace
}  // namespace lumivane
