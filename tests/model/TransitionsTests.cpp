/*
 * Checks where a transition between two touching clips lies, what it asks of each clip, and how
 * neighbours are found, then the fade curves of a single clip. The incoming clip carries the
 * transition; transitionSpan places it in time, and transitionEdges turns that span into reveals,
 * conceals and extensions per clip. Dips sit across the cut and need no spare media, while
 * dissolves and wipes lie on one side of it and are limited by the media available there. The
 * indexed neighbour lookup must agree with the plain scans.
 */
#include <limits>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/ProjectQueries.h"
#include "model/Transitions.h"

namespace lumivane {
namespace {

using namespace testing;

// Matches the default rate of sketch(), so the one-frame limits below are measured at the
// project's own rate.
constexpr double frame = 1.0 / 30;
constexpr double plenty = std::numeric_limits<double>::infinity();

// Two clips on V1 (the layout's first and second): the second carries the transition and has `head`
// seconds of media before its start; the first has `tail` seconds of media after its end.
Project cut(const char* layout, TransitionKind kind, double length, double head, double tail) {
    Project p = sketch(layout);
    Clip& in = p.clips.edit(1);
    in.transitionIn = Transition{kind, length};
    // At speed 1 the source start is also the head margin in seconds.
    in.sourceStart = head;
    // The first clip starts at source 0, so its media must last its duration plus the tail; a tail
    // of -1 makes the media run out a second early. With plenty no asset is attached, which leaves
    // the tail unlimited.
    if (tail != plenty) attachMedia(p, 0, p.clips[0].duration + tail);
    return p;
}

TEST(Transitions, SpansAndEdges) {
    using K = TransitionKind;
    struct Case {
        const char* name;
        Project p;
        std::optional<TransitionSpan> span;
    };
    // A dip takes half its length from each side, capped by the shorter clip: next to a 0.2 s
    // clip, 0.5 s per side becomes 0.2 and the span is 0 to 0.4. A dissolve or wipe takes the side
    // with the longer margin, before the cut on a tie, and shrinks to fit: margins of 0.3 and 0.5
    // give 4 to 4.5. Anything under one frame is dropped.
    const Case cases[] = {
        {"dip centred on the cut", cut("V1: 0-4 4-8", K::dipToBlack, 1, 0, 0), TransitionSpan{3.5, 4.5, false}},
        {"dip after a short clip", cut("V1: 0-0.2 0.2-4", K::dipToBlack, 1, 0, 0), TransitionSpan{0, 0.4, false}},
        {"dip of exactly one frame", cut("V1: 0-4 4-8", K::dipToBlack, frame, 0, 0), TransitionSpan{4 - frame / 2, 4 + frame / 2, false}},
        {"dip under one frame", cut("V1: 0-4 4-8", K::dipToBlack, frame * 0.999, 0, 0), std::nullopt},
        {"dissolve before the cut", cut("V1: 0-4 4-8", K::dissolve, 1, 2, 0), TransitionSpan{3, 4, true}},
        {"dissolve after the cut", cut("V1: 0-4 4-8", K::dissolve, 1, 0, 3), TransitionSpan{4, 5, false}},
        {"wipe on the longer margin", cut("V1: 0-4 4-8", K::wipe, 1, 0.3, 0.5), TransitionSpan{4, 4.5, false}},
        {"equal margins: before the cut", cut("V1: 0-4 4-8", K::dissolve, 1, frame, frame), TransitionSpan{4 - frame, 4, true}},
        {"margins under one frame", cut("V1: 0-4 4-8", K::dissolve, 1, 0.01, 0.02), std::nullopt},
        {"margin just under one frame", cut("V1: 0-4 4-8", K::dissolve, 1, frame * 0.999, 0), std::nullopt},
        {"no media after the clip runs out", cut("V1: 0-4 4-8", K::dissolve, 1, 0, -1), std::nullopt},
        {"shorter than a clip", cut("V1: 0-0.5 0.5-4", K::dissolve, 1, 0, 3), TransitionSpan{0.5, 1, false}},
    };
    for (const Case& c : cases) {
        const Clip& a = c.p.clips[0];
        const Clip& b = c.p.clips[1];
        auto span = transitionSpan(c.p, a, b);
        ASSERT_EQ(span.has_value(), c.span.has_value()) << c.name;
        if (!span) {
            EXPECT_EQ(transitionEdges(c.p, a), TransitionEdges{}) << c.name;
            EXPECT_EQ(transitionEdges(c.p, b), TransitionEdges{}) << c.name;
            continue;
        }
        EXPECT_NEAR(span->start, c.span->start, 1e-12) << c.name;
        EXPECT_NEAR(span->end, c.span->end, 1e-12) << c.name;
        EXPECT_EQ(span->beforeCut, c.span->beforeCut) << c.name;

        // Here `in` and `out` are the edges of the incoming and the outgoing clip, not the two
        // ends of one clip.
        TransitionEdges in = transitionEdges(c.p, b);
        TransitionEdges out = transitionEdges(c.p, a);
        K kind = b.transitionIn->kind;
        ASSERT_TRUE(in.reveal) << c.name;
        EXPECT_EQ(in.reveal->kind, kind);
        EXPECT_EQ(in.reveal->end, span->end);
        EXPECT_EQ(in.tailExtension, 0);
        EXPECT_EQ(out.headExtension, 0);
        EXPECT_FALSE(out.reveal);
        // A dip is shared out at the cut: for 3.5 to 4.5 the first clip is concealed from 3.5 to 4
        // and the second revealed from 4 to 4.5, with neither playing beyond its own bounds.
        if (kind == K::dipToBlack) {
            EXPECT_EQ(in.reveal->start, b.start) << c.name;
            EXPECT_EQ(out.conceal, (TransitionEdge{span->start, a.end(), kind})) << c.name;
            EXPECT_EQ(in.headExtension, 0);
            EXPECT_EQ(out.tailExtension, 0);
        } else {
            // The incoming clip is revealed over the whole span, and whichever clip is absent from
            // that side of the cut is extended to cover it: the incoming one's head for 3 to 4,
            // the outgoing one's tail for 4 to 5.
            EXPECT_EQ(in.reveal->start, span->start) << c.name;
            EXPECT_FALSE(out.conceal) << c.name;
            EXPECT_EQ(in.headExtension, span->beforeCut ? b.start - span->start : 0) << c.name;
            EXPECT_EQ(out.tailExtension, span->beforeCut ? 0 : span->end - a.end()) << c.name;
        }
    }
}

TEST(Transitions, OnlyNeighboursWithinHalfAFrameAndNoSound) {
    // Half a frame is about 0.0167 s, so a gap of 0.016 still counts as touching and 0.02 does
    // not.
    Project near = cut("V1: 0-4 4.016-8", TransitionKind::dipToBlack, 1, 0, 0);
    EXPECT_TRUE(transitionEdges(near, near.clips[1]).reveal);
    Project apart = cut("V1: 0-4 4.02-8", TransitionKind::dipToBlack, 1, 0, 0);
    EXPECT_EQ(transitionEdges(apart, apart.clips[1]), TransitionEdges{});
    EXPECT_EQ(transitionEdges(apart, apart.clips[0]), TransitionEdges{});

    Project sound = cut("A1: 0-4 4-8", TransitionKind::dissolve, 1, 2, 0);
    EXPECT_FALSE(transitionSpan(sound, sound.clips[0], sound.clips[1]));
    EXPECT_EQ(transitionEdges(sound, sound.clips[1]), TransitionEdges{});

    // As video, with no head and 3 s of tail, this dissolve would run from 4 to 5; the image's
    // unlimited head margin moves it before the cut.
    Project image = cut("V1: 0-4 4-8", TransitionKind::dissolve, 1, 0, 3);
    image.clips.edit(1).kind = ClipKind::image;  // no end to its media
    EXPECT_EQ(transitionSpan(image, image.clips[0], image.clips[1]), (TransitionSpan{3, 4, true}));
}

TEST(Transitions, ClipAfterAndTailMargin) {
    // The audio clip also starts at 4, but only a clip on the same track may follow. The media
    // lasts 4 + 2.5 = 6.5 s.
    Project p = cut("V1: 0-4 4-8; A1: 4-8", TransitionKind::dissolve, 1, 0, 2.5);
    ASSERT_TRUE(clipAfter(p, p.clips[0]));
    EXPECT_EQ(clipAfter(p, p.clips[0])->id, p.clips[1].id);
    EXPECT_EQ(clipAfter(p, p.clips[1]), nullptr);
    EXPECT_EQ(tailMargin(p, p.clips[0]), 2.5);
    p.clips.edit(0).speed = 2;  // plays 8 s of its 6.5 s of media: none left
    EXPECT_EQ(tailMargin(p, p.clips[0]), 0);
    p.clips.edit(0).freeze = true;
    EXPECT_EQ(tailMargin(p, p.clips[0]), plenty);
    EXPECT_EQ(tailMargin(p, p.clips[1]), plenty);  // no asset
}

// The index answers as the scans: the first clip in project order, within half a frame, on the same track,
// not sound, not the clip itself; and the edges it gives are the scans' edges.
TEST(Transitions, NeighboursFromTheIndexAnswerAsTheScans) {
    Project p = cut("V1: 0-4 4.016-8 8-9; V2: 1-3 3-5; A1: 4-8 8-9", TransitionKind::dissolve, 1, 2, 3);
    // This clip ends at 4.01, closer to 4.016 than the first clip's 4, yet the first clip must win
    // because project order decides, not distance.
    Clip duplicateEnd = p.clips[0];
    duplicateEnd.id = Uuid::random();
    duplicateEnd.start = 2;
    duplicateEnd.duration = 2.01;  // also ends within half a frame of 4.016, later in the list
    p.clips.push_back(duplicateEnd);
    // With equal start and end, this clip would be its own neighbour on both sides if a lookup did
    // not leave out the clip asked about.
    Clip zero = p.clips[0];
    zero.id = Uuid::random();
    zero.start = 9;
    zero.duration = 0;  // starts and ends where the last V1 clip ends
    p.clips.push_back(zero);
    p.clips.edit(2).transitionIn = Transition{TransitionKind::dipToBlack, 0.5};
    // Built after the last edit, since neighbours are compared by address and a later change to
    // the list could alter both the neighbours and where the clips are stored.
    const TransitionNeighbours neighbours(p);
    for (const Clip& c : p.clips) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(neighbours.before(c), clipBefore(p, c));
        EXPECT_EQ(neighbours.after(c), clipAfter(p, c));
        EXPECT_EQ(transitionEdges(p, c, neighbours), transitionEdges(p, c));
    }
    // Guards against the loop passing merely because both lookups find nothing.
    EXPECT_EQ(neighbours.before(p.clips[1]), &p.clips[0]);
    EXPECT_TRUE(transitionEdges(p, p.clips[1], neighbours).reveal);

    // An index of one track answers the same for that track's clips.
    const TransitionNeighbours v1(p, p.videoTracks[0].id);
    for (const Clip& c : p.clips) {
        if (c.trackID != p.videoTracks[0].id) continue;
        SCOPED_TRACE(c.start);
        EXPECT_EQ(v1.before(c), neighbours.before(c));
        EXPECT_EQ(v1.after(c), neighbours.after(c));
    }
}

TEST(FadeLevel, CurvesAndEdges) {
    Clip c;
    c.start = 10;
    c.duration = 4;
    c.fadeIn = 1;
    c.fadeOut = 2;
    c.fadeOutCurve = FadeCurve::smooth;
    // The fades cover 10 to 11 and 12 to 14, so 13 is halfway down; times outside the clip give 0.
    const std::pair<double, double> levels[] = {{9, 0}, {10, 0}, {10.5, 0.5}, {12, 1}, {13, 0.5}, {14, 0}, {15, 0}};
    for (auto [t, level] : levels) EXPECT_DOUBLE_EQ(c.fadeLevel(t), level) << t;

    // Halfway, easeIn gives 0.5 cubed = 0.125 and easeOut its complement, 1 - 0.125 = 0.875.
    const std::pair<FadeCurve, double> halfway[] = {
        {FadeCurve::linear, 0.5}, {FadeCurve::easeIn, 0.125}, {FadeCurve::easeOut, 0.875}, {FadeCurve::smooth, 0.5}};
    for (auto [curve, level] : halfway) {
        c.fadeInCurve = curve;
        EXPECT_DOUBLE_EQ(c.fadeLevel(10.5), level);
    }
    c.fadeOutCurve = FadeCurve::easeIn;  // drops steeply at first: the remaining fraction is shaped
    EXPECT_DOUBLE_EQ(c.fadeLevel(13), 0.125);

    // Without fades the level is 1 even outside the clip, unlike at 9 and 15 above.
    c.fadeIn = c.fadeOut = 0;
    for (double t : {0.0, 12.0, 20.0}) EXPECT_EQ(c.fadeLevel(t), 1);
}

}  // namespace
}  // namespace lumivane
