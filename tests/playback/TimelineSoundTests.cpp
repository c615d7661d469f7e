#include <gtest/gtest.h>

#include "media/MediaStore.h"
#include "playback/LoudnessMeter.h"
#include "playback/support/SoundFixtures.h"
#include "render/BuiltTimeline.h"

namespace lumivane {
namespace {

// From a project to the loudness of its sound: the build's sound side, the composition reader and
// the meter together.
class TimelineSound : public testsupport::SoundFixtureSuite {
protected:
    Project project;
    MediaStore media;
    MediaAsset asset;

    void SetUp() override {
        // A 1 kHz sine peaking at 0.1 in the left channel: −23 LUFS as it is.
        const auto path = fixtures->get("tone.wav", testsupport::soundExpression("0.1*sin(2*PI*1000*t)|0", 6));
        auto opened = openMedia(path.string());
        ASSERT_TRUE(opened);
        asset.id = Uuid::random();
        asset.path = path.string();
        asset.kind = MediaKind::audio;
        asset.endSecond = opened->probe.duration;
        asset.hasAudio = true;
        project.assets.push_back(asset);
        media.runtimes[asset.id] = opened->runtime;
    }

    Clip& add(double start, double duration, double speed) {
        Clip clip;
        clip.id = Uuid::random();
        clip.trackID = project.audioTracks[0].id;
        clip.kind = ClipKind::audio;
        clip.assetID = asset.id;
        clip.start = start;
        clip.duration = duration;
        clip.speed = speed;
        project.clips.push_back(clip);
        return project.clips.edit(project.clips.size() - 1);
    }

    std::optional<LoudnessReading> loudness() {
        BuiltTimeline::Parameters sound;
        sound.video = false;
        sound.audio = true;
        sound.renderWidth = 16;
        sound.renderHeight = 16;
        const auto built = BuiltTimeline::build(project, media, sound);
        if (!built) return std::nullopt;
        return LoudnessMeter::integratedLoudness(*built);
    }
};

TEST_F(TimelineSound, LevelsSpeedAndMuteReachTheMeasuredMix) {
    add(0, 5, 1);
    auto reading = loudness();
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->loudness, -23.0, 0.1);

    project.audioTracks.edit(0).gainDB = -6;
    reading = loudness();
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->loudness, -29.0, 0.1);
    EXPECT_NEAR(reading->peak, -26.0, 0.05);

    // Twice as fast, pitch kept: the same tone, so the same loudness.
    project.audioTracks.edit(0).gainDB = 0;
    project.clips = {};
    add(0, 2.5, 2);
    reading = loudness();
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->loudness, -23.0, 0.15);

    // A muted track is left out of an export's mix: nothing to measure.
    project.audioTracks.edit(0).muted = true;
    EXPECT_FALSE(loudness());
}

}  // namespace
}  // namespace lumivane
