/*
 * Checks that outlines handed out through WaveformOutlines match what WaveformProfile::points
 * computes directly from the same input. One test walks a single cache through a chain of input,
 * waveform and clip changes, comparing each result with the direct one and with the step before.
 * The other fills a cache with fresh clip ids until it empties itself. Both build their data from
 * a synthetic waveform and a shared base input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/Waveform.h"
#include "model/Uuid.h"
#include "timeline/WaveformOutlines.h"
#include "timeline/WaveformProfile.h"

namespace lumivane {
namespace {

// The sine keeps levels between 0.1 and 0.9 times scale, so they vary along the outline and stay
// above zero; a scale of 1.5 gives about 0.15 to 1.35.
std::shared_ptr<const Waveform> waveformOf(float scale) {
    auto waveform = std::make_shared<Waveform>();
    for (int i = 0; i < 4000; ++i) waveform->rms.push_back(scale * static_cast<float>(0.5 + 0.4 * std::sin(i * 0.05)));
    waveform->peaks = waveform->rms;
    return waveform;
}

WaveformProfile::Input inputOver(const Waveform& waveform) {
    WaveformProfile::Input in;
    in.levels = waveform.rms;
    in.rate = waveform.peaksPerSecond;
    in.origin = 3.25;
    in.spp = 0.05;
    in.visibleLeft = 10;
    in.visibleRight = 160;
    in.height = 40;
    return in;
}

// Whatever was drawn before, the outline handed out is the one the profile makes from the input now: a
// kept outline stands in only for an unchanged input over the same waveform.
TEST(WaveformOutlinesTest, KeptOutlinesFollowEveryChange) {
    const auto waveform = waveformOf(1);
    const auto louder = waveformOf(1.5);
    const auto sameLevelsAnew = waveformOf(1);  // equal levels, another waveform
    const Uuid clip = Uuid::random();
    const Uuid other = Uuid::random();

    struct Step {
        std::string what;
        Uuid clip;
        std::shared_ptr<const Waveform> waveform;
        std::function<void(WaveformProfile::Input&)> change;
        bool differs;  // from the outline of the step before (so the step truly changes something)
    };
    const std::vector<Step> steps{
        {"first", clip, waveform, [](auto&) {}, true},
        {"unchanged", clip, waveform, [](auto&) {}, false},
        {"scrolled", clip, waveform, [](auto& in) { in.origin -= 7; }, true},
        {"zoomed", clip, waveform, [](auto& in) { in.spp *= 1.1; }, true},
        {"partly hidden", clip, waveform, [](auto& in) { in.visibleRight = 90; }, true},
        {"gain", clip, waveform, [](auto& in) { in.amplitude = 0.4; }, true},
        {"row height", clip, waveform, [](auto& in) { in.height = 20; }, true},
        {"peaks", clip, waveform, [](auto& in) { in.halved = true; }, true},
        {"ramped", clip, waveform, [](auto& in) { in.rampSamples = {0.2, 0.4, 0.5, 0.9}; }, true},
        {"ramped otherwise", clip, waveform, [](auto& in) { in.rampSamples = {0.2, 0.4, 0.6, 0.9}; }, true},
        {"new sound", clip, louder, [](auto&) {}, true},
        {"equal sound anew", clip, sameLevelsAnew, [](auto&) {}, true},
        {"another clip", other, louder, [](auto&) {}, true},
        {"first clip again", clip, waveform, [](auto&) {}, true},
        {"first clip unchanged", clip, waveform, [](auto&) {}, false},
    };
    WaveformOutlines outlines;
    std::vector<QPointF> lastPoints;
    // Changes accumulate: origin goes from 3.25 to -3.75 at "scrolled" and stays there for the
    // later steps.
    WaveformProfile::Input in = inputOver(*waveform);  // each step changes one thing of the step before's
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        in.levels = step.waveform->rms;
        step.change(in);
        const std::vector<QPointF>& points = outlines.points(step.clip, step.waveform, in);
        const std::vector<QPointF> direct = WaveformProfile::points(in);
        // Without this, two empty outlines would count as equal and prove nothing.
        ASSERT_GE(direct.size(), 2u);
        EXPECT_EQ(points, direct);
        EXPECT_EQ(points != lastPoints, step.differs);
        // Copies the points, since the next call may rewrite what the reference shows.
        lastPoints = points;
    }
    // Fifteen steps used two clip ids, so a clip's new outline replaces its old one instead of
    // adding an entry.
    EXPECT_EQ(outlines.size(), 2u);
}

TEST(WaveformOutlinesTest, EmptiedWholePastTheLimit) {
    const auto waveform = waveformOf(1);
    WaveformOutlines outlines;
    const WaveformProfile::Input in = inputOver(*waveform);
    // The inclusive bound makes limit + 1 insertions, each under a new id, and none of them
    // triggers the emptying.
    for (std::size_t i = 0; i <= WaveformOutlines::limit; ++i) outlines.points(Uuid::random(), waveform, in);
    EXPECT_EQ(outlines.size(), WaveformOutlines::limit + 1);
    // This insertion finds the size already past the limit: the old entries go first, then the new
    // one is stored, leaving a size of 1 and a usable reference.
    const std::vector<QPointF>& points = outlines.points(Uuid::random(), waveform, in);
    EXPECT_EQ(outlines.size(), 1u);
    EXPECT_EQ(points, WaveformProfile::points(in));
}

}  // namespace
}  // namespace lumivane
