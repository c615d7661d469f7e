/*
 * Checks the opacity, time and transform rules of a layer built from a clip. Each test sets up a
 * clip, with transition edges where they matter, passes it through layerOf and asks the resulting
 * layer for its values. The layer is made anew for each check or group of checks, so a change to
 * the clip or its edges counts only after another layerOf call.
 */
#include <gtest/gtest.h>

#include "render/RenderLayer.h"

namespace lumivane {
namespace {

RenderLayer layerOf(const Clip& clip, TransitionEdges edges = {}) {
    return RenderLayer::make(clip, RenderLayer::Color{}, nullptr, SourceColor::standard, edges, std::nullopt);
}

Clip clipAt(double start, double duration) {
    Clip c;
    c.kind = ClipKind::solid;
    c.start = start;
    c.duration = duration;
    return c;
}

TEST(RenderLayer, FadeCurvesShapeTheOpacity) {
    struct Case {
        FadeCurve curve;
        double expected;
    };
    // The sample lies a quarter into the 1 s fade, U = 0.25: easeIn gives U³ = 0.015625, easeOut 1
    // − 0.75³ = 0.578125 and smooth U²(3 − 2U) = 0.15625.
    for (const Case& c : {Case{FadeCurve::linear, 0.25}, Case{FadeCurve::easeIn, 0.015625},
                          Case{FadeCurve::easeOut, 0.578125}, Case{FadeCurve::smooth, 0.15625}}) {
        Clip clip = clipAt(10, 5);
        clip.fadeIn = 1;
        clip.fadeInCurve = c.curve;
        EXPECT_NEAR(layerOf(clip).opacity(10.25), c.expected, 1e-12) << rawValue(c.curve);
    }
    Clip plain = clipAt(10, 5);
    EXPECT_EQ(layerOf(plain).opacity(10), 1);
    EXPECT_EQ(layerOf(plain).opacity(14.999), 1);

    Clip both = clipAt(0, 2);
    both.fadeIn = 2;
    both.fadeOut = 2;
    // At 1.5 s the fade-in stands at 0.75 and the fade-out at 0.25; multiplying them would give
    // 0.1875.
    EXPECT_NEAR(layerOf(both).opacity(1.5), 0.25, 1e-12) << "the smaller of overlapping fades";
}

TEST(RenderLayer, TransitionsRevealAndConceal) {
    Clip clip = clipAt(10, 5);
    TransitionEdges dissolve;
    dissolve.headExtension = 1;
    dissolve.reveal = TransitionEdge{9, 10, TransitionKind::dissolve};
    const RenderLayer in = layerOf(clip, dissolve);
    EXPECT_EQ(in.start, 9);
    EXPECT_EQ(in.end, 15);
    EXPECT_EQ(in.fadeStart, 10);
    EXPECT_NEAR(in.opacity(9.5), 0.5, 1e-12) << "the raw time drives the reveal, inside the lead";

    // The fade-in counts from fadeStart, 10, not from the extended start, 9, so at 9.5 it has not
    // begun.
    Clip faded = clip;
    faded.fadeIn = 1;
    EXPECT_EQ(layerOf(faded, dissolve).opacity(9.5), 0) << "a fade-in keeps the lead invisible";

    TransitionEdges wipe = dissolve;
    wipe.reveal->kind = TransitionKind::wipe;
    EXPECT_EQ(layerOf(clip, wipe).opacity(9.5), 1) << "a wipe crops instead";

    TransitionEdges dip;
    dip.conceal = TransitionEdge{14, 15, TransitionKind::dipToBlack};
    EXPECT_NEAR(layerOf(clip, dip).opacity(14.75), 0.25, 1e-12);

    // An edge of 1e-7 s has to act as a step: 0 just before it, 1 just after.
    TransitionEdges step;
    step.reveal = TransitionEdge{10, 10 + 1e-7, TransitionKind::dissolve};
    EXPECT_EQ(layerOf(clip, step).opacity(10 - 1e-9), 0);
    EXPECT_EQ(layerOf(clip, step).opacity(10 + 2e-6), 1);
}

TEST(RenderLayer, IdentityTransformIsDroppedUnlessItZooms) {
    Clip clip = clipAt(0, 5);
    clip.transform = ClipTransform{1, 0, 0, std::nullopt};
    EXPECT_FALSE(layerOf(clip).transform);
    clip.transform->zoom = ZoomMove::make(ZoomMove::Mode::zoomIn, 5);
    EXPECT_TRUE(layerOf(clip).transform);
    clip.transform = ClipTransform{1.2, 0, 0, std::nullopt};
    EXPECT_TRUE(layerOf(clip).transform);
}

}  // namespace
}  // namespace lumivane
