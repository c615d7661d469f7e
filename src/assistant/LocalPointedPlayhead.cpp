/*
 * Ends, starts or splits the edit at the playhead, on unlocked tracks only. playheadEdits picks
 * the action from words in the request, checks that there is something to do, and wraps endAt,
 * startAt or splitAt in a plan step. Each step captures the time and a seed by value, since it may
 * run after the request is gone. Where nothing applies, the answer is a sentence without a plan.
 */
#include "assistant/LocalPointed.h"

#include <algorithm>

#include "assistant/LocalWords.h"
#include "model/ClipPlacement.h"
#include "model/MagicPlan.h"
#include "model/NumberText.h"
#include "model/TimeGrid.h"

namespace lumivane::LocalPointed {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;

constexpr L endWords[] = {L("after"),     L("end here"), L("end at"),    L("end it"), L("ends at"),
                          L("ends here"), L("stop at"),  L("stop here"), L("finish"), L("rest of")};
constexpr L startWords[] = {L("before"),      L("start here"), L("start at"), L("start it"), L("starts at"),
                            L("starts here"), L("begin"),      L("open at"),  L("open here")};
constexpr L splitWords[] = {L("split"), L("cut"), L("blade"), L("slice")};

// The playhead is taken to be on a clip's edge within a thousandth of a second.
constexpr double playheadSlack = 0.001;

}  // namespace

void endAt(Project& project, double t, const NewID& newID) {
    // Cutting first leaves pieces that lie on one side of t, so the removal can take whole clips.
    // With t at 5, a clip from 3 to 8 becomes 3 to 5 and 5 to 8, and the second piece goes.
    split(project, unlockedIDs(project), t, newID);
    project.clips.removeIf(
        [&](const Clip& c) { return c.start >= t - shortestLength && !isTrackLocked(project, c.trackID); });
}

// Everything before t goes and what is left slides t earlier, on unlocked tracks only:
//
//   before:  V1 [ A    |  B  ]        after:  V1 [A'|  B  ]
//                  t
void startAt(Project& project, double t, const NewID& newID) {
    split(project, unlockedIDs(project), t, newID);
    project.clips.removeIf(
        [&](const Clip& c) { return c.end() <= t + shortestLength && !isTrackLocked(project, c.trackID); });
    // With t at 5, a piece from 5 to 8 moves to 0 to 3. A clip that starts a hair before t without
    // having been cut would land below zero, hence the floor at 0.
    project.clips.editWhere([&](const Clip& c) { return !isTrackLocked(project, c.trackID); },
                            [&](Clip& c) { c.start = std::max(c.start - t, 0.0); });
}

void splitAt(Project& project, const UuidSet& clips, double t, const NewID& newID) { split(project, clips, t, newID); }

Outcome playheadEdits(const Reading& reading, const MagicPointers& pointers, const Project& project,
                      const NewID& newID) {
    const double t = pointers.playhead;
    // The seed is drawn once, outside the steps, so a step that runs again builds its ids from the
    // same seed.
    const Uuid seed = newID();
    // This text is for the sentences only; the steps use t itself.
    const std::string time = fixedText(t, 1) + "s";
    const auto unlocked = [&](const Clip& c) { return !isTrackLocked(project, c.trackID); };

    // End and start words are tried before split words, so "cut everything after this" ends the
    // edit here rather than only splitting the clip.
    if (anyContained(endWords, reading.lower)) {
        // Clips on locked tracks don't count, because the step would leave them as they are.
        if (!project.clips.find([&](const Clip& c) { return unlocked(c) && c.end() > t + playheadSlack; }))
            return {std::nullopt, "Nothing comes after the playhead."};
        return plannedUnlessLinkedLocked(
            project, {MagicEdit::change("End here", [t, seed](Project& p) { endAt(p, t, repeatableIDs(seed)); })},
            "Ended it at " + time + ", taking out everything after.");
    }
    if (anyContained(startWords, reading.lower)) {
        // Written as a negation so that a time that isn't a number is refused as well.
        if (!(t > playheadSlack)) return {std::nullopt, "The playhead is at the start, so there's nothing before it."};
        return plannedUnlessLinkedLocked(
            project, {MagicEdit::change("Start here", [t, seed](Project& p) { startAt(p, t, repeatableIDs(seed)); })},
            "Started it at " + time + ", taking out everything before.");
    }
    if (anyContained(splitWords, reading.lower)) {
        // A clip counts only where the split will cut it: more than the slack, and more than half a frame,
        // inside it.
        const double inside = std::max(playheadSlack, halfFrame(project.fps));
        std::vector<Uuid> under;
        for (const Clip& c : project.clips)
            if (unlocked(c) && c.start < t - inside && c.end() > t + inside) under.push_back(c.id);
        // This return also guards under.front() below, which needs at least one clip.
        if (under.empty()) return {std::nullopt, "There's no clip under the playhead to split."};
        const UuidSet ids(under.begin(), under.end());
        return plannedUnlessLinkedLocked(
            project,
            {MagicEdit::change(under.front(), "Split",
                               [ids, t, seed](Project& p) { splitAt(p, ids, t, repeatableIDs(seed)); })},
            "Split " + countPhrase(static_cast<int>(under.size()), "clip") + " at " + time + ".");
    }
    return {std::nullopt, playheadCapability};
}

}  // namespace lumivane::LocalPointed
