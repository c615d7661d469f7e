/*
 * Turns a request for a speed ramp into a plan with one setRamp change per shot. runLocalRamp
 * takes the first video track holding a video clip as its main track, gathers the shots, and lets
 * asksRampIntoCuts choose between ramps around cuts and a single moment inside each shot. Both
 * branches collect the ramped ids, the edits and the reply, then meet at the locked-link check,
 * which can still turn the whole plan into a refusal.
 */
#include "assistant/LocalRamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "assistant/LocalPointedClips.h"
#include "assistant/MovableClips.h"
#include "model/ProjectQueries.h"
#include "model/Retime.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;
using localwords::anyContained;

bool isRampable(const Clip& c) { return c.kind == ClipKind::video && !c.isFreeze(); }

// The cut branch reads neighbours by list position, so the lists must be in time order. Clips with
// equal starts keep their project order.
void sortByStart(std::vector<const Clip*>& clips) {
    std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
}

// Rounds because floating point can land just below a whole number: 0.29 * 100 is slightly under
// 29 and would be cut to 28.
std::string percent(double speed) { return std::to_string(static_cast<long long>(roundHalfAway(speed * 100))); }

// Points along a shot's source as fractions from 0 to 1: the speed eases between inFrom and inTo,
// and again between outFrom and outTo.
struct Shape {
    double inFrom, inTo, outFrom, outTo;
};

}  // namespace

// Matches parts of words, so "ramped" and "ramping" count too.
bool isLocalRampRequest(const QString& request) {
    const QString lower = request.toLower();
    return lower.contains("ramp"_L1) || anyContained({"slow-mo moment"_L1, "slow mo moment"_L1, "slowmo moment"_L1,
                                                      "slow motion moment"_L1, "slow-motion moment"_L1},
                                                     lower);
}

bool asksRampIntoCuts(const QString& request) {
    return anyContained({"cut"_L1, "transition"_L1, "between"_L1, "into each"_L1, "into the next"_L1, "whip"_L1},
                        request.toLower());
}

LocalPointed::Outcome runLocalRamp(const QString& request, const MagicPointers& pointers, const Project& project) {
    const QString lower = request.toLower();
    const Track* main = nullptr;
    // The first track in list order with a video clip wins; a track holding only images is passed
    // over.
    for (const Track& t : project.videoTracks)
        if (project.clips.find([&](const Clip& c) { return c.trackID == t.id && c.kind == ClipKind::video; })) {
            main = &t;
            break;
        }
    if (!main) return {std::nullopt, "There are no video shots on the timeline."};
    if (main->locked) return {std::nullopt, "The main video track is locked, so nothing was changed."};
    std::vector<const Clip*> candidates;
    for (const Clip& c : project.clips)
        if (c.trackID == main->id && isRampable(c)) candidates.push_back(&c);
    if (candidates.empty())
        return {std::nullopt, "The main video track has only freeze frames, so there's nothing to ramp."};
    sortByStart(candidates);

    // Pointed shots may lie on any unlocked track, while the candidates come from the main track
    // alone.
    const UuidSet pointed = LocalPointed::pointedClips(request, pointers, project);
    std::vector<const Clip*> targets;
    for (const Clip& c : project.clips)
        if (pointed.contains(c.id) && isRampable(c) && !isTrackLocked(project, c.trackID)) targets.push_back(&c);
    sortByStart(targets);

    const std::optional<double> read = localwords::requestedSpeed(request);
    // The clip and its linked partners, less those on locked tracks, as they are now.
    const MovableClips movable(project);
    auto withPartners = [&](const Uuid& id) { return movable.unlockedWithLinked(id); };
    UuidSet ramped;
    std::vector<MagicEdit> edits;
    std::string said;

    if (asksRampIntoCuts(request)) {
        // Ramping up into a cut needs a speed above normal, so a request for 0.5 or 1 falls back
        // to 4.
        const double speed = read && *read > 1 ? *read : 4.0;
        // A cut takes two shots; with fewer than two pointed at, the whole main track is used.
        const std::vector<const Clip*>& list = targets.size() >= 2 ? targets : candidates;
        // Edges less than half a frame apart count as touching, which absorbs rounding in clip
        // times: 0.02 s at 25 fps.
        const double halfFrame = 0.5 / usableFps(project.fps);
        int cuts = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Clip& c = *list[i];
            const bool before = i > 0 && std::abs(list[i - 1]->end() - c.start) < halfFrame;
            const bool after = i + 1 < list.size() && std::abs(list[i + 1]->start - c.end()) < halfFrame;
            if (!before && !after) continue;
            // Each cut is counted once, by the shot before it: three touching shots give three
            // edits but two cuts.
            if (after) ++cuts;
            // A side without a cut gets an ease of zero width. The first of three touching shots
            // gets 0, 0, 0.75, 1 and the middle one 0, 0.25, 0.75, 1.
            const Shape shape{0, before ? 0.25 : 0, after ? 0.75 : 1, 1};
            const Uuid id = c.id;
            const UuidSet ids = withPartners(id);
            ramped.insert(id);
            edits.push_back(MagicEdit::change(id, "Speed ramp", [id, ids, shape, speed](Project& p) {
                const Clip* now = clip(p, id);
                if (!now) return;
                // RampSetting takes the middle speed first and the two edge speeds last. Here the
                // middle keeps the clip's speed, read as the edit runs, and the edges are fast; a
                // moment does the reverse.
                setRamp(p, ids, true,
                        RampSetting{now->speed, shape.inFrom, shape.inTo, shape.outFrom, shape.outTo, speed, speed});
            }));
        }
        if (edits.empty()) return {std::nullopt, "There are no cuts between shots to ramp into."};
        said = "Ramped up to " + percent(speed) + "% into " + std::to_string(cuts) + " cut" + (cuts == 1 ? "" : "s") +
               " and back down out of " + (cuts == 1 ? "it" : "them") + ".";
    } else {
        // A requested speed of 1 would leave nothing to ramp, so it becomes the slow default.
        const double speed = read ? (*read == 1 ? slowRampSpeed : *read)
                                  : anyContained({"fast"_L1, "speed up"_L1}, lower) ? fastRampSpeed : slowRampSpeed;
        std::vector<const Clip*> shots = targets;
        if (shots.empty()) {
            // The end is exclusive, so a playhead exactly on a cut picks the later shot. With no
            // shot under it the longest is taken, the earliest one on a tie.
            const auto under = std::find_if(candidates.begin(), candidates.end(), [&](const Clip* c) {
                return c->start <= pointers.playhead && pointers.playhead < c->end();
            });
            if (under != candidates.end()) {
                shots.push_back(*under);
            } else {
                const Clip* longest = candidates.front();
                for (const Clip* c : candidates)
                    if (c->duration > longest->duration) longest = c;
                shots.push_back(longest);
            }
        }
        const std::string label = speed < 1 ? "Slow-mo ramp" : "Speed ramp";
        for (const Clip* shot : shots) {
            // The centre of the moment as a fraction of the shot's source; it stays in the middle
            // unless the playhead is strictly inside the shot.
            double l = 0.5;
            const double into = pointers.playhead - shot->start;
            if (shot->start < pointers.playhead && pointers.playhead < shot->end()) {
                // In a shot that already has a ramp, source time doesn't run evenly with timeline
                // time, so the ramp works it out. Otherwise, 3 s into a shot at speed 2 with
                // sourceStart 2, the source is at 8; over a span of 20 that makes 0.3.
                const double source = shot->ramp && shot->isRetimable()
                                          ? shot->ramp->sourceAdvance(shot->sourceStart, into, shot->speed)
                                          : shot->sourceStart + into * shot->speed;
                l = (source - shot->sourceStart) / std::max(shot->sourceSpan(), 0.000001);
                // The ramp reaches 0.2 to either side of the centre, so these limits keep it
                // within 0 to 1: a playhead at 0.05 moves to 0.2 and the ramp covers 0 to 0.4.
                if (l <= 0.2) l = 0.2;
                else if (l > 0.8) l = 0.8;
            }
            // Full speed holds from 0.1 before the centre to 0.1 after it, with an ease of 0.1 on
            // each side; the edges keep the speed the shot had when planned.
            const RampSetting setting{speed, l - 0.2, l - 0.1, l + 0.1, l + 0.2, shot->speed, shot->speed};
            const UuidSet ids = withPartners(shot->id);
            ramped.insert(shot->id);
            edits.push_back(MagicEdit::change(shot->id, label, [ids, setting](Project& p) { setRamp(p, ids, true, setting); }));
        }
        const std::string what = shots.size() == 1 ? "the shot" : std::to_string(shots.size()) + " shots";
        said = std::string(speed < 1 ? "Slowed" : "Sped up") + " a moment in " + what + " to " + percent(speed) +
               "%, easing in and out of it.";
    }
    // A ramp changes the clip's length; a partner held on a locked track would fall out of sync.
    if (std::optional<std::string> refusal = lockedLinkRefusal(project, ramped)) return {std::nullopt, *refusal};
    return {MagicPlan::schedule(project, edits), said};
}

}  // namespace lumivane
