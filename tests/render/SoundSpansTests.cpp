#include <vector>

#include <gtest/gtest.h>

#include "render/SoundSpans.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

// Waveform levels at 200 peaks per second: `level` over the listed source stretches, silence elsewhere.
struct Levels {
    std::vector<float> peaks;

    Levels(double seconds, std::vector<std::pair<double, double>> loud, float level = 0.5f)
        : peaks(std::size_t(seconds * 200), 0.0f) {
        for (auto [from, to] : loud)
            for (std::size_t i = std::size_t(from * 200); i < std::size_t(to * 200) && i < peaks.size(); ++i)
                peaks[i] = level;
    }
    ClipPeaksLookup lookup() const {
        return [this](const Clip&) { return std::optional<ClipPeaks>(ClipPeaks{200, peaks}); };
    }
};

struct SpansTest : ::testing::Test {
    Project project;
    Uuid track = project.audioTracks[0].id;

    Clip& add(double start, double duration, ClipKind kind = ClipKind::audio) {
        return testsupport::addClip(project, track, kind, start, duration, Uuid::random());
    }
};

// Each 0.05 s step reads the peaks from its start to its end, both included, so a loud stretch of the
// waveform may open its span one step early and close it one step late.
constexpr double oneStep = 0.05 + 1e-9;

void expectSpans(const std::vector<SoundSpan>& got, const std::vector<SoundSpan>& expected,
                 double tolerance = oneStep) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, expected[i].start, tolerance) << i;
        EXPECT_NEAR(got[i].end, expected[i].end, tolerance) << i;
    }
}

TEST_F(SpansTest, GapsShorterThanTheMergeGapJoinSpans) {
    // Loud 1–2 s and 2.3–3 s (0.3 s apart), then 3.5–4 s (0.5 s after).
    const Levels levels(6, {{1, 2}, {2.3, 3}, {3.5, 4}});
    add(0, 5);
    expectSpans(LoudnessMeter::soundSpans(track, project, levels.lookup()), {{1, 3}, {3.5, 4}});
}

TEST_F(SpansTest, LoudToTheEndClosesAtTheClipEnd) {
    const Levels levels(10, {{0, 10}});
    add(2, 1.23);
    expectSpans(LoudnessMeter::soundSpans(track, project, levels.lookup()), {{2, 3.23}}, 1e-12);
}

TEST_F(SpansTest, GainFadesSpeedAndKindDecide) {
    const Levels levels(10, {{0, 10}}, 0.08f);
    {
        Clip& clip = add(0, 2);
        clip.gainDB = -60;  // silent however loud
    }
    EXPECT_TRUE(LoudnessMeter::soundSpans(track, project, levels.lookup()).empty());

    project.clips = {};
    add(0, 2, ClipKind::video);  // pictures carry no sound here
    EXPECT_TRUE(LoudnessMeter::soundSpans(track, project, levels.lookup()).empty());

    // A linear 1 s fade in: 0.08 × U rises past 0.03 after U = 0.375, so the first loud step is 0.4.
    project.clips = {};
    add(0, 2).fadeIn = 1;
    expectSpans(LoudnessMeter::soundSpans(track, project, levels.lookup()), {{0.4, 2}}, 1e-9);

    // At double speed, source 4–6 s plays at timeline 2–3 s.
    const Levels later(10, {{4, 6}});
    project.clips = {};
    Clip& fast = add(0, 4);
    fast.speed = 2;
    expectSpans(LoudnessMeter::soundSpans(track, project, later.lookup()), {{2, 3}});
}

TEST_F(SpansTest, ClipsWithoutLevelsAreSkipped) {
    add(0, 2);
    const ClipPeaksLookup none = [](const Clip&) { return std::optional<ClipPeaks>(); };
    EXPECT_TRUE(LoudnessMeter::soundSpans(track, project, none).empty());
}

TEST(DuckGain, FallsBeforeHoldsInsideAndRecoversAfterASpan) {
    const std::vector<SoundSpan> spans{{10, 12}};
    const std::pair<double, double> table[] = {
        {9.0, 1}, {9.85, 1}, {9.925, 0.625}, {10, 0.25}, {11, 0.25}, {12, 0.25}, {12.25, 0.625}, {12.5, 1}, {13, 1},
    };
    for (auto [t, gain] : table) EXPECT_NEAR(duckGain(spans, t, 0.25), gain, 1e-9) << t;

    // Two spans whose ramps overlap: the lower gain wins (the release of the first against the fall
    // into the second).
    const std::vector<SoundSpan> two{{10, 12}, {12.6, 13}};
    EXPECT_NEAR(duckGain(two, 12.46, 0.25), 0.25 + 0.46 / 0.5 * 0.75, 1e-9);
    EXPECT_NEAR(duckGain(two, 12.47, 0.25), 0.25 + 0.13 / 0.15 * 0.75, 1e-9);
    EXPECT_DOUBLE_EQ(duckGain({}, 5, 0.25), 1);
}

}  // namespace
}  // namespace lumivane
