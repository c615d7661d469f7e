#include "playback/MeterState.h"

#include <cmath>

#include <gtest/gtest.h>

#include "media/MediaStore.h"
#include "model/Project.h"
#include "support/ManualClock.h"

namespace lumivane {
namespace {

using testsupport::ManualClock;

// A project with two audio tracks and a media store whose waveforms the test writes: each asset's
// levels are given per tenth of a second of source.
struct Meters : ::testing::Test {
    ManualClock time;
    MediaStore media;
    MeterState meters{time.clock()};
    Project project;

    Uuid a1() const { return project.audioTracks[0].id; }
    Uuid a2() const { return project.audioTracks[1].id; }

    Uuid asset(std::vector<float> levels, double perSecond = 10) {
        const Uuid id = Uuid::random();
        auto wave = std::make_shared<Waveform>();
        wave->peaksPerSecond = perSecond;
        wave->peaks = levels;
        wave->left = levels;
        wave->right = levels;
        wave->rms = levels;
        media.waveforms[id] = wave;
        return id;
    }
    Clip& place(const Uuid& track, const Uuid& assetID, double start, double duration, double gainDB = 0) {
        Clip c;
        c.id = Uuid::random();
        c.trackID = track;
        c.kind = ClipKind::audio;
        c.assetID = assetID;
        c.start = start;
        c.duration = duration;
        c.gainDB = gainDB;
        project.clips.push_back(c);
        return project.clips.edit(project.clips.size() - 1);
    }
    void update(double at, bool live = true) {
        meters.update(project, media, live, at);
        time.advance(1.0 / 60);
    }
    MeterReading track(const Uuid& id) const {
        auto it = meters.tracks().find(id);
        return it == meters.tracks().end() ? MeterReading::silent() : it->second;
    }
};

TEST_F(Meters, FreshStateIsSilent) {
    EXPECT_TRUE(meters.tracks().empty());
    EXPECT_EQ(meters.master(), MeterReading::silent());
    EXPECT_EQ(meters.masterLeft(), MeterReading::silent());
    EXPECT_EQ(meters.masterRight(), MeterReading::silent());
}

TEST_F(Meters, FullScaleClipReadsZeroAndClipped) {
    place(a1(), asset(std::vector<float>(50, 1.0f)), 0, 5);
    update(1.0);
    EXPECT_NEAR(track(a1()).level, 0, 1e-9);
    EXPECT_TRUE(track(a1()).clipped);
    EXPECT_NEAR(meters.master().level, 0, 1e-9);
    EXPECT_TRUE(meters.master().clipped);
    EXPECT_EQ(track(a2()), MeterReading::silent());
}

TEST_F(Meters, TwoEqualTracksGiveAMasterThreeDecibelsAbove) {
    const Uuid sound = asset(std::vector<float>(50, 0.25f));
    place(a1(), sound, 0, 5);
    place(a2(), sound, 0, 5);
    update(1.0);
    const double each = 20 * std::log10(0.25);
    EXPECT_NEAR(track(a1()).level, each, 1e-9);
    EXPECT_NEAR(track(a2()).level, each, 1e-9);
    EXPECT_NEAR(meters.master().level - each, 10 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(meters.masterLeft().level, meters.master().level, 1e-9);
    EXPECT_FALSE(meters.master().clipped);
}

// A level that stops falls 4 dB per update to −60 (15 updates); the peak stays for 0.5 s and then falls
// 2 dB per update.
TEST_F(Meters, LevelFallsAndPeakHoldsThenFalls) {
    place(a1(), asset(std::vector<float>(20, 1.0f)), 0, 2);
    update(1.0);
    ASSERT_NEAR(track(a1()).level, 0, 1e-9);
    for (int n = 1; n <= 15; ++n) {
        update(3.0);  // past the clip: silence
        EXPECT_NEAR(track(a1()).level, std::max(-4.0 * n, -60.0), 1e-9) << n;
        if (time.now() - 1000 < 0.5) {
            EXPECT_NEAR(track(a1()).peak, 0, 1e-9) << n;
        }
    }
    EXPECT_EQ(track(a1()).level, -60);
    while (time.now() - 1000 <= 0.5 + 1e-9) update(3.0);
    const double held = track(a1()).peak;
    EXPECT_NEAR(held, 0, 1e-9);
    update(3.0);
    EXPECT_NEAR(track(a1()).peak, -2, 1e-9);
    update(3.0);
    EXPECT_NEAR(track(a1()).peak, -4, 1e-9);
    EXPECT_FALSE(track(a1()).clipped);
}

TEST_F(Meters, GainsAtTheSilenceThresholdAndTrackAudibility) {
    struct Case {
        const char* what;
        double clipGain;
        bool muteA1, soloA2;
        bool heard;
    };
    const Case cases[] = {
        {"clip at -60 dB is silent", -60, false, false, false},
        {"clip at -59.4 dB sounds", -59.4, false, false, true},
        {"a muted track is silent", 0, true, false, false},
        {"another track soloed silences this one", 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project = Project();
        MeterState fresh(time.clock());
        place(a1(), asset(std::vector<float>(50, 1.0f)), 0, 5, c.clipGain);
        project.audioTracks.edit(0).muted = c.muteA1;
        project.audioTracks.edit(1).solo = c.soloA2;
        fresh.update(project, media, true, 1.0);
        auto it = fresh.tracks().find(a1());
        ASSERT_NE(it, fresh.tracks().end());
        EXPECT_EQ(it->second.level > -60, c.heard);
        EXPECT_EQ(fresh.master().level > -60, c.heard);
    }
}

TEST_F(Meters, NotLiveReadsSilentAtOnce) {
    place(a1(), asset(std::vector<float>(50, 1.0f)), 0, 5);
    update(1.0);
    ASSERT_GT(meters.master().level, -1);
    update(1.0, false);
    EXPECT_TRUE(meters.stopped());
    EXPECT_EQ(meters.master(), MeterReading::silent());
    EXPECT_EQ(track(a1()), MeterReading::silent());
    EXPECT_EQ(meters.masterRight(), MeterReading::silent());
}

// The window reads the last 30 ms of source before the time, scaled by the clip's speed, fades and
// track gain; a reversed clip reads its waveform back to front.
TEST_F(Meters, WindowFollowsSpeedFadesGainAndReversal) {
    // Levels rise by 0.1 each second of source (one value per second).
    const Uuid rising = asset({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, 1);
    Clip& clip = place(a1(), rising, 10, 4);
    clip.speed = 2;  // timeline 11.5 plays source 3.0
    clip.fadeOut = 1;  // level 0.5 at 13.5
    project.audioTracks.edit(0).gainDB = 20 * std::log10(0.5);
    update(11.5);
    // Window [3.0 − 0.06, 3.0]: values 2 and 3 → 0.4.
    EXPECT_NEAR(track(a1()).level, 20 * std::log10(0.4 * 0.5), 1e-6);

    project.clips.edit(0).reversed = true;
    MeterState fresh(time.clock());
    fresh.update(project, media, true, 11.5);
    // Reversed: source 3.0 reads what was at 8 − 3 = 5 s: values 4 and 5 → 0.6 (window 2.94 … 3.0).
    EXPECT_NEAR(fresh.tracks().at(a1()).level, 20 * std::log10(0.6 * 0.5), 1e-6);
    EXPECT_TRUE(media.reversedWaveforms.count(rising));

    project.clips.edit(0).reversed = false;
    MeterState faded(time.clock());
    faded.update(project, media, true, 13.5);  // source 7.0, half-way through the fade out
    EXPECT_NEAR(faded.tracks().at(a1()).level, 20 * std::log10(0.8 * 0.5 * 0.5), 1e-6);
}

}  // namespace
}  // namespace lumivane
