// The viewer's and the transport's arithmetic, and what the assistant button derives from its inputs.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MagicButtonModel.h"
#include "app/TransportMath.h"
#include "app/ViewerGeometry.h"

namespace lumivane {
namespace {

using namespace viewer_geometry;

TEST(ViewerGeometry, ThePictureFitsTheAreaWithTheProjectsAspectAndScrollsOnlyWhenClearlyLarger) {
    struct Case {
        QSizeF area;
        double width, height;
        std::optional<double> zoom;
        QSizeF size;
        bool scrolls;
    };
    const Case cases[] = {
        {{1000, 1000}, 1920, 1080, std::nullopt, {1000, 562.5}, false},
        {{1000, 300}, 1920, 1080, std::nullopt, {300 * 1920.0 / 1080, 300}, false},
        {{1000, 1000}, 1920, 0, std::nullopt, {1000, 1000 / 1920.0}, false},  // height below 2 counts as 1
        {{1000, 1000}, 1920, 1, std::nullopt, {1000, 1000 / 1920.0}, false},
        {{2000, 2000}, 1920, 1080, 1.0, {960, 540}, false},  // one project pixel per device pixel at 2×
        {{1000, 1000}, 1920, 1080, 2.0, {1920, 1080}, true},
        {{959.5, 539.5}, 1920, 1080, 1.0, {960, 540}, false},  // half a point too big stays centred
        {{959.4, 540}, 1920, 1080, 1.0, {960, 540}, true},    // 0.6 scrolls
    };
    for (const Case& c : cases) {
        const PictureLayout layout = picture(c.area, c.width, c.height, c.zoom, 2);
        EXPECT_NEAR(layout.size.width(), c.size.width(), 1e-9) << c.area.width() << " " << c.width;
        EXPECT_NEAR(layout.size.height(), c.size.height(), 1e-9) << c.area.width() << " " << c.width;
        EXPECT_EQ(layout.scrolls, c.scrolls) << c.area.width();
    }
}

TEST(ViewerGeometry, AFrameIsShownOnlyWhenItsAspectIsWithinTwoPercent) {
    EXPECT_TRUE(matchesAspect(1920, 1080, 1000, 562.5));
    EXPECT_TRUE(matchesAspect(1920, 1080, 1000, 552));   // 1.9 % off
    EXPECT_FALSE(matchesAspect(1920, 1080, 1000, 550));  // 2.3 % off
    EXPECT_FALSE(matchesAspect(1080, 1080, 1600, 900));  // a square frame in a 16:9 surface
    EXPECT_FALSE(matchesAspect(0, 1080, 1000, 562.5));
    EXPECT_FALSE(matchesAspect(1920, 1080, 0, 0));
}

TEST(ViewerGeometry, APictureDragSnapsToTheCentreStaysInsideWhenEnlargedAndLandsOnWholePixels) {
    const QSizeF picture(1000, 562.5);
    // 3 points from the centre snaps back on both axes: an identity transform is stored as none.
    EXPECT_EQ(draggedTransform(std::nullopt, {0, 0}, 3, -3, picture, 1920, 1080), std::nullopt);
    // 6 points stays, rounded to a whole project pixel.
    const auto moved = draggedTransform(std::nullopt, {0, 0}, 6, 0, picture, 1920, 1080);
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ(moved->x, std::round(0.006 * 1920) / 1920);
    EXPECT_EQ(moved->y, 0);

    // Scale 1.5 goes no further than a quarter of the frame from the centre; 1.0005 is not limited.
    ClipTransform enlarged;
    enlarged.scale = 1.5;
    const auto far = draggedTransform(enlarged, moveStart(enlarged), 5000, -5000, picture, 1920, 1080);
    ASSERT_TRUE(far);
    EXPECT_DOUBLE_EQ(far->x, 0.25);
    EXPECT_DOUBLE_EQ(far->y, -0.25);
    ClipTransform barely;
    barely.scale = 1.0005;
    EXPECT_GT(draggedTransform(barely, {0, 0}, 800, 0, picture, 1920, 1080)->x, 0.25);

    // A picture dragged back to the centre at scale 1 without a zoom move loses its transform.
    ClipTransform offset;
    offset.x = 0.2;
    EXPECT_EQ(draggedTransform(offset, moveStart(offset), -200, 0, picture, 1920, 1080), std::nullopt);
    // With a zoom move it keeps one.
    offset.zoom = ZoomMove{};
    EXPECT_TRUE(draggedTransform(offset, moveStart(offset), -200, 0, picture, 1920, 1080));
}

TEST(ViewerGeometry, ATitleStopsAtTheFramesEdges) {
    const QSizeF picture(1000, 500);
    EXPECT_EQ(draggedTitle({0.5, 0.5}, 10000, -10000, picture), std::make_pair(1.0, 0.0));
    EXPECT_EQ(draggedTitle({0.5, 0.5}, -10000, 10000, picture), std::make_pair(0.0, 1.0));
    const auto [x, y] = draggedTitle({0.5, 0.5}, 100, 50, picture);
    EXPECT_NEAR(x, 0.6, 1e-12);
    EXPECT_NEAR(y, 0.6, 1e-12);
}

TEST(Transport, EditPointsSkipThoseWithinHalfAFrameOfThePlayhead) {
    const std::vector<double> edits{0, 5, 8};
    struct Case {
        double playhead;
        std::optional<double> previous, next;
    };
    const Case cases[] = {
        {5.00, 0.0, 8.0}, {5.01, 0.0, 8.0}, {5.03, 5.0, 8.0}, {4.97, 0.0, 5.0}, {4.99, 0.0, 8.0},
        {0.0, std::nullopt, 5.0}, {8.0, 5.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transport::previousEdit(edits, c.playhead, 25), c.previous) << c.playhead;
        EXPECT_EQ(transport::nextEdit(edits, c.playhead, 25), c.next) << c.playhead;
    }
}

TEST(Transport, TheZoomMenuNamesItsChoiceAndEverythingElseIsFit) {
    EXPECT_EQ(transport::zoomLabel(2.0), "200%");
    EXPECT_EQ(transport::zoomLabel(0.25), "25%");
    EXPECT_EQ(transport::zoomLabel(std::nullopt), "Fit");
    EXPECT_EQ(transport::zoomLabel(1.5), "Fit");
    ASSERT_EQ(transport::zoomChoices().size(), 5u);
    EXPECT_STREQ(transport::zoomChoices().front().label, "Fit");
}

// What the transport bar shows as it narrows: the duration beside the time, then under it, then the
// centre group off the middle, then the meters, the zoom menu, the time, the loop and full-screen toggles
// left out; and at every width nothing shown comes within 10 points of the centre group.
TEST(Transport, ANarrowerBarMovesTheDurationThenTheCentreGroupThenLeavesOutTools) {
    transport::BarParts parts;
    parts.time = 150;
    parts.duration = 95;
    parts.centre = 220;
    parts.loop = 28;
    parts.meters = 18;
    parts.zoom = 50;
    parts.fullScreen = 28;
    struct Case {
        int width;
        bool under;
        bool time, loop, meters, zoom, fullScreen;
        int centreLeft;
    };
    const Case cases[] = {
        {1000, false, true, true, true, true, true, 390},  // centred
        {768, false, true, true, true, true, true, 274},   // the widest where the duration is beside
        {767, true, true, true, true, true, true, 273},
        {579, true, true, true, true, true, true, 179},    // still centred
        {575, true, true, true, true, true, true, 175},    // off the middle, next to the tools
        {545, true, true, true, false, true, true, 169},   // off the middle, next to the time
        {500, true, true, true, false, false, true, 169},
        {400, true, false, true, false, false, true, 88},
        {310, true, false, false, false, false, true, 36},
        {280, true, false, false, false, false, false, 30},
        {250, true, false, false, false, false, false, 15},  // nothing fits beside the centre group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const transport::BarPlan plan = transport::planBar(c.width, parts);
        EXPECT_EQ(plan.durationUnderTime, c.under);
        EXPECT_EQ(plan.time, c.time);
        EXPECT_EQ(plan.duration, c.time);
        EXPECT_EQ(plan.loop, c.loop);
        EXPECT_EQ(plan.meters, c.meters);
        EXPECT_EQ(plan.zoom, c.zoom);
        EXPECT_EQ(plan.fullScreen, c.fullScreen);
        EXPECT_EQ(plan.centreLeft, c.centreLeft);
    }
    for (int width = 272; width <= 2400; ++width) {
        const transport::BarPlan plan = transport::planBar(width, parts);
        int left = transport::barPadding;
        if (plan.time) left = std::max(plan.timeLeft + parts.time, plan.durationLeft + parts.duration);
        ASSERT_LE(left + transport::barSpacing, plan.centreLeft) << width;
        ASSERT_LE(plan.centreLeft + parts.centre + transport::barSpacing, plan.toolsLeft) << width;
        ASSERT_GE(plan.timeLeft, 0);
        ASSERT_LE(plan.toolsLeft, width - transport::barPadding);
    }
}

TEST(MagicButtonModel, TheButtonDerivesItsLookFromItsInputs) {
    using Agent = MagicButtonInputs::Agent;
    struct Case {
        const char* name;
        MagicButtonInputs in;
        bool working, enabled;
        double opacity;
        std::optional<QString> worker, status;
        QString tip;
    };
    MagicButtonInputs bare;
    MagicButtonInputs material;
    material.hasMaterial = true;
    MagicButtonInputs local;
    local.stage = "Thinking";
    MagicButtonInputs showing = material;
    showing.showRunning = true;
    MagicButtonInputs chatgpt = material;
    chatgpt.agentRunning = true;
    chatgpt.agent = Agent::chatgpt;
    chatgpt.agentStatus = "ChatGPT is cutting the intro";
    MagicButtonInputs claudeOther = chatgpt;
    claudeOther.agent = Agent::claude;
    MagicButtonInputs editing = chatgpt;
    editing.stage = "Editing";
    MagicButtonInputs acting = chatgpt;
    acting.stage = "Looking";
    acting.activity = "reading the timeline";
    // An outside agent's edits play once its run is over: the show names it.
    MagicButtonInputs agentShow = material;
    agentShow.stage = "Editing";
    agentShow.showRunning = true;
    agentShow.showWorker = "Claude";
    MagicButtonInputs ready = material;
    ready.ready = "3 cuts ready";
    ready.status = "old";
    const QString importFirst = "Import some clips first";
    const QString stop = "Stop Magic (Esc)";
    const QString normal = "Magic: have Claude or ChatGPT edit, or make a quick cut";
    const Case cases[] = {
        {"nothing to work with", bare, false, false, 0.4, std::nullopt, std::nullopt, importFirst},
        {"material", material, false, true, 1, std::nullopt, std::nullopt, normal},
        {"local stage", local, true, true, 1, "Local", "Thinking", stop},
        {"a show plays", showing, false, false, 1, std::nullopt, std::nullopt, normal},
        {"agent status", chatgpt, true, true, 1, "ChatGPT", "Cutting the intro", stop},
        {"other prefix", claudeOther, true, true, 1, "Claude", "ChatGPT is cutting the intro", stop},
        {"editing", editing, true, true, 1, "ChatGPT", "Editing", stop},
        {"activity", acting, true, true, 1, "ChatGPT", "Reading the timeline", stop},
        {"ready", ready, false, true, 1, std::nullopt, "3 cuts ready", normal},
        {"an agent's show", agentShow, true, true, 1, "Claude", "Editing", stop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(magic_button::isWorking(c.in), c.working) << c.name;
        EXPECT_EQ(magic_button::enabled(c.in), c.enabled) << c.name;
        EXPECT_EQ(magic_button::opacity(c.in), c.opacity) << c.name;
        EXPECT_EQ(magic_button::workerName(c.in), c.worker) << c.name;
        EXPECT_EQ(magic_button::statusText(c.in), c.status) << c.name;
        EXPECT_EQ(magic_button::toolTip(c.in), c.tip) << c.name;
    }
}

TEST(MagicButtonModel, LongStatusLinesAreCutTo39CharactersAndAnEllipsis) {
    const QString forty(40, QChar('a'));
    EXPECT_EQ(magic_button::shownStatus(forty), forty);
    const QString shown = magic_button::shownStatus(forty + "b");
    EXPECT_EQ(shown.size(), 40);
    EXPECT_EQ(shown, QString(39, QChar('a')) + QChar(0x2026));
    EXPECT_EQ(magic_button::shownStatus(std::nullopt), "");
}

}  // namespace
}  // namespace lumivane
