// The schedule's ordering against the straightforward one it replaced, which tests each task against
// every earlier one: on random plans both must give the same tasks with the same `after` lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "model/MagicPlan.h"
#include "model/ProjectQueries.h"
#include "model/SeededRandom.h"
#include "TimelineSketch.h"

namespace lumivane {
namespace {

// --- The reference: replay each edit, note what it touched, test each task against all earlier ones ---

struct Span {
    // Two spans are compared only when they lie on the same track.
    Uuid track;
    double from = 0;
    double to = 0;
};

// What one task touches, as conflict() needs it. The ids and spans come from comparing the project
// before and after the edit, the flags mostly from the kind of edit.
struct Footprint {
    // Holds the changed clips and also the clips the edit names, even when the edit left those as
    // they were.
    UuidSet ids;
    // A changed clip gives its old and its new stretch, so a move counts both where it left and
    // where it landed. A clip that is named but unchanged adds no span.
    std::vector<Span> spans;
    // A barrier conflicts with every other task, whatever clips the two touch.
    bool barrier = false;
    // Set for deletes without ripple. Two of them do not conflict through overlapping spans.
    bool lift = false;
    // Set for gain, fades, look and grade. Two of these conflict only through a shared clip id,
    // barriers aside.
    bool setting = false;
    // Makes spans that merely touch count as overlapping.
    bool transition = false;
};

// Keeps the list order, so that swapping two tracks shows up as a changed shape just as adding one
// does.
std::vector<Uuid> trackIDs(const SharedList<Track>& tracks) {
    std::vector<Uuid> ids;
    for (const Track& track : tracks) ids.push_back(track.id);
    return ids;
}

// Called once for the old and once for the new state of a changed clip: the set keeps one id, the
// list keeps both spans.
void addSpan(Footprint& print, const Clip& clip) {
    print.ids.insert(clip.id);
    print.spans.push_back({clip.trackID, clip.start, clip.start + clip.duration});
}

// The clips that differ between the two lists: unchanged ones are found walking the lists side by side,
// or by id when the lists are not in one order.
void addChangedSpans(Footprint& print, const SharedList<Clip>& before, const SharedList<Clip>& after) {
    // One address means one shared element, which cannot differ, so the full comparison is skipped
    // for it.
    const auto differs = [](const Clip& a, const Clip& b) { return &a != &b && !(a == b); };
    std::vector<const Clip*> gone, added, changed;
    std::size_t i = 0, j = 0;
    const std::size_t n = before.size(), m = after.size();
    while (i < n && j < m) {
        const Clip& old = before[i];
        const Clip& now = after[j];
        if (&old == &now) {
            ++i, ++j;
        } else if (old.id == now.id) {
            if (differs(old, now)) changed.insert(changed.end(), {&old, &now});
            ++i, ++j;
        } else if (n - i > m - j) {
            // More clips remain on the old side, so the old one is taken as deleted. With A B C
            // before and A C after, two remain against one at B: B is gone, and C then meets C.
            gone.push_back(&old), ++i;
        } else {
            // With equal numbers left the new clip counts as added first. That leaves the old side
            // longer, so the next mismatch takes the old clip as gone.
            added.push_back(&now), ++j;
        }
    }
    for (; i < n; ++i) gone.push_back(&before[i]);
    for (; j < m; ++j) added.push_back(&after[j]);
    UuidSet goneIDs;
    for (const Clip* clip : gone) goneIDs.insert(clip->id);
    // An id that is both gone and added was merely met at different places, so the lists are in
    // different orders and the walk would report unchanged clips. Its result is used only when no
    // such id exists.
    if (std::none_of(added.begin(), added.end(), [&](const Clip* c) { return goneIDs.contains(c->id); })) {
        for (const auto* list : {&changed, &gone, &added})
            for (const Clip* clip : *list) addSpan(print, *clip);
        return;
    }
    // Matching by id ignores list order. A changed clip is found by both loops below, which adds
    // its old and its new span; a deleted one is found by the first loop and an added one by the
    // second.
    const auto old = clipsByID(before), now = clipsByID(after);
    for (const auto& [id, clip] : old)
        if (const auto it = now.find(id); it == now.end() || differs(*it->second, *clip)) addSpan(print, *clip);
    for (const auto& [id, clip] : now)
        if (const auto it = old.find(id); it == old.end() || differs(*it->second, *clip)) addSpan(print, *clip);
}

// Applies the edit to the project it is given and returns the footprint. The caller must pass one
// project through the edits in plan order, since each footprint depends on what earlier edits
// left.
Footprint replay(Project& project, const MagicEdit& edit) {
    const auto videoBefore = trackIDs(project.videoTracks);
    const auto audioBefore = trackIDs(project.audioTracks);
    const auto width = project.width, height = project.height;
    const double fps = project.fps;
    // Taken before the edit runs, to be the old side of the comparison and to show by its storage
    // whether the clip list was touched.
    const SharedList<Clip> clipsBefore = project.clips;
    edit.apply(project, 1.0);

    Footprint print;
    if (const auto* remove = edit.as<MagicEdit::Remove>()) print.lift = !remove->ripple;
    print.setting = edit.as<MagicEdit::Gain>() || edit.as<MagicEdit::FadeIn>() || edit.as<MagicEdit::FadeOut>() ||
                    edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>();
    print.transition = edit.as<MagicEdit::TransitionIn>() != nullptr;
    // Tasks are ordered by clips and stretches of tracks. A change to the track lists or the frame
    // size fits neither, so it makes the edit a barrier.
    const bool sameShape = trackIDs(project.videoTracks) == videoBefore && trackIDs(project.audioTracks) == audioBefore &&
                           project.width == width && project.height == height;
    const auto* change = edit.as<MagicEdit::Change>();
    // A change that names no clip is a barrier even when its body does nothing, because what it
    // touches cannot be told from its id.
    print.barrier = !sameShape || project.fps != fps || (change && !change->id);
    // Lists that still share storage are equal, so there is nothing to compare.
    if (!clipsBefore.sharesStorageWith(project.clips)) addChangedSpans(print, clipsBefore, project.clips);
    // Added even if the edit had no effect, so two edits naming the same id still wait for each
    // other when that id is on no clip.
    for (const Uuid& id : edit.clipIDs()) print.ids.insert(id);
    return print;
}

// The order of the tests matters: barriers first, then shared ids, then the pairs excused from the
// span test, and spans last.
bool conflict(const Footprint& e, const Footprint& j) {
    if (e.barrier || j.barrier) return true;
    for (const Uuid& id : e.ids)
        if (j.ids.contains(id)) return true;
    // Comes after the id test, so two gains on overlapping clips are independent while two gains
    // on one clip are not.
    if ((e.lift && j.lift) || (e.setting && j.setting)) return false;
    // For spans 10-12 and 12-14 the negative margin asks whether 11.999999 > 12, which is no
    // conflict. With a transition it asks whether 12.001 > 12, so touching is enough.
    const double margin = (e.transition || j.transition) ? 0.001 : -0.000001;
    for (const Span& a : e.spans)
        for (const Span& b : j.spans)
            if (a.track == b.track && b.to + margin > a.from && a.to + margin > b.from) return true;
    return false;
}

// Builds the expected plan in quadratic time. Runs of ripple deletes are split first, because the
// tasks and their indices refer to the expanded list.
MagicPlan referenceSchedule(const Project& base, const std::vector<MagicEdit>& edits) {
    std::vector<MagicEdit> expanded = MagicPlan::splitRippleRuns(base, edits);
    const std::size_t n = expanded.size();
    std::vector<Footprint> prints;
    Project project = base;
    // One project is carried through all edits, and all footprints are ready before any pair is
    // compared.
    for (const MagicEdit& edit : expanded) prints.push_back(replay(project, edit));
    MagicPlan plan{base, {}};
    // covered[e][j] is true when task e waits for j, directly or through other tasks. The row of
    // task e has e places.
    std::vector<std::vector<bool>> covered(n);
    for (std::size_t e = 0; e < n; ++e) {
        std::vector<bool> seen(e, false);
        std::vector<int> wait;
        // Goes from the nearest earlier task back to the first, so that a near task can make the
        // wait for a farther one needless.
        for (std::size_t j = e; j-- > 0;) {
            if (seen[j] || !conflict(prints[e], prints[j])) continue;
            wait.push_back(static_cast<int>(j));
            seen[j] = true;
            // Takes over what j already waits for. If task 1 waits for 0 and task 2 conflicts with
            // both, task 2 meets 1 first, marks 0 as seen and lists just 1.
            for (std::size_t k = 0; k < covered[j].size(); ++k)
                if (covered[j][k]) seen[k] = true;
        }
        covered[e] = std::move(seen);
        // The waits were gathered from high to low index, while the lists are compared in
        // ascending order.
        std::sort(wait.begin(), wait.end());
        // The edit can be moved out here since its footprint has already been taken.
        plan.tasks.push_back(MagicTask{std::move(expanded[e]), std::move(wait), 0});
    }
    return plan;
}

// --- Random plans ---

// Edits of every kind on a random timeline, many of them on the same clips and on touching or
// overlapping stretches (times on a half-second grid), with runs of ripple deletes and barriers.
class RandomPlan {
public:
    // Draws counts, times and choices from the seeded state. Clip ids come from Uuid::random(),
    // which does not use that state.
    explicit RandomPlan(std::uint64_t seed) : state_(seed + seedOffset) {
        // The sketch supplies the four tracks; its clips are replaced below.
        base = testing::sketch("V1: 0-1; V2: 0-1; A1: 0-1; A2: 0-1");
        std::vector<Clip> clips;
        for (const auto* tracks : {&base.videoTracks, &base.audioTracks})
            for (const Track& track : *tracks) {
                double t = 0;
                // Gives 3 to 12 clips on each track.
                const int count = 3 + below(10);
                for (int k = 0; k < count; ++k) {
                    Clip c;
                    c.id = Uuid::random();
                    c.trackID = track.id;
                    c.kind = track.kind == TrackKind::video ? ClipKind::video : ClipKind::audio;
                    // Leaves a gap of 0, 0.5 or 1 after t, so some clips touch exactly.
                    c.start = t + 0.5 * below(3);
                    c.duration = 0.5 * (1 + below(8));
                    // Now and then steps back half a unit so that the next clip may overlap: after
                    // an end at 3, t is 2.5 and the next clip can start there.
                    t = c.start + c.duration - (chance(0.15) ? 0.5 : 0);
                    clips.push_back(c);
                }
            }
        // Links every fifth clip with its mirror from the end of the list, often across tracks.
        // With 20 clips the pairs are 0 and 19, 5 and 14, 10 and 9, 15 and 4.
        for (std::size_t k = 0; k + 1 < clips.size(); k += 5) clips[k].linkID = clips[clips.size() - 1 - k].linkID = Uuid::random();
        base.clips.assign(std::move(clips));
        for (const Clip& c : base.clips) ids_.push_back(c.id);
        ids_.push_back(Uuid::random());  // names no clip
    }

    // Each call continues the same random stream, and ids made by earlier edits stay in ids_, so
    // later edits can name blade pieces and placed clips.
    std::vector<MagicEdit> edits(int count) {
        std::vector<MagicEdit> out;
        for (int i = 0; i < count; ++i) {
            // About one round in twelve adds 2 to 4 ripple deletes in a row, so the result can
            // hold more than count edits.
            const int runs = chance(0.08) ? 2 + below(3) : 1;
            for (int r = 0; r < runs; ++r) out.push_back(runs > 1 ? MagicEdit::remove(some(), true) : edit());
        }
        return out;
    }

    Project base;

private:
    double fraction() { return seededRandom(state_); }
    // Gives 0 to n - 1 for n of at least 1. The min keeps the index in range should the product
    // round up to n.
    int below(int n) { return std::min(n - 1, static_cast<int>(fraction() * n)); }
    bool chance(double p) { return fraction() < p; }
    double time() { return 0.5 * below(40); }
    // May return the id of a clip that an earlier edit has deleted.
    Uuid one() { return ids_[static_cast<std::size_t>(below(static_cast<int>(ids_.size())))]; }
    // Usually 1 to 3 ids, sometimes up to 12, and the same id can occur twice.
    std::vector<Uuid> some() {
        std::vector<Uuid> out;
        const int n = 1 + below(chance(0.1) ? 12 : 3);
        for (int k = 0; k < n; ++k) out.push_back(one());
        return out;
    }
    Uuid track() {
        const auto& tracks = chance(0.5) ? base.videoTracks : base.audioTracks;
        return tracks[static_cast<std::size_t>(below(static_cast<int>(tracks.size())))].id;
    }

    MagicEdit edit() {
        // Both times are drawn for every kind of edit, and to may lie before from.
        const double from = time(), to = time();
        switch (below(16)) {
            case 0: return MagicEdit::gain(one(), 0, -3);
            case 1: return MagicEdit::fadeIn(one(), 0.5);
            case 2: return MagicEdit::fadeOut(one(), 0.5);
            case 3: return MagicEdit::look(one(), "Mono");
            case 4: return MagicEdit::grade(one(), MagicGradeKey::contrast, 0.2);
            case 5: return MagicEdit::transition(one(), Transition{TransitionKind::dissolve, 0.5});
            case 6: return MagicEdit::trimHead(some(), from, to);
            case 7: return MagicEdit::trimTail(some(), from, to);
            case 8: {
                std::vector<Uuid> ids = some();
                std::map<Uuid, Uuid> tracks;
                // Sends the first clip to a random track, which may be of the other kind.
                if (chance(0.4)) tracks[ids.front()] = track();
                return MagicEdit::move(ids, from, to, tracks);
            }
            case 9: {
                std::vector<Uuid> ids = some();
                std::map<Uuid, Uuid> pieces;
                // For an id listed twice the second piece replaces the first in the map; the first
                // one's id stays in ids_ and names no clip.
                for (const Uuid& id : ids) ids_.push_back(pieces[id] = Uuid::random());
                return MagicEdit::blade(ids, from, pieces, Uuid::random());
            }
            case 10:
            case 11: return MagicEdit::remove(some(), chance(0.5));
            case 12: {
                Clip c;
                c.id = Uuid::random();
                c.trackID = track();
                c.start = from;
                c.duration = 0.5 * (1 + below(6));
                ids_.push_back(c.id);
                return MagicEdit::place({c}, std::nullopt);
            }
            case 13: return MagicEdit::type(one(), "Hello");
            case 14: return MagicEdit::change(one(), "Note", [](Project&) {});
            default:
                // A barrier because it names no clip, though its body changes nothing.
                if (chance(0.5)) return MagicEdit::change("Sequence", [](Project&) {});
                // Names a clip but widens the frame, so the size comparison makes it a barrier.
                return MagicEdit::change(one(), "Size", [](Project& p) { p.width += 2; });
        }
    }

    std::uint64_t state_;
    std::vector<Uuid> ids_;
};

TEST(MagicPlanSchedule, OrdersRandomPlansAsTestingEveryEarlierTaskDoes) {
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomPlan random(seed);
        const Project untouched = random.base;
        // Long plans too, so that the tasks waited for span several words of bits.
        const std::vector<MagicEdit> edits = random.edits(seed % 10 == 0 ? 220 : 5 + static_cast<int>(seed % 50));
        const MagicPlan plan = MagicPlan::schedule(random.base, edits);
        const MagicPlan expected = referenceSchedule(random.base, edits);
        EXPECT_EQ(random.base, untouched);
        // Stops here on a mismatch, as the loop indexes both lists.
        ASSERT_EQ(plan.tasks.size(), expected.tasks.size());
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
            SCOPED_TRACE("task " + std::to_string(i));
            EXPECT_EQ(plan.tasks[i].edit.cardLabel(), expected.tasks[i].edit.cardLabel());
            // A slide may name a piece that an overwrite split off during the replay, under a fresh id.
            if (plan.tasks[i].edit.cardLabel() == "Close gaps")
                EXPECT_EQ(plan.tasks[i].edit.clipIDs().size(), expected.tasks[i].edit.clipIDs().size());
            else
                EXPECT_EQ(plan.tasks[i].edit.clipIDs(), expected.tasks[i].edit.clipIDs());
            // Compares the exact lists, so an extra wait that others already imply fails as well
            // as a missing one.
            EXPECT_EQ(plan.tasks[i].after, expected.tasks[i].after);
            EXPECT_EQ(plan.tasks[i].delay, 0);
        }
    }
}

// The clips of a project as (track, start, length), in list order: pieces an overwrite splits off get
// fresh ids on every replay.
std::vector<std::tuple<Uuid, double, double>> layoutOf(const Project& p) {
    std::vector<std::tuple<Uuid, double, double>> out;
    for (const Clip& c : p.clips) out.emplace_back(c.trackID, c.start, c.duration);
    return out;
}

// Scheduling in two stages gives the plan of all the edits at once, and the first stage's result is the
// project its plan leaves; later edits may hold ripple deletes that join a run of the first stage's.
TEST(MagicPlanSchedule, AScheduleInTwoStagesGivesThePlanOfAllItsEdits) {
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomPlan random(seed);
        std::vector<MagicEdit> first = random.edits(3 + static_cast<int>(seed % 30));
        const std::vector<MagicEdit> later = random.edits(1 + static_cast<int>(seed % 7));
        if (seed % 3 == 0) {  // a run of ripple deletes across the two stages
            first.push_back(MagicEdit::remove({random.base.clips[0].id}, true));
        }
        std::vector<MagicEdit> all = first;
        all.insert(all.end(), later.begin(), later.end());
        // Inserted at the boundary, after the delete just added to first, so the two deletes stand
        // side by side in the full list.
        if (seed % 3 == 0) all.insert(all.begin() + static_cast<std::ptrdiff_t>(first.size()),
                                      MagicEdit::remove({random.base.clips[1].id}, true));

        MagicSchedule staged(random.base, first);
        Project leftBy = random.base;
        // Plays the first stage's plan on its own, to give the project that applied() is compared
        // with.
        for (const MagicTask& task : MagicPlan::schedule(random.base, first).tasks) task.edit.apply(leftBy, 1);
        EXPECT_EQ(layoutOf(staged.applied()), layoutOf(leftBy));

        std::vector<MagicEdit> more = later;
        // Puts the same delete at the head of the second stage, so both routes see the same
        // sequence of edits.
        if (seed % 3 == 0) more.insert(more.begin(), MagicEdit::remove({random.base.clips[1].id}, true));
        staged.add(more);
        // Takes the plan out of an rvalue, so staged is not used after this; applied() was read
        // earlier.
        const MagicPlan plan = std::move(staged).plan();
        const MagicPlan expected = MagicPlan::schedule(random.base, all);
        EXPECT_EQ(plan.base, random.base);
        ASSERT_EQ(plan.tasks.size(), expected.tasks.size());
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
            SCOPED_TRACE("task " + std::to_string(i));
            EXPECT_EQ(plan.tasks[i].edit.cardLabel(), expected.tasks[i].edit.cardLabel());
            // The ids a slide names are left out, since they may belong to pieces with fresh ids.
            if (plan.tasks[i].edit.cardLabel() != "Close gaps") {
                EXPECT_EQ(plan.tasks[i].edit.clipIDs(), expected.tasks[i].edit.clipIDs());
            }
            EXPECT_EQ(plan.tasks[i].after, expected.tasks[i].after);
        }
    }
}

}  // namespace
}  // namespace lumivane
