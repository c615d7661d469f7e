// Timeline zoom and scroll limits, fitting the rows, and the scripted runs' report lines.
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"

#include <limits>

namespace lumivane::testsupport {
namespace {

using EditorViewportTest = EditorTest;

// The lower limit is the zoom at which the whole span just fills the view: 900 points / 30 s = 30
// points per second. It therefore depends on the span, while zooming in stops at 2400.
TEST_F(EditorViewportTest, ZoomStaysWithinItsLimits) {
    auto editor = makeEditor();  // empty: the span is 30 s
    EXPECT_EQ(editor->minimumZoom(), 30);
    editor->zoomToFit();
    EXPECT_EQ(editor->view().pps(), 820);
    editor->setViewport(1.0);
    EXPECT_EQ(editor->view().pps(), 30);
    editor->zoom(1e6);
    EXPECT_EQ(editor->view().pps(), 2400);

    SignalCount changes(&editor->view(), &TimelineViewState::ppsChanged);
    // Clamping alone hides the first value, but 2400 - 1e-10 is a different double inside the
    // range. Only a tolerance in the comparison with the stored zoom keeps ppsChanged silent for
    // it.
    editor->zoom(2400 + 1e-10);
    editor->zoom(2400 - 1e-10);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor->view().pps(), 2400);
}

TEST_F(EditorViewportTest, ZoomKeepsThePlayheadInPlaceOrCentresIt) {
    auto editor = makeEditor();
    editor->load(projectWithClip(100), std::nullopt, false);
    editor->seek(5);
    editor->setViewport(80.0, 0.0);
    // The playhead shows at 5 * 80 - 0 = 400. At 112 points per second it lies 560 points into the
    // timeline, so the scroll must become 160 to hold it there.
    editor->zoom(80 * 1.4);
    EXPECT_DOUBLE_EQ(editor->view().pps() * 5 - editor->view().scrollX(), 400);

    editor->setViewport(std::nullopt, 2000.0);  // the playhead is off to the left
    // Here the playhead is at 560 - 2000 = -1440, with no visible place to keep, so it goes to the
    // middle of the 900-point view.
    editor->zoom(editor->view().pps() * 1.4);
    EXPECT_DOUBLE_EQ(editor->view().pps() * 5 - editor->view().scrollX(), 450);
}

TEST_F(EditorViewportTest, RowHeightsAreWholeAndWithinRange) {
    auto editor = makeEditor();
    // Halves round up (62.5 gives 63, not the even 62), and the result is held between 30 and 110.
    for (auto [given, stored] : std::vector<std::pair<double, double>>{
             {29.5, 30}, {62.5, 63}, {200, 110}, {30.49, 30}, {109.5, 110}, {-5, 30}}) {
        editor->setViewport(std::nullopt, std::nullopt, std::nullopt, given);
        EXPECT_EQ(editor->view().rowHeight(), stored) << given;
    }
}

TEST_F(EditorViewportTest, ValuesThatAreNotFiniteAreIgnored) {
    auto editor = makeEditor();
    editor->load(projectWithClip(100), std::nullopt, false);
    editor->setViewport(80.0, 400.0, std::nullopt, 50.0);
    const double scrollY = editor->view().scrollY();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ignoring differs from clamping: a clamped -inf would turn the row height into 30, and a
    // clamped inf would scroll to the far end.
    editor->setViewport(nan, inf, nan, -inf);
    EXPECT_EQ(editor->view().pps(), 80);
    EXPECT_EQ(editor->view().scrollX(), 400);
    EXPECT_EQ(editor->view().scrollY(), scrollY);
    EXPECT_EQ(editor->view().rowHeight(), 50);
    editor->setViewport(nan, 200.0);  // the finite value still counts
    EXPECT_EQ(editor->view().scrollX(), 200);
}

TEST_F(EditorViewportTest, HorizontalScrollFollowsAShorterTimeline) {
    auto editor = makeEditor();
    editor->load(projectWithClip(100), std::nullopt, false);
    editor->setViewport(80.0, 9000.0);
    EXPECT_EQ(editor->view().scrollX(), 9000);
    // The commit itself pulls the scroll back. The emptied project spans 30 s, or 2400 points at
    // this zoom, which leaves 1500 to scroll in a 900-point view.
    editor->commit([](Project& p) { p.clips.clear(); });
    EXPECT_EQ(editor->view().scrollX(), 30 * 80 - 900);
    editor->setViewport(std::nullopt, -50.0);
    EXPECT_EQ(editor->view().scrollX(), 0);
}

TEST_F(EditorViewportTest, FittingTheRowsCentresThemOrFallsBackToTheTop) {
    auto editor = makeEditor();
    editor->load(Project(), std::nullopt, false);  // two video and two audio tracks in 300 points
    EXPECT_EQ(editor->view().rowHeight(), 55);
    // A negative scroll is allowed here: it starts the content 2 points below the top edge, which
    // centres it.
    EXPECT_EQ(editor->view().scrollY(), -2);

    Project many;
    for (int i = 0; i < 8; ++i) {
        many.videoTracks.push_back(Track::make(TrackKind::video));
        many.audioTracks.push_back(Track::make(TrackKind::audio));
    }
    editor->load(many, std::nullopt, false);
    // Ten tracks of each kind need 20 * 30 = 600 points even at the minimum height, so they cannot
    // fit in 300 and the view starts at the top.
    EXPECT_EQ(editor->view().rowHeight(), 30);
    EXPECT_EQ(editor->view().scrollY(), 0);
}

TEST_F(EditorViewportTest, AddingACaptionTrackKeepsTheRowsWhereTheyWere) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    const double above = editor->timelineContentHeight();
    const double scrollY = editor->view().scrollY();
    editor->commit([](Project& p) {
        p.captions = CaptionTrack{};
        Clip sound = clipOn(p.audioTracks[0].id, 0, 5);
        sound.kind = ClipKind::audio;
        sound.captioned = true;
        p.clips.push_back(sound);
    });
    EXPECT_EQ(editor->timelineContentHeight(), above + 31);
    // The caption lane opens above the rows and pushes them down by 31 points; scrolling by the
    // same amount leaves them still on screen.
    EXPECT_EQ(editor->view().scrollY(), scrollY + 31);
    EXPECT_EQ(editor->lastRowsAbove(), above + 31);
}

TEST_F(EditorViewportTest, RowUnitsSplitAHeightIntoFixedPointsAndRows) {
    auto editor = makeEditor();  // rows of 62 points, two video and two audio tracks
    struct Case {
        double y, fixed, rows;
    };
    // In each case fixed + rows * 62 gives y back: 120 = 27 + 1.5 * 62. The fixed part grows to 37
    // at 192 because 10 points separate the video rows from the audio rows. Past the last row the
    // count stops at 4 and the rest is fixed, 400 - 248 = 152.
    for (const Case& c : std::vector<Case>{{-10, -10, 0}, {120, 27, 1.5}, {192, 37, 2.5}, {400, 152, 4}}) {
        auto [fixed, rows] = editor->rowUnits(c.y);
        EXPECT_DOUBLE_EQ(fixed, c.fixed) << c.y;
        EXPECT_DOUBLE_EQ(rows, c.rows) << c.y;
    }
    // The caption lane above the rows is fixed too.
    editor->commit([](Project& p) {
        Clip spoken = clipOn(p.audioTracks[0].id, ClipKind::audio, 0, 5);
        spoken.captioned = true;  // a caption track stays only with a captioned clip
        p.clips.push_back(spoken);
        p.captions = CaptionTrack{};
    });
    ASSERT_TRUE(editor->project().captions);
    // The last two heights are 120 and 400 moved down by the lane's 31 points: the fixed parts
    // grow by 31 and the row counts stay the same.
    for (const Case& c : std::vector<Case>{{20, 20, 0}, {151, 58, 1.5}, {431, 183, 4}}) {
        auto [fixed, rows] = editor->rowUnits(c.y);
        EXPECT_DOUBLE_EQ(fixed, c.fixed) << c.y;
        EXPECT_DOUBLE_EQ(rows, c.rows) << c.y;
    }
}

TEST(EditorReportLinesTest, TranscriptAndSceneTagLines) {
    // Times are rounded to two decimals and padded, so 12 becomes 12.00.
    EXPECT_EQ(EditorModel::transcriptLines({{0.126, 1.5, "hello"}, {12, 12.333, "there"}}),
              (std::vector<std::string>{"0.13-1.50 hello", "12.00-12.33 there"}));
    EXPECT_EQ(EditorModel::sceneTagLines({{"beach", 0.5}, {"sky", 0.1}}),
              (std::vector<std::string>{"beach 0.5", "sky 0.1"}));
}

}  // namespace
}  // namespace lumivane::testsupport
