// The VIEW LIMITS group: the grip cases, the view's limits on the run's 4.5 s project, and the lines a
// broken drag or a view outside its limits gives.
#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "editor/EditorModel.h"
#include "editor/TimelineViewState.h"
#include "model/ProjectQueries.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/ViewLimitsGroup.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "timeline/BarDrag.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

// The project the run builds from its fixture media: 4.5 s long.
Project runProject() {
    Project project;
    project.assets.assign({sampleAsset(MediaKind::video, 6, true, "a_main.mp4"),
                           sampleAsset(MediaKind::audio, 3, true, "b_tone.wav"),
                           sampleAsset(MediaKind::video, 2, false, "c_second.mp4")});
    EXPECT_TRUE(buildSelfTestEdit(project));
    return project;
}

SelfTestLineSink collect(Lines& lines) {
    return [&lines](std::string_view line) { lines.emplace_back(line); };
}

std::pair<double, double> still(int, double start, double end, double, double, double, double, double) {
    return {start, end};
}

TEST(ViewLimitsGroup, GripCasesPassWithTheTimelinesDragAndNameTheirFailures) {
    Lines lines;
    bool flag = true;
    checkGrips(flag, collect(lines), gripDrag);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);

    // A drag that moves nothing: every case that moves fails with its numbers; the two that move nothing
    // pass; one anchor line stands for both anchor cases.
    checkGrips(flag, collect(lines), still);
    EXPECT_FALSE(flag);
    EXPECT_EQ(lines, (Lines{"GRIP FAIL end grip, both free: 100.0 200.0", "GRIP FAIL start grip, both free: 100.0 200.0",
                            "GRIP FAIL end grip, start at end of bar: 0.0 200.0",
                            "GRIP FAIL start grip, end at end of bar: 150.0 400.0",
                            "GRIP FAIL start grip at end, pushed in: 0.0 200.0",
                            "GRIP FAIL end grip past the bar: 100.0 200.0",
                            "GRIP FAIL end grip squeezed to minimum: 100.0 200.0", "GRIP FAIL playhead anchor"}));
}

TEST(ViewLimitsGroup, GripToleranceAndTheFlagThatOnlyClears) {
    struct Case {
        double gotEnd;
        bool passes;
    };
    for (const Case c : {Case{230.0099, true}, Case{230.0101, false}, Case{229.995, true}, Case{229.9899, false}}) {
        const GripFunction drag = [&](int, double, double, double, double, double, double, double) {
            return std::pair<double, double>(70, c.gotEnd);
        };
        Lines lines;
        bool flag = true;
        EXPECT_EQ(checkGripDrag(2, "case", flag, 100, 200, 30, 70, 230, collect(lines), drag), c.passes) << c.gotEnd;
        EXPECT_EQ(flag, c.passes);
        EXPECT_EQ(lines.size(), c.passes ? 0u : 1u);
        bool cleared = false;
        EXPECT_FALSE(checkGripDrag(2, "case", cleared, 100, 200, 30, 70, 230, collect(lines), drag));
    }

    // Either anchor case failing gives the one anchor line; the held start must be exactly 0.
    const GripFunction startOff = [](int part, double start, double end, double delta, double bar, double lo,
                                     double hi, double mirror) {
        auto moved = gripDrag(part, start, end, delta, bar, lo, hi, mirror);
        if (mirror == 0) moved.first += 0.001;
        return moved;
    };
    Lines lines;
    bool flag = true;
    checkGrips(flag, collect(lines), startOff);
    EXPECT_EQ(lines, Lines{"GRIP FAIL playhead anchor"});
    EXPECT_FALSE(flag);
}

TEST(ViewLimitsGroup, TheWholeSequencePassesOnTheRunsProject) {
    Lines lines;
    EXPECT_TRUE(measureViewLimits(runProject(), collect(lines), gripDrag));
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    EXPECT_EQ(viewLimitsLine(true), "VIEW LIMITS OK");
    EXPECT_EQ(viewLimitsLine(false), "VIEW LIMITS FAIL");

    // The grips' lines come first, then the view's cases pass on.
    measureViewLimits(runProject(), collect(lines), still);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.front(), "GRIP FAIL end grip, both free: 100.0 200.0");
    EXPECT_EQ(lines.back(), "GRIP FAIL playhead anchor");
}

TEST(ViewLimitsGroup, LimitsTheSequenceMeetsOnTheRunsProject) {
    // S = max(30, 1.3 x 4.5 + 10) = 30 s across a 1500 px view.
    const auto editor = makeSelfTestEditor();
    editor->load(runProject(), std::nullopt, false);
    ASSERT_EQ(duration(editor->project()), 4.5);
    TimelineViewState& view = editor->view();
    view.setViewWidth(1500);
    view.setViewHeight(360);
    editor->setViewport(0.0001);
    EXPECT_EQ(view.pps(), 50.0);
    editor->setViewport(0.0001);
    EXPECT_EQ(view.pps(), 50.0);
    editor->setViewport(1e9, 1e9);
    EXPECT_EQ(view.pps(), 2400.0);
    EXPECT_EQ(view.scrollX(), 70500.0);
    editor->setViewport(std::nullopt, std::nullopt, std::nullopt, 1.0);
    EXPECT_EQ(view.rowHeight(), 30.0);
    EXPECT_EQ(editor->verticalVisibleFraction(), 1.0);
    EXPECT_EQ(editor->minScrollY(), -74.5);
    EXPECT_EQ(editor->maxScrollY().first, -74.5);
    EXPECT_EQ(view.scrollY(), -74.5);
}

TEST(ViewLimitsGroup, AViewOutsideItsLimitsGivesOneLineAndClearsTheFlag) {
    const auto editor = makeSelfTestEditor();
    editor->load(runProject(), std::nullopt, false);
    editor->view().setViewWidth(1500);
    editor->view().setViewHeight(360);
    editor->setViewport();
    Lines lines;
    bool flag = true;
    EXPECT_TRUE(checkViewLimits("initial", *editor, flag, collect(lines)));
    EXPECT_TRUE(lines.empty());

    // Written straight into the view, past the clamp: the first condition (clamping changes nothing)
    // fails, and the line shows the state after that clamp.
    editor->view().setPps(0.0001);
    EXPECT_FALSE(checkViewLimits("zoom out past limit", *editor, flag, collect(lines)));
    EXPECT_FALSE(flag);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("VIEW FAIL zoom out past limit pps=50.0 x=", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" row="), std::string::npos);

    // A flag already cleared stays cleared by a case that passes.
    EXPECT_FALSE(checkViewLimits("again", *editor, flag, collect(lines)));
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace lumivane
