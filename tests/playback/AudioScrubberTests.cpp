#include "playback/AudioScrubber.h"

#include <cmath>
#include <future>
#include <string>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "media/MediaStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "playback/support/ClockSteps.h"
#include "playback/support/SoundFixtures.h"
#include "support/SilentOutput.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A project of sound clips, a scrubber on a silent output moved by hand, and a render queue the test
// can drain or hold.
class AudioScrubberTest : public SoundFixtureSuite {
protected:
    SilentOutput out;
    Project project;
    MediaStore media;
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.scrub-test");
    std::unique_ptr<AudioScrubber> scrubber = std::make_unique<AudioScrubber>(nullptr, out.device, queue);

    // An audio asset from a two-channel sound expression, opened in the media store.
    Uuid addAsset(const std::string& name, const std::string& channels, double seconds) {
        const auto path = fixtures->get(name, soundExpression(channels, seconds));
        auto opened = openMedia(path.string());
        EXPECT_TRUE(opened);
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = path.string();
        asset.kind = MediaKind::audio;
        asset.endSecond = opened ? opened->probe.duration : 0;
        asset.hasAudio = true;
        project.assets.push_back(asset);
        if (opened) media.runtimes[asset.id] = opened->runtime;
        return asset.id;
    }
    void addClip(const Uuid& asset, double start, double duration, double sourceStart = 0) {
        Clip clip;
        clip.id = Uuid::random();
        clip.trackID = project.audioTracks[0].id;
        clip.kind = ClipKind::audio;
        clip.assetID = asset;
        clip.start = start;
        clip.duration = duration;
        clip.sourceStart = sourceStart;
        project.clips.push_back(clip);
    }
    // A 440 Hz tone from 1 s to 3 s at `level` (1: full scale) in the left channel.
    static std::string tone(double level) { return std::to_string(level) + "*sin(2*PI*440*t)*gte(t\\,1)|0"; }
    // A full-scale tone, on the timeline from 0.
    void addTone() { addClip(addAsset("tone.wav", tone(1), 3), 0, 3); }
    // The media of a tone at half the level, opened.
    std::shared_ptr<MediaRuntime> openHalfTone() {
        auto opened = openMedia(fixtures->get("half-tone.wav", soundExpression(tone(0.5), 3)).string());
        EXPECT_TRUE(opened);
        return opened ? opened->runtime : nullptr;
    }

    // Lets every queued render finish and its result arrive.
    void drain() {
        queue->sync([] {});
        QCoreApplication::sendPostedEvents();
    }
    // Holds the render queue until the returned promise is kept.
    std::promise<void> hold() {
        std::promise<void> release;
        queue->async([wait = release.get_future().share()] { wait.wait(); });
        return release;
    }
    // Moves the silent output on by `seconds`.
    void play(double seconds) {
        stepClock(out.time, seconds, [&] { out.device->advanceTo(out.time.now()); });
    }
};

// A sound whose value tells its time (0.2 × t in the left channel, −0.2 × t in the right), placed at
// 1 s from source second 0.5: timeline second t holds 0.2 × (t − 0.5).
TEST_F(AudioScrubberTest, SnippetsComeFromTheirTimelineTimeWithFades) {
    addClip(addAsset("ramp.wav", "0.2*t|-0.2*t", 4), 1, 3, 0.5);
    scrubber->rebuild(project, media);
    drain();
    ASSERT_TRUE(scrubber->ready());

    const auto value = [](double t) { return 0.2 * (t - 0.5); };
    const std::vector<float> s = scrubber->snippet(2.0);
    ASSERT_EQ(s.size(), std::size_t(AudioScrubber::snippetFrames) * 2);
    const auto at = [&](int k) { return value(2.0 + k / 32000.0); };
    // Frame k of the snippet: the timeline's sound at 2 s + k / 32,000, faded in over the first 96
    // frames from nothing and out over the last 159.
    const std::vector<std::pair<int, double>> gains = {
        {0, 0}, {48, 0.5}, {95, 95 / 96.0}, {96, 1}, {1000, 1}, {2400, 1}, {2401, 159 / 160.0},
        {2480, 0.5}, {2559, 1 / 160.0}};
    for (const auto& [k, gain] : gains) {
        EXPECT_NEAR(s[k * 2], at(k) * gain, 0.0002) << k;  // 1 ms of the ramp
        EXPECT_NEAR(s[k * 2 + 1], -at(k) * gain, 0.0002) << k;
    }

    // Before the clip, past the cache and at negative times (played from 0): silence.
    for (double t : {0.3, 10.0, -1.0}) {
        const auto quiet = scrubber->snippet(t);
        EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float v) { return v == 0.0f; })) << t;
    }

    // Through the output: nothing before start(); then each request plays its 80 ms at once, the
    // newer replacing the older.
    scrubber->scrub(2.0);
    play(0.1);
    {
        std::lock_guard guard(out.lock);
        EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float v) { return v == 0.0f; }));
    }
    scrubber->start();
    play(0.05);
    const double first = out.time.now() + out.device->outputLatency();
    scrubber->scrub(2.0);
    play(0.04);
    const double second = out.time.now() + out.device->outputLatency();
    scrubber->scrub(3.0);
    play(0.2);
    EXPECT_NEAR(out.at(first + 0.02), value(2.02), 0.002);
    EXPECT_NEAR(out.at(first + 0.035), value(2.035), 0.002);
    EXPECT_NEAR(out.at(second + 0.02), value(3.02), 0.002);
    EXPECT_NEAR(out.at(second + 0.07), value(3.07), 0.002);
    EXPECT_EQ(out.at(second + 0.085), 0.0f);  // the snippet has ended
    EXPECT_EQ(scrubber->lastSnippet(), 3.0);

    // Silenced: what is still queued is cut off.
    scrubber->scrub(2.5);
    scrubber->silence();
    const double silenced = out.time.now() + out.device->outputLatency();
    play(0.1);
    EXPECT_EQ(out.at(silenced + 0.03), 0.0f);
}

TEST_F(AudioScrubberTest, PeakReadsTheCache) {
    addTone();
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);  // nothing cached yet
    scrubber->rebuild(project, media);
    drain();
    ASSERT_TRUE(scrubber->ready());
    EXPECT_GT(scrubber->peak(1.5, 0.05), 0.97f);
    EXPECT_LE(scrubber->peak(1.5, 0.05), 32767.0f / 32768.0f);
    EXPECT_LT(scrubber->peak(0.2, 0.5), 0.01f);
    EXPECT_EQ(scrubber->peak(4.0, 0.05), 0.0f);
    EXPECT_EQ(scrubber->peak(1.5, 0.0), 0.0f);
}

// The cache is one render per sound-relevant change of the timeline; anything else reuses it, and a
// timeline with no sound to cache empties it.
TEST_F(AudioScrubberTest, OnlyASoundChangeRendersAgain) {
    addTone();
    Clip picture;
    picture.id = Uuid::random();
    picture.trackID = project.videoTracks[0].id;
    picture.kind = ClipKind::video;
    picture.start = 0;
    picture.duration = 2;
    project.clips.push_back(picture);
    scrubber->rebuild(project, media);
    drain();
    ASSERT_TRUE(scrubber->ready());
    const float full = scrubber->peak(1.5, 0.05);

    struct Step {
        const char* name;
        std::function<void(Project&)> edit;
        int renders;  // renders started so far
        bool ready;
        float peak;   // at 1.5 s, as a fraction of the first
    };
    const std::vector<Step> steps = {
        {"the same project again", [](Project&) {}, 1, true, 1},
        {"a video clip's grade", [](Project& p) { p.clips.edit(1).grade = ColorGrade{}; }, 1, true, 1},
        {"the track 6 dB down", [](Project& p) { p.audioTracks.edit(0).gainDB = -6; }, 2, true,
         0.501f},
        {"the track muted", [](Project& p) { p.audioTracks.edit(0).muted = true; }, 2, false, 0},
        {"unmuted again", [](Project& p) { p.audioTracks.edit(0).muted = false; }, 3, true, 0.501f},
        // The length alone decides whether there is a cache, even when a picture clip makes it.
        {"a timeline of 45 minutes",
         [](Project& p) { p.clips.edit(1).duration = AudioScrubber::longestTimeline; }, 3, false, 0},
        {"just under 45 minutes",
         [](Project& p) { p.clips.edit(1).duration = AudioScrubber::longestTimeline - 1; }, 4,
         true, 0.501f},
        // The project unchanged, the asset's media replaced: a new runtime under the same id.
        {"the tone's media replaced by one at half the level",
         [this](Project& p) { media.runtimes[p.assets[0].id] = openHalfTone(); }, 5, true,
         0.2505f},
        {"no clips", [](Project& p) { p.clips = {}; }, 5, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(project);
        scrubber->rebuild(project, media);
        drain();
        EXPECT_EQ(scrubber->renders().started, step.renders);
        EXPECT_EQ(scrubber->ready(), step.ready);
        EXPECT_NEAR(scrubber->peak(1.5, 0.05), full * step.peak, 0.01);
    }

    // The media store's sound records count too: an asset no longer open is a change.
    addTone();
    const auto opened = AudioScrubber::fingerprintOf(project, media);
    media.runtimes.erase(project.assets[0].id);
    EXPECT_NE(AudioScrubber::fingerprintOf(project, media), opened);
}

// Emptying the cache cancels the render still waiting or running: its result never becomes the
// cache, and the previous cache is gone at once.
TEST_F(AudioScrubberTest, EmptyingTheCacheCancelsTheRenderInFlight) {
    addTone();
    scrubber->rebuild(project, media);
    drain();
    ASSERT_TRUE(scrubber->ready());

    auto release = hold();
    project.audioTracks.edit(0).gainDB = -6;
    scrubber->rebuild(project, media);  // queued behind the hold
    EXPECT_TRUE(scrubber->ready());     // the old cache stays audible meanwhile
    project.clips = {};
    scrubber->rebuild(project, media);
    EXPECT_FALSE(scrubber->ready());
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);
    release.set_value();
    drain();

    EXPECT_EQ(scrubber->renders().started, 2);
    EXPECT_EQ(scrubber->renders().cancelled, 1);
    EXPECT_EQ(scrubber->renders().stored, 1);
    EXPECT_FALSE(scrubber->ready());
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);
}

// A render that finished for a timeline that has changed since is dropped when it arrives; the render
// for the current timeline then stores its own.
TEST_F(AudioScrubberTest, AResultForAnOlderTimelineIsDropped) {
    addTone();
    scrubber->rebuild(project, media);
    queue->sync([] {});  // rendered, its result on the way to the main thread

    auto release = hold();
    project.audioTracks.edit(0).gainDB = -6;
    scrubber->rebuild(project, media);
    QCoreApplication::sendPostedEvents();  // the first result arrives
    EXPECT_EQ(scrubber->renders().dropped, 1);
    EXPECT_FALSE(scrubber->ready());
    EXPECT_EQ(scrubber->peak(1.5, 0.05), 0.0f);

    release.set_value();
    drain();
    EXPECT_EQ(scrubber->renders().stored, 1);
    EXPECT_TRUE(scrubber->ready());
    EXPECT_NEAR(scrubber->peak(1.5, 0.05), 0.501f, 0.01);
}

}  // namespace
}  // namespace lumivane
