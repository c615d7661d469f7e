// The show's schedule and target points as plain functions: no window, made-up screen places.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assistant/show/MagicShow.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

using testsupport::clipOn;

// A base project with `n` video clips of 2 s one after another on V1.
Project clipsOnV1(int n) {
    // Clip i starts at 2i, so three clips cover 0–2, 2–4 and 4–6 s without a gap or an overlap.
    Project p;
    std::vector<Clip> clips;
    for (int i = 0; i < n; ++i) clips.push_back(clipOn(p.videoTracks[0].id, ClipKind::video, 2.0 * i, 2));
    p.clips.assign(std::move(clips));
    return p;
}

// n gain tasks over the base's clips, none waiting.
MagicPlan gains(int n) {
    // The base keeps one clip even for n = 0, so gains(0) is a plan without tasks over a project
    // that isn't empty. For larger n there is one clip per task, which keeps the index below in
    // range.
    MagicPlan plan{clipsOnV1(std::max(n, 1)), {}};
    for (int i = 0; i < n; ++i)
        plan.tasks.push_back({MagicEdit::gain(plan.base.clips[static_cast<std::size_t>(i)].id, 0, -3), {}, 0.05 * i});
    return plan;
}

// Targets that stand still: every edit grabs and releases at one point.
MagicShow::Targets still(QPointF at = {400, 300}) {
    // The point is captured by value because the returned function outlives this call.
    return [at](const MagicEdit&, MagicShow::Schedule&) { return std::pair{at, at}; };
}

// The default inspector has the same rectangle as the one in SceneFixture. Tests that need fewer
// card rows pass a lower one.
MagicShow::ScheduleInput input(QRectF inspector = {1160, 52, 320, 600}) { return {{1340, 26}, inspector, nullptr}; }

TEST(MagicShowSchedule, TheGeneratorGivesTheFirstCursorItsBirthAngleAndRaisedSpeed) {
    const auto s = MagicShow::planSchedule(gains(10), input(), still());
    // The count is asserted, not just expected, because the lines below index into the agents.
    ASSERT_EQ(s.agents.size(), 14u);
    const MagicShow::Agent& first = s.agents[0];
    // These figures pin the generator's output, so a change to its seed or to the order in which
    // values are drawn shows up here.
    EXPECT_NEAR(first.birth, 0.0150558, 1e-6);
    EXPECT_NEAR(first.angle, 4.6690943, 1e-6);
    EXPECT_DOUBLE_EQ(first.speed, 1.0);  // 0.7428051… raised for one of the first two
    EXPECT_EQ(first.color, QColor::fromHsvF(0, 0.68f, 0.97f));
    // QColor stores the hue as an integer, so this comparison is looser than the 1e-6 used for
    // birth and angle.
    EXPECT_NEAR(s.agents[1].color.hsvHueF(), 0.61803398875, 1e-3);
}

TEST(MagicShowSchedule, TheCursorCountFollowsTheTaskCount) {
    // The counts fit one cursor per 2.4 tasks, held between 14 and 64: 48 / 2.4 = 20, while 34 /
    // 2.4 is about 14.2 and 154 / 2.4 about 64.2, right by the two limits.
    const std::vector<std::pair<int, std::size_t>> cases = {{0, 14}, {33, 14}, {34, 14}, {48, 20}, {154, 64}, {400, 64}};
    for (const auto& [tasks, cursors] : cases)
        EXPECT_EQ(MagicShow::planSchedule(gains(tasks), input(), still()).agents.size(), cursors) << tasks;

    // The input holds only a pointer to the performer, so this local must live until planSchedule
    // returns. With a performer set, one cursor plays all 40 slots and never leaves, which is why
    // its gone time is infinite.
    MagicShow::Performer performer{"Agent", Qt::red, std::nullopt, nullptr};
    MagicShow::ScheduleInput one = input();
    one.performer = &performer;
    const auto s = MagicShow::planSchedule(gains(40), one, still());
    ASSERT_EQ(s.agents.size(), 1u);
    EXPECT_EQ(s.showSlots.size(), 40u);
    EXPECT_DOUBLE_EQ(s.agents[0].speed, 1.0);
    EXPECT_TRUE(std::isinf(s.agents[0].gone));
    EXPECT_DOUBLE_EQ(s.showEnd, s.workEnd + 0.05);
}

TEST(MagicShowSchedule, AnEmptyPlanEndsAtOnce) {
    const auto s = MagicShow::planSchedule(gains(0), input(), still());
    EXPECT_TRUE(s.showSlots.empty());
    EXPECT_TRUE(s.cards.empty());
    // Even with nothing to play there is a short tail: work ends at 0.06 and the show 0.05 later,
    // the same gap as with a single performer.
    EXPECT_DOUBLE_EQ(s.workEnd, 0.06);
    EXPECT_DOUBLE_EQ(s.showEnd, 0.11);
    EXPECT_DOUBLE_EQ(s.quickEnd, 0);
    EXPECT_DOUBLE_EQ(s.pace, 1);
}

TEST(MagicShowSchedule, ALookAndAGradeOfOneClipShareACardThatLeavesAfterTheLater) {
    MagicPlan plan{clipsOnV1(2), {}};
    const Uuid a = plan.base.clips[0].id;
    plan.tasks.push_back({MagicEdit::look(a, "Warm"), {}, 0.1});
    plan.tasks.push_back({MagicEdit::grade(a, MagicGradeKey::contrast, 12), {}, 0.15});
    const auto s = MagicShow::planSchedule(plan, input(), still());
    ASSERT_EQ(s.cards.size(), 1u);
    const MagicShow::Card& card = s.cards.at(a);
    ASSERT_EQ(card.slotIndices.size(), 2u);
    // The two slots may end in either order, so the later end decides. If they ended at 1.8 and
    // 2.0, the card would vanish at 2.12 and the backdrop at 2.42.
    const double later = std::max(s.showSlots[0].end, s.showSlots[1].end);
    EXPECT_DOUBLE_EQ(card.vanish, later + 0.12);
    // Both wait the clip's one lag past the card's appearance.
    EXPECT_GE(s.showSlots[0].start, card.appear + 0.18);
    EXPECT_DOUBLE_EQ(s.backdropSpan.first, card.appear - 0.15);
    EXPECT_DOUBLE_EQ(s.backdropSpan.second, card.vanish + 0.3);
}

TEST(MagicShowSchedule, MoreGradedClipsThanRowsWaitForARowToFree) {
    MagicPlan plan{clipsOnV1(3), {}};
    // All three tasks ask for time 0 and grade different clips, so three cards compete for the two
    // rows at once.
    for (int i = 0; i < 3; ++i)
        plan.tasks.push_back({MagicEdit::grade(plan.base.clips[static_cast<std::size_t>(i)].id, MagicGradeKey::exposure, 1), {}, 0});
    // An inspector 200 high has room for two rows.
    const auto s = MagicShow::planSchedule(plan, input({1160, 52, 320, 200}), still());
    EXPECT_EQ(s.cardSlots, 2);
    ASSERT_EQ(s.cards.size(), 3u);
    std::vector<const MagicShow::Card*> byAppear;
    for (const auto& [id, card] : s.cards) byAppear.push_back(&card);
    // The cards are keyed by clip id, which says nothing about time, so they are sorted by
    // appearance to find the one that had to wait.
    std::sort(byAppear.begin(), byAppear.end(), [](auto* x, auto* y) { return x->appear < y->appear; });
    const MagicShow::Card& third = *byAppear[2];
    // With two rows, the third card must reuse the row of one of the first two. If that card
    // vanished at 1.00, the third may appear from 1.18 on; the 1e-9 only absorbs rounding.
    const MagicShow::Card& sameRow = byAppear[0]->row == third.row ? *byAppear[0] : *byAppear[1];
    EXPECT_GE(third.appear, sameRow.vanish + 0.18 - 1e-9);
}

TEST(MagicShowSchedule, AFewTasksKeepTheirPaceAndTheSamePlanGivesTheSameSchedule) {
    const MagicPlan plan = gains(6);
    const auto s = MagicShow::planSchedule(plan, input(), still());
    EXPECT_TRUE(s.few);
    EXPECT_DOUBLE_EQ(s.pace, 1);
    // A non-opener of a short plan takes 0.85 of its base time, jittered by 0.7 … 1.5.
    for (const MagicShow::Slot& slot : s.showSlots) {
        // The loop covers openers too, so the upper bound leaves out the 0.85: a slot may last
        // from 0.1428 to 0.36.
        const double d = slot.end - slot.start;
        EXPECT_GE(d, 0.24 * 0.7 * 0.85 - 1e-9);
        EXPECT_LE(d, 0.24 * 1.5 + 1e-9);
    }
    // The same plan object is scheduled again, so the clip ids are equal too and any difference
    // must come from planSchedule itself.
    const auto again = MagicShow::planSchedule(plan, input(), still());
    ASSERT_EQ(again.showSlots.size(), s.showSlots.size());
    for (std::size_t i = 0; i < s.showSlots.size(); ++i) {
        EXPECT_EQ(again.showSlots[i].agent, s.showSlots[i].agent);
        EXPECT_DOUBLE_EQ(again.showSlots[i].start, s.showSlots[i].start);
        EXPECT_DOUBLE_EQ(again.showSlots[i].end, s.showSlots[i].end);
    }
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
        EXPECT_DOUBLE_EQ(again.agents[i].birth, s.agents[i].birth);
        EXPECT_DOUBLE_EQ(again.agents[i].home, s.agents[i].home);
    }
    // A longer plan is stretched after its opening to last about 7 s.
    const auto longer = MagicShow::planSchedule(gains(20), input(), still());
    EXPECT_FALSE(longer.few);
    EXPECT_GT(longer.pace, 1);
    // Only the time after quickEnd is multiplied by the pace. With quickEnd 1, showEnd 4 and pace
    // 2, the show would last 1 + 3 × 2 = 7 s.
    EXPECT_NEAR(longer.quickEnd + (longer.showEnd - longer.quickEnd) * longer.pace, 7, 1e-9);
}

TEST(MagicShowSchedule, ATaskWaitingForALaterOrMissingTaskStillPlays) {
    MagicPlan plan = gains(4);
    // The numbers in `after` are indices into plan.tasks. Waits that can't be met must not drop a
    // task or block the show.
    plan.tasks[0].after = {2};      // a later task
    plan.tasks[1].after = {1};      // itself
    plan.tasks[2].after = {-1, 9};  // nothing there
    plan.tasks[3].after = {0};
    const auto s = MagicShow::planSchedule(plan, input(), still());
    EXPECT_EQ(s.showSlots.size(), 4u);
    // What the show lands is what committing the plan gives.
    Project committed = plan.base;
    // The edits are applied in list order, whatever times the schedule gave them, and the final
    // project must still come out equal.
    for (const MagicTask& task : plan.tasks) task.edit.apply(committed, 1.0);
    EXPECT_EQ(s.finalProject, committed);
    // The one real wait holds.
    EXPECT_GE(s.showSlots.back().start, s.showSlots.front().end);
}

TEST(MagicShowSchedule, StagedClipsAreAsTheFirstProjectThatHeldThem) {
    MagicPlan plan{clipsOnV1(3), {}};
    // The clip goes on the second video track, so it can span 1–4 s without touching the clips on
    // V1.
    Clip placed = clipOn(plan.base.videoTracks[1].id, ClipKind::video, 1, 3);
    plan.tasks.push_back({MagicEdit::gain(plan.base.clips[0].id, 0, -6), {}, 0});
    plan.tasks.push_back({MagicEdit::place({placed}, std::nullopt), {}, 0});
    plan.tasks.push_back({MagicEdit::remove({placed.id}, false), {1}, 0});
    const auto s = MagicShow::planSchedule(plan, input(), still());
    // Three base clips plus the placed one, which stays staged although a later task removes it
    // and the final project is back to three.
    EXPECT_EQ(s.staged.size(), 4u);
    // The gain is already -6, so a clip is staged as it is after the first task, not as it was in
    // the base.
    EXPECT_DOUBLE_EQ(s.staged.at(plan.base.clips[0].id).gainDB, -6);
    EXPECT_DOUBLE_EQ(s.staged.at(placed.id).start, 1);
    EXPECT_EQ(s.finalProject.clips.size(), 3u);
}

TEST(MagicShowSchedule, TheUsedCursorWinsAMicrosecondTie) {
    using A = MagicShow::Arrival;
    // `want` is an index into `arrivals`, and each arrival pairs a time with whether that cursor
    // has already worked. In the second case the fresh cursor is 0.5 µs earlier and still loses;
    // in the fourth it is a full millisecond earlier and wins.
    struct Case {
        std::vector<A> arrivals;
        std::size_t want;
    };
    const std::vector<Case> cases = {
        {{{1.0000005, false}, {1.0, true}}, 1},     // within a microsecond: the one that worked
        {{{1.0, true}, {0.9999995, false}}, 0},     // the same the other way round
        {{{1.0, false}, {1.0, false}}, 0},          // two fresh ones: the lower index
        {{{1.0, true}, {0.999, false}}, 1},         // earlier by more than a microsecond
        {{{2.0, false}, {1.0000005, false}, {1.0, true}}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(MagicShow::pickCursor(c.arrivals), c.want);
}

// --- Target points -----------------------------------------------------------------------------

// A scene with one clip drawn at (100, 300, 200 × 60): 1 s = 100 points from x = 0 at time 0.
struct SceneFixture : ::testing::Test {
    Project live = clipsOnV1(1);
    // This is a copy, and the lookups below return its address, so a test sees changes made to
    // `clip` but not changes made to `live`.
    Clip clip = live.clips[0];
    std::map<Uuid, MagicShow::Card> cards;
    MagicShow::Scene scene;
    SceneFixture() {
        clip = live.clips[0];
        scene.canvas = QRectF(0, 260, 1200, 400);
        scene.inspector = QRectF(1160, 52, 320, 600);
        // Any other id gives null, which is how the tests stand in for a clip that is gone.
        scene.liveClip = [this](const Uuid& id) -> const Clip* { return id == clip.id ? &clip : nullptr; };
        scene.clipForID = scene.liveClip;
        scene.clipRect = [](const Clip& c) -> std::optional<QRectF> {
            return QRectF(100 + c.start * 100, 300, c.duration * 100, 60);
        };
        // No clip has a final rectangle here, so the end points the tests expect can't come from
        // one.
        scene.finalClipRect = [](const Uuid&) { return std::optional<QRectF>(); };
        scene.x = [](double t) { return 100 + t * 100; };
        scene.libraryTile = [](const std::optional<Uuid>&) { return QRectF(10, 100, 40, 20); };
    }
    std::pair<QPointF, QPointF> points(const MagicEdit& edit) {
        return MagicShow::targetPoints(edit, scene, cards, QSizeF(296, 96));
    }
};

TEST_F(SceneFixture, GainHandlesMoveDownTheClipAndGradeKnobsAlongTheCard) {
    const auto [from, to] = points(MagicEdit::gain(clip.id, 0, -6));
    EXPECT_DOUBLE_EQ(from.y(), 300 + 60 * 0.3);
    EXPECT_DOUBLE_EQ(to.y(), 300 + 60 * 0.362);
    EXPECT_DOUBLE_EQ(from.x(), 170);

    // The card starts without a frame. targetPoints receives the cards by reference and fills it
    // in, so the frame may be read only after the points call below.
    cards.emplace(clip.id, MagicShow::Card{clip.id, 1, {}, std::nullopt, 0, 0});
    const auto [grab, right] = points(MagicEdit::grade(clip.id, MagicGradeKey::exposure, 2));
    const QRectF frame = *cards.at(clip.id).frame;
    // Row 1 lies one row pitch of 102 below the first row's top at 104, so the card's top is 206.
    EXPECT_EQ(frame, QRectF(1172, 52 + 52 + 102, 296, 96));
    EXPECT_DOUBLE_EQ(grab.x(), frame.left() + 84 + (296 - 130) / 2.0);  // no grade yet: 0, the middle
    // The track is 166 long and starts at 1172 + 84 = 1256, so the middle is 1339 and the right
    // end 1422.
    EXPECT_DOUBLE_EQ(right.x(), frame.left() + 84 + 296 - 130);         // +2: the right end
    EXPECT_DOUBLE_EQ(right.y(), frame.top() + 54);
    const auto [mid, alsoMid] = points(MagicEdit::grade(clip.id, MagicGradeKey::exposure, 0));
    EXPECT_DOUBLE_EQ(alsoMid.x(), grab.x());
}

TEST_F(SceneFixture, FadesStayAtTheirHandlesAndLostClipsPointAtTheCanvas) {
    // The clip spans x from 100 to 300 and its handles sit 6 in and 8 down. A fade of 0.01 s would
    // end at 101, so it is held at 106, while a fade-out of 0.5 s ends at 300 - 50 = 250.
    const auto [in, shortIn] = points(MagicEdit::fadeIn(clip.id, 0.01));
    EXPECT_EQ(in, QPointF(106, 308));
    EXPECT_DOUBLE_EQ(shortIn.x(), 106);  // 1 point in would lie left of the handle
    const auto [out, outTo] = points(MagicEdit::fadeOut(clip.id, 0.5));
    EXPECT_EQ(out, QPointF(294, 308));
    EXPECT_DOUBLE_EQ(outTo.x(), 250);

    const Uuid gone = Uuid::random();
    const QPointF centre = scene.canvas.center();
    // The edits cover an id that no lookup finds and an empty id list; both must fall back to the
    // canvas centre for grab and release alike.
    for (const MagicEdit& edit : {MagicEdit::remove({gone}, false), MagicEdit::gain(gone, 0, 1),
                                  MagicEdit::trimHead({}, 0, 1), MagicEdit::fadeIn(gone, 1)})
        EXPECT_EQ(points(edit), std::pair(centre, centre));
    // A change without a clip points at the inspector.
    EXPECT_EQ(points(MagicEdit::change("Close gaps", [](Project&) {})).first, QPointF(1320, 112));
}

TEST_F(SceneFixture, MovesGrabWhereTheClipWasAndPlacesStartAtTheLibrary) {
    Clip halfway = clip;
    halfway.start = 1;  // moved part of the way from 0 towards 2
    // Only clipForID is replaced, and it captures the local by reference. The clip it returns has
    // its centre at 300, so a grab at 200 shows that the start before the move is used.
    scene.clipForID = [&](const Uuid&) { return &halfway; };
    const auto [grab, release] = points(MagicEdit::move({clip.id}, 0, 2));
    EXPECT_DOUBLE_EQ(grab.x(), 200);   // the centre as it was at 0
    EXPECT_DOUBLE_EQ(release.x(), 400);  // the centre at 2
    const auto [tile, dropped] = points(MagicEdit::place({clip}, std::nullopt));
    EXPECT_EQ(tile, QPointF(30, 110));
    // The drop point follows the placed clip's start of 0, giving x = 160; the start of 1 in
    // `halfway` would give 260.
    EXPECT_EQ(dropped, QPointF(100 + 0.3 * 200, 330));
}

}  // namespace
}  // namespace lumivane
