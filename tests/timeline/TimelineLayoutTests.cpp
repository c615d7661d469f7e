/*
 * Checks where a timeline puts its rows, bands and divider, and how view positions map back to
 * tracks and times. The first tests build a layout from a project and a row height and compare
 * exact offsets in content space. The later ones put a scroll position and a scale on top of such
 * a layout and ask for lanes, times and clip rectangles. The offsets come from one stacking order:
 * optional caption lane, new-video band, video rows, divider, audio rows, new-audio band.
 */
#include <gtest/gtest.h>

#include "model/ProjectQueries.h"
#include "support/Clips.h"
#include "timeline/TimelineCoordinates.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {
namespace {

using Kind = TimelineLane::Kind;

// V1 and V2 over A1, as the worked example has them.
Project twoVideoOneAudio() {
    // A default project starts with two video and two audio tracks, so erasing index 1 leaves A1.
    Project p;
    p.audioTracks.erase(1);
    return p;
}

TEST(TimelineLayoutTest, RowsDividerAndBands) {
    struct Case {
        const char* name;
        Project project;
        double rowHeight;
        std::vector<double> rowYs;
        std::optional<double> captionY;
        double videoZoneY, dividerY, audioZoneY, contentHeight;
    };
    Project empty;
    empty.videoTracks.clear();
    empty.audioTracks.clear();
    Project emptyWithCaptions = empty;
    emptyWithCaptions.captions = CaptionTrack{};
    Project captioned = twoVideoOneAudio();
    captioned.captions = CaptionTrack{true, {}};  // hidden still takes its lane
    Project videoOnly = twoVideoOneAudio();
    videoOnly.audioTracks.clear();
    Project audioOnly = twoVideoOneAudio();
    audioOnly.videoTracks.clear();
    // Each band is 26 high, each row is followed by a gap of 1, the divider takes 9 and a caption
    // lane pushes everything down by 31. In the worked example V2 is at 26, V1 at 26 + 63 = 89,
    // the divider at 152, A1 at 161, the audio band at 224 and the end at 250.
    const std::vector<Case> cases{
        {"worked example", twoVideoOneAudio(), 62, {26, 89, 161}, std::nullopt, 0, 152, 224, 250},
        {"with captions", captioned, 62, {57, 120, 192}, 0, 31, 183, 255, 281},
        {"no tracks", empty, 62, {}, std::nullopt, 0, 26, 35, 61},
        {"no tracks, captions", emptyWithCaptions, 62, {}, 0, 31, 57, 66, 92},
        {"video only", videoOnly, 62, {26, 89}, std::nullopt, 0, 152, 161, 187},
        {"audio only", audioOnly, 62, {35}, std::nullopt, 0, 26, 98, 124},
        {"row height kept as is", twoVideoOneAudio(), 40.5, {26, 67.5, 118}, std::nullopt, 0, 109, 159.5, 185.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineLayout layout(c.project, c.rowHeight);
        // This has to be an ASSERT, because the loop below indexes the rows by the expected count
        // and would read past the end of a shorter list.
        ASSERT_EQ(layout.rows.size(), c.rowYs.size());
        for (std::size_t i = 0; i < c.rowYs.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout.rows[i].y, c.rowYs[i]);
            EXPECT_DOUBLE_EQ(layout.rows[i].height, c.rowHeight);
        }
        // Compared as optionals, so a caption lane at 0 is distinct from no caption lane.
        EXPECT_EQ(layout.captionY, c.captionY);
        EXPECT_DOUBLE_EQ(layout.videoZoneY, c.videoZoneY);
        EXPECT_DOUBLE_EQ(layout.dividerY, c.dividerY);
        EXPECT_DOUBLE_EQ(layout.audioZoneY, c.audioZoneY);
        EXPECT_DOUBLE_EQ(layout.contentHeight, c.contentHeight);
    }
}

TEST(TimelineLayoutTest, VideoRowsRunFromTheLastTrackDown) {
    Project p;
    addTrack(p, TrackKind::video);
    const TimelineLayout layout(p, 30);
    ASSERT_EQ(layout.rows.size(), 5u);
    // A row's index is the track's place in its own list, not the row number. Video rows count
    // down from 2 to 0, then audio rows count up from 0.
    EXPECT_EQ(layout.rows[0].track.id, p.videoTracks[2].id);
    EXPECT_EQ(layout.rows[0].index, 2u);
    EXPECT_EQ(layout.rows[2].track.id, p.videoTracks[0].id);
    EXPECT_EQ(layout.rows[2].index, 0u);
    EXPECT_EQ(layout.rows[3].track.id, p.audioTracks[0].id);
    EXPECT_EQ(layout.rows[4].index, 1u);
}

TEST(TimelineLayoutTest, LanesOfTrackIds) {
    Project p = twoVideoOneAudio();
    p.videoTracks.clear();
    const TimelineLayout layout(p, 62);
    // The reserved ids resolve to the bands even when no such track exists. The span is inset by 2
    // at both edges: 2 + 22 + 2 = 26.
    EXPECT_EQ(layout.row(newVideoTrackID), (TimelineLayout::Span{2, 22}));
    Project noAudio = twoVideoOneAudio();
    noAudio.audioTracks.clear();
    const TimelineLayout second(noAudio, 62);
    EXPECT_EQ(second.row(newAudioTrackID), (TimelineLayout::Span{second.audioZoneY + 2, 22}));
    EXPECT_EQ(second.row(noAudio.videoTracks[0].id), (TimelineLayout::Span{89, 62}));
    EXPECT_FALSE(second.row(Uuid::random()));

    // Two tracks with one id: the first row wins, a video row before an audio row.
    Project twins = twoVideoOneAudio();
    twins.audioTracks.edit(0).id = twins.videoTracks[0].id;
    // The audio twin sits at 161, so 89 shows which row was found.
    EXPECT_EQ(TimelineLayout(twins, 62).row(twins.videoTracks[0].id), (TimelineLayout::Span{89, 62}));
}

TEST(TimelineCoordinatesTest, LanesUnderHeights) {
    Project p = twoVideoOneAudio();
    p.captions = CaptionTrack{};
    const TimelineLayout layout(p, 62);  // caption 0, band 31, V2 57, V1 120, divider 183, A1 192, band 255
    // The 16 is a fixed offset of 26 above the content less the scroll of 10.
    const TimelineCoordinates at{100, 0, 10};  // scrolled 10 down: content c lies at c + 16
    struct Case {
        double contentY;
        Kind kind;
        std::optional<Uuid> track;
    };
    // Lanes include their top edge and exclude their bottom. Positions above the first row count
    // as new video, and those past the content's end at 281 still count as new audio.
    const std::vector<Case> cases{
        {5, Kind::newVideo, {}},                       // the caption lane
        {56.9, Kind::newVideo, {}},                    // the new-video band
        {57, Kind::track, p.videoTracks[1].id},        // V2's top
        {119.5, Kind::track, p.videoTracks[1].id},     // the gap under V2 belongs to it
        {120, Kind::track, p.videoTracks[0].id},
        {183.5, Kind::none, {}},                       // the divider
        {191.9, Kind::none, {}},
        {192, Kind::track, p.audioTracks[0].id},
        {255, Kind::newAudio, {}},
        {400, Kind::newAudio, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentY);
        const TimelineLane lane = at.lane(c.contentY + 16, layout);
        EXPECT_EQ(lane.kind, c.kind);
        EXPECT_EQ(lane.track ? std::optional(lane.track->id) : std::nullopt, c.track);
    }
    // V1 is the second row drawn, yet its index is 0.
    EXPECT_EQ(at.lane(120 + 16, layout).index, 0u);
    EXPECT_EQ(at.lane(57 + 16, layout).index, 1u);
}

TEST(TimelineCoordinatesTest, TimesAndClipRectangles) {
    const Project p = twoVideoOneAudio();
    const TimelineLayout layout(p, 62);
    for (const double pps : {0.05, 3.0, 100.0, 2400.0}) {
        const TimelineCoordinates at{pps, 123.4, 0};
        // The tolerance grows with the time, since rounding error does too: about 7.2e-6 at
        // 7201.25.
        for (const double t : {0.0, 1.5, 7201.25}) EXPECT_NEAR(at.timeForX(at.xForTime(t)), t, 1e-9 * (1 + t));
        // The x lies further left than the scroll of 123.4, so the time is negative at every
        // scale; it is not clamped to 0.
        EXPECT_LT(at.timeForX(-200), 0);
    }
    const TimelineCoordinates at{100, 50, 20};
    Clip clip = testsupport::clipOn(p.videoTracks[0].id, ClipKind::video, 2, 0);  // no length at all
    // Left is 2 * 100 - 50 = 150, and top is V1's 89 plus the offset of 26 less the scroll of 20.
    // A zero duration still gets a width of 1.
    EXPECT_EQ(at.clipRect(clip, layout), QRectF(150, 89 + 26 - 20, 1, 62));
    clip.duration = 1.5;
    EXPECT_EQ(at.clipRect(clip, layout), QRectF(150, 95, 150, 62));
    clip.trackID = Uuid::random();  // a track that went away
    EXPECT_FALSE(at.clipRect(clip, layout));
}

}  // namespace
}  // namespace lumivane
