#include <random>

#include <gtest/gtest.h>

#include "model/ProjectQueries.h"
#include "support/Clips.h"
#include "timeline/ClipHit.h"
#include "timeline/ClipHitIndex.h"
#include "timeline/ClipZone.h"

namespace lumivane {
namespace {

using testsupport::addClip;

constexpr double pps = 100;

QRectF rectOf(double width, double height = 62) { return QRectF(100, 50, width, height); }

Clip faded(double fadeIn, double fadeOut, ClipKind kind = ClipKind::video) {
    Clip c;
    c.kind = kind;
    c.fadeIn = fadeIn;
    c.fadeOut = fadeOut;
    return c;
}

TEST(ClipZoneTest, ZonesOfPoints) {
    struct Case {
        const char* name;
        Clip clip;
        QRectF rect;
        QPointF point;
        ClipZone zone;
    };
    const std::vector<Case> cases{
        // Fade handles need a clip wider than 36 points.
        {"36 points: no handle", faded(0.2, 0), rectOf(36), {120, 55}, ClipZone::body},
        {"37 points: a handle", faded(0.2, 0), rectOf(37), {120, 55}, ClipZone::fadeIn},
        {"only in the top 17 points", faded(0.2, 0), rectOf(100), {120, 67}, ClipZone::body},
        {"no fades: a top corner is an edge", faded(0, 0), rectOf(100), {101, 51}, ClipZone::left},
        // 40 points with 0.2 s fades at 100 pps: both handles 20 points in; the side of the fade-in
        // handle decides.
        {"equal handles, left of them", faded(0.2, 0.2), rectOf(40), {119, 55}, ClipZone::fadeIn},
        {"equal handles, on them", faded(0.2, 0.2), rectOf(40), {120, 55}, ClipZone::fadeOut},
        {"equal handles, right of them", faded(0.2, 0.2), rectOf(40), {126, 55}, ClipZone::fadeOut},
        // 0.3 s in and 0.2 s out on 52 points: handles at 30 and 32, the longer fade wins.
        {"close handles, longer fade in", faded(0.3, 0.2), rectOf(52), {133, 55}, ClipZone::fadeIn},
        {"close handles, longer fade in (left)", faded(0.3, 0.2), rectOf(52), {125, 55}, ClipZone::fadeIn},
        {"far handles, nearer wins", faded(0.2, 0.2), rectOf(100), {178, 55}, ClipZone::fadeOut},
        {"beyond 7 points of a handle", faded(0.2, 0), rectOf(100), {128, 55}, ClipZone::body},
        // Edge bands: a quarter of the width, 2 to 7 points.
        {"4 points: left band", faded(0, 0), rectOf(4), {102, 80}, ClipZone::left},
        {"4 points: right band", faded(0, 0), rectOf(4), {102.5, 80}, ClipZone::right},
        {"wide: 7 points", faded(0, 0), rectOf(200), {107, 80}, ClipZone::left},
        {"wide: beyond 7 points", faded(0, 0), rectOf(200), {107.5, 80}, ClipZone::body},
        {"wide: right band", faded(0, 0), rectOf(200), {293, 80}, ClipZone::right},
        // The gain line of sound at 0 dB on 62 points: 18.6 below the top, hit from 15.1 to 22.1.
        {"gain line, top of reach", faded(0, 0, ClipKind::audio), rectOf(200), {150, 65.11}, ClipZone::gain},
        {"gain line, bottom of reach", faded(0, 0, ClipKind::audio), rectOf(200), {150, 72.09}, ClipZone::gain},
        {"gain line, above reach", faded(0, 0, ClipKind::audio), rectOf(200), {150, 65.0}, ClipZone::body},
        {"gain line, below reach", faded(0, 0, ClipKind::audio), rectOf(200), {150, 72.2}, ClipZone::body},
        {"a video clip has no gain line", faded(0, 0), rectOf(200), {150, 68.6}, ClipZone::body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoneAt(c.clip, c.rect, c.point, pps), c.zone);
    }
}

TEST(ClipZoneTest, GainPositionsAndHandlePlaces) {
    EXPECT_DOUBLE_EQ(gainPosition(0), 0.3);
    EXPECT_NEAR(gainPosition(12), 0.1, 1e-12);
    EXPECT_NEAR(gainPosition(-60), 0.92, 1e-12);
    // Handles keep 6 points inside; on a clip narrower than 12 both sit at right − 6.
    EXPECT_DOUBLE_EQ(fadeHandleX(faded(0.01, 0), true, rectOf(100), pps), 106);
    EXPECT_DOUBLE_EQ(fadeHandleX(faded(5, 0), true, rectOf(100), pps), 194);
    EXPECT_DOUBLE_EQ(fadeHandleX(faded(0.01, 0.01), true, rectOf(10), pps), 104);
    EXPECT_DOUBLE_EQ(fadeHandleX(faded(0.01, 0.01), false, rectOf(10), pps), 104);
}

// Clips on V1 and V2 (one track locked) and A1, as the hit tests see them.
struct HitFixture : ::testing::Test {
    Project project;
    TimelineLayout layout;
    TimelineCoordinates at{pps, 0, 0};

    void SetUp() override {
        addClip(project, project.videoTracks[0].id, ClipKind::video, 0, 2);
        addClip(project, project.videoTracks[0].id, ClipKind::video, 2, 2);
        addClip(project, project.videoTracks[1].id, ClipKind::video, 1, 3);
        addClip(project, project.audioTracks[0].id, ClipKind::audio, 0, 4);
        addClip(project, Uuid::random(), ClipKind::video, 0, 4);  // its track went away
        project.videoTracks.edit(1).locked = true;
        layout = TimelineLayout(project, 62);
    }
};

TEST_F(HitFixture, RulerLockedAndMissingTracksHitNothing) {
    const double v1Middle = at.viewY(layout.row(project.videoTracks[0].id)->y) + 30;
    const double v2Middle = at.viewY(layout.row(project.videoTracks[1].id)->y) + 30;
    EXPECT_FALSE(hitScan(project, layout, at, {50, 25.9}));  // the ruler
    EXPECT_FALSE(hitScan(project, layout, at, {150, v2Middle}));  // locked
    const auto hit = hitScan(project, layout, at, {150, v1Middle});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->clip.id, project.clips[0].id);
    EXPECT_EQ(hit->zone, ClipZone::body);
    EXPECT_EQ(hit->rect, *at.clipRect(project.clips[0], layout));
    // The right edge belongs to the next clip (right edges are outside).
    EXPECT_EQ(hitScan(project, layout, at, {200, v1Middle})->clip.id, project.clips[1].id);
}

TEST_F(HitFixture, OverlapsGoToTheFirstClipInTheProject) {
    // A later clip lying over an earlier one: the earlier in the list still wins.
    addClip(project, project.videoTracks[0].id, ClipKind::video, 0.5, 1);
    std::swap(project.clips.edit(0), project.clips.edit(project.clips.size() - 1));
    const double y = at.viewY(layout.row(project.videoTracks[0].id)->y) + 30;
    const ClipHitIndex index(project, layout);
    EXPECT_EQ(index.hit(project, at, {100, y})->clip.id, project.clips[0].id);
    EXPECT_EQ(hitScan(project, layout, at, {100, y})->clip.id, project.clips[0].id);
}

// The index answers as the scan does, at random points and zoom levels, over overlapping clips of all
// widths (down to the one-point minimum) on every kind of lane.
TEST(ClipHitIndexTest, AnswersAsTheScan) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    Project project;
    addTrack(project, TrackKind::video);
    project.videoTracks.edit(2).locked = true;
    std::vector<Uuid> tracks{newVideoTrackID, newAudioTrackID, Uuid::random()};
    for (const Track& t : project.videoTracks) tracks.push_back(t.id);
    for (const Track& t : project.audioTracks) tracks.push_back(t.id);
    for (int i = 0; i < 400; ++i) {
        const bool tiny = i % 7 == 0;
        Clip& c = addClip(project, tracks[static_cast<std::size_t>(i) % tracks.size()],
                          i % 3 ? ClipKind::video : ClipKind::audio, unit(random) * 60, tiny ? unit(random) * 0.01 : unit(random) * 5);
        c.fadeIn = i % 4 ? 0 : 0.3;
        c.fadeOut = i % 5 ? 0 : 0.2;
        c.gainDB = -unit(random) * 30;
    }
    const TimelineLayout layout(project, 40);
    const ClipHitIndex index(project, layout);
    EXPECT_TRUE(index.builtFrom(project, layout));
    for (const double pps : {0.7, 13.0, 160.0}) {
        const TimelineCoordinates at{pps, unit(random) * 200, unit(random) * 30 - 15};
        for (int i = 0; i < 4000; ++i) {
            const QPointF p(unit(random) * 1500, unit(random) * 420);
            const auto fast = index.hit(project, at, p);
            const auto slow = hitScan(project, layout, at, p);
            ASSERT_EQ(fast.has_value(), slow.has_value()) << p.x() << "," << p.y() << " at " << pps;
            if (fast) {
                ASSERT_EQ(fast->clip.id, slow->clip.id);
                ASSERT_EQ(fast->zone, slow->zone);
                ASSERT_EQ(fast->rect, slow->rect);
            }
        }
    }
    // An edit or another layout makes it stale.
    Project edited = project;
    edited.clips.edit(0).start += 1;
    EXPECT_FALSE(index.builtFrom(edited, layout));
    EXPECT_FALSE(index.builtFrom(project, TimelineLayout(project, 41)));
}

}  // namespace
}  // namespace lumivane
