/*
 * Replaces a draft's edits with a list that shows only the net change, for playing over the live
 * editor. planShow() sorts clips into removed, changed and added ones and gathers each kind into
 * link groups. A changed group gets one motion where one fits, and a new group is placed bare;
 * clipTweaks() and a whole-clip edit then supply what is left. The list is replayed on the base
 * and used only if it gives the same project, otherwise the agent's own edits are scheduled.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "agents/MCPDraft.h"
#include "model/ProjectQueries.h"
#include "model/SameClips.h"

namespace lumivane {

namespace {

// Smaller differences in times and fades get no edit of their own; the exact comparison in
// addTweaks() still notices them.
constexpr double closeEnough = 0.000001;

using ClipLookup = std::unordered_map<Uuid, const Clip*>;

// Rows from the top of the timeline, counted from 1: the video tracks from the last to the first, then
// the audio tracks in order; a track the project lacks takes the first audio track's row.
std::unordered_map<Uuid, int> trackRows(const Project& project) {
    std::unordered_map<Uuid, int> rows;
    const int videos = static_cast<int>(project.videoTracks.size());
    // With three video tracks, the last one gets row 1 and the first one row 3, so the audio
    // tracks start at row 4.
    for (int i = 0; i < videos; ++i) rows.emplace(project.videoTracks[static_cast<std::size_t>(i)].id, videos - i);
    int row = videos + 1;
    for (const Track& track : project.audioTracks) rows.emplace(track.id, row++);
    return rows;
}

Project withoutClips(Project project) {
    project.clips.clear();
    return project;
}

// A "Edit" change that puts the clip's final value in place.
MagicEdit replaceClip(const Clip& final) {
    // The clip is captured by value because the edit outlives this call. When the project no
    // longer holds the clip, the edit does nothing.
    MagicEdit::Body body = [final](Project& p) {
        if (Clip* clip = p.clips.editFirst([&](const Clip& c) { return c.id == final.id; })) *clip = final;
    };
    return MagicEdit::change(final.id, "Edit", std::move(body));
}

// The tweaks from `from` to `to`, with an "Edit" change when they do not reach it.
void addTweaks(std::vector<MagicEdit>& tweaks, const Clip& from, const Clip& to) {
    // clipTweaks() covers only some properties and skips tiny differences. A changed speed, for
    // example, yields no tweak, so the comparison fails and the whole clip is put in place last.
    std::vector<MagicEdit> edits = MCPDraft::clipTweaks(from, to);
    const bool reached = MCPDraft::applyToClip(from, edits) == to;
    for (MagicEdit& edit : edits) tweaks.push_back(std::move(edit));
    if (!reached) tweaks.push_back(replaceClip(to));
}

std::vector<Uuid> idsOf(const std::vector<Clip>& clips) {
    std::vector<Uuid> ids;
    ids.reserve(clips.size());
    for (const Clip& clip : clips) ids.push_back(clip.id);
    return ids;
}

// The one motion that takes a changed group from its base values to its final ones, if there is one.
std::optional<MagicEdit> motion(const std::vector<Clip>& group, const ClipLookup& finals) {
    // The first clip leads: its shift and stretch are the measure for the rest. Each member must
    // be in `finals`, since at() throws for an unknown id.
    const Clip& g = group.front();
    const Clip& n = *finals.at(g.id);
    const double shift = n.start - g.start, stretch = n.duration - g.duration;
    for (const Clip& m : group) {
        const Clip& now = *finals.at(m.id);
        // One edit can only carry the group if all members change alike. If the leader goes from 2
        // to 5 and a linked clip from 2 to 4, the shifts are 3 and 2, so there is no common motion
        // and the tweaks do the work.
        if (std::abs((now.start - m.start) - shift) >= closeEnough || std::abs((now.duration - m.duration) - stretch) >= closeEnough)
            return std::nullopt;
    }
    if (g.speed != n.speed || g.ramp != n.ramp) return std::nullopt;
    // Same length and same source start mean that the content is untouched, so this is a plain
    // move, perhaps to other tracks.
    if (std::abs(g.duration - n.duration) < closeEnough && std::abs(g.sourceStart - n.sourceStart) < closeEnough) {
        std::map<Uuid, Uuid> tracks;
        for (const Clip& m : group) {
            const Clip& now = *finals.at(m.id);
            if (now.trackID != m.trackID) tracks.emplace(m.id, now.trackID);
        }
        // Neither time nor track changed, as when only the gain did, so there is nothing to move.
        if (std::abs(shift) <= closeEnough && tracks.empty()) return std::nullopt;
        return MagicEdit::move(idsOf(group), g.start, n.start, std::move(tracks));
    }
    // A trim keeps one edge in place. A clip from 2 to 10 that becomes 4 to 10 has a shift of 2
    // and an end shift of 0, a head trim; one that becomes 2 to 7 has an end shift of -3, a tail
    // trim. When both edges moved, neither fits.
    const double endShift = n.end() - g.end();
    if (std::abs(endShift) < closeEnough && std::abs(shift) > closeEnough) return MagicEdit::trimHead(idsOf(group), g.start, n.start);
    if (std::abs(shift) < closeEnough && std::abs(endShift) > closeEnough) return MagicEdit::trimTail(idsOf(group), g.end(), n.end());
    return std::nullopt;
}

}  // namespace

std::vector<std::vector<Clip>> MCPDraft::linkGroups(const std::vector<Clip>& clips, const Project& project) {
    const auto rows = trackRows(project);
    const int unknownRow = static_cast<int>(project.videoTracks.size()) + 1;
    const auto rowOf = [&](const Clip& clip) {
        const auto it = rows.find(clip.trackID);
        return it == rows.end() ? unknownRow : it->second;
    };
    std::vector<Clip> sorted = clips;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Clip& a, const Clip& b) {
        if (a.start != b.start) return a.start < b.start;
        return rowOf(a) < rowOf(b);
    });
    std::vector<std::vector<Clip>> groups;
    std::vector<bool> placed(sorted.size(), false);
    // A group takes the place of its earliest clip. With A at 0 and C at 2 linked and B at 1
    // alone, the result is {A, C}, {B}. Clips before `i` are already placed, so the inner search
    // starts at `i`.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (placed[i]) continue;
        std::vector<Clip> group;
        if (!sorted[i].linkID) {
            group.push_back(sorted[i]);
            placed[i] = true;
        } else {
            for (std::size_t k = i; k < sorted.size(); ++k)
                if (!placed[k] && sorted[k].linkID == sorted[i].linkID) {
                    group.push_back(sorted[k]);
                    placed[k] = true;
                }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<MagicEdit> MCPDraft::clipTweaks(const Clip& from, const Clip& to) {
    std::vector<MagicEdit> edits;
    const Uuid& id = from.id;
    // A gain difference of 0.05 or less makes no edit here.
    if (std::abs(from.gainDB - to.gainDB) > 0.05) edits.push_back(MagicEdit::gain(id, from.gainDB, to.gainDB));
    if (std::abs(from.fadeIn - to.fadeIn) > closeEnough) edits.push_back(MagicEdit::fadeIn(id, to.fadeIn));
    if (std::abs(from.fadeOut - to.fadeOut) > closeEnough) edits.push_back(MagicEdit::fadeOut(id, to.fadeOut));
    if (from.grade != to.grade) {
        // Tests whether the look is the only difference: the target's look is put into the old
        // grade, and a match means that a look edit is enough. A clip without a grade counts as
        // having a default one.
        ColorGrade start = from.grade.value_or(ColorGrade{});
        bool lookAlone = false;
        if (to.grade && to.grade->look) {
            start.look = to.grade->look;
            lookAlone = start == *to.grade;
        }
        if (lookAlone) {
            edits.push_back(MagicEdit::look(id, *to.grade->look));
        } else {
            // `grade` is still optional here, so a target without a grade clears the clip's own.
            MagicEdit::Body body = [id, grade = to.grade](Project& p) {
                if (Clip* clip = p.clips.editFirst([&](const Clip& c) { return c.id == id; })) clip->grade = grade;
            };
            edits.push_back(MagicEdit::change(id, "Grade", std::move(body)));
        }
    }
    if (!from.transitionIn && to.transitionIn) {
        edits.push_back(MagicEdit::transition(id, *to.transitionIn));
    } else if (from.transitionIn && !to.transitionIn) {
        // There is no transition to hand to MagicEdit::transition, so the removal is a change of
        // its own.
        MagicEdit::Body body = [id](Project& p) {
            if (Clip* clip = p.clips.editFirst([&](const Clip& c) { return c.id == id; })) clip->transitionIn.reset();
        };
        edits.push_back(MagicEdit::change(id, "No transition", std::move(body)));
    } else if (from.transitionIn && to.transitionIn && !(*from.transitionIn == *to.transitionIn)) {
        edits.push_back(MagicEdit::transition(id, *to.transitionIn));
    }
    if (to.kind == ClipKind::text && from.text.string != to.text.string) edits.push_back(MagicEdit::type(id, to.text.string));
    return edits;
}

Clip MCPDraft::applyToClip(const Clip& clip, const std::vector<MagicEdit>& edits) {
    // The project holds nothing but this clip, so an edit that relies on tracks or other clips can
    // turn out differently here than in the full project; planShow() checks its list on the whole
    // base for that reason.
    Project project;
    project.clips.assign({clip});
    for (const MagicEdit& edit : edits) edit.apply(project, 1.0);
    return project.clips.empty() ? clip : project.clips.front();
}

MagicPlan MCPDraft::planShow(const Project& base, const std::vector<MagicEdit>& edits) {
    Project final = base;
    for (const MagicEdit& edit : edits) edit.apply(final, 1.0);
    // The lookups point into the clips of `base` and `final`, so neither project may be changed
    // from here on.
    const ClipLookup before = clipsByID(base.clips), finals = clipsByID(final.clips);

    std::vector<MagicEdit> list, tweaks;
    std::vector<Clip> removed, changed, added;
    for (const Clip& clip : base.clips) {
        const auto it = finals.find(clip.id);
        if (it == finals.end()) removed.push_back(clip);
        else if (!(*it->second == clip)) changed.push_back(clip);
    }
    for (const Clip& clip : final.clips)
        if (!before.contains(clip.id)) added.push_back(clip);

    for (const auto& group : linkGroups(removed, final)) list.push_back(MagicEdit::remove(idsOf(group), false));

    if (!(withoutClips(base) == withoutClips(final))) {
        // Runs after the removals and before motions and placements, so that new tracks exist by
        // the time clips go to them. The captured settings have no clips, so the ones present at
        // that point are carried over; without that the edit would empty the timeline.
        MagicEdit::Body body = [settings = withoutClips(final)](Project& p) {
            Project next = settings;
            next.clips = p.clips;
            p = std::move(next);
        };
        list.push_back(MagicEdit::change("Sequence", std::move(body)));
    }

    for (const auto& group : linkGroups(changed, final)) {
        std::optional<MagicEdit> move = motion(group, finals);
        std::vector<MagicEdit> moved;
        if (move) moved.push_back(*move);
        // Tweaks are measured from the clip as the motion leaves it. Measured from the base, the
        // new start would count as a difference again and bring in a needless whole-clip edit.
        for (const Clip& member : group) addTweaks(tweaks, applyToClip(member, moved), *finals.at(member.id));
        if (move) list.push_back(std::move(*move));
    }

    std::vector<MagicEdit> addedTweaks;
    for (const auto& group : linkGroups(added, final)) {
        std::vector<Clip> bare;
        std::optional<Uuid> asset;
        // Each clip is copied, so `group` keeps the final values while the copy is stripped. A new
        // clip with a gain of -6 is placed at 0, and its tweak then takes it from 0 to -6.
        for (Clip clip : group) {
            if (!asset && clip.assetID) asset = clip.assetID;
            clip.gainDB = 0;
            clip.fadeIn = 0;
            clip.fadeOut = 0;
            clip.grade.reset();
            clip.transitionIn.reset();
            if (clip.kind == ClipKind::text) clip.text.string.clear();
            bare.push_back(std::move(clip));
        }
        // Must come before the placement below, which moves `bare` away.
        for (std::size_t i = 0; i < group.size(); ++i) addTweaks(addedTweaks, bare[i], group[i]);
        list.push_back(MagicEdit::place(std::move(bare), asset));
    }
    // Tweaks wait until all groups are moved and placed; those of new clips would find no clip
    // before its placement.
    for (MagicEdit& edit : tweaks) list.push_back(std::move(edit));
    for (MagicEdit& edit : addedTweaks) list.push_back(std::move(edit));

    // Guards against a net list that misses something, such as an edit that acts differently among
    // other clips. The agent's own edits are what produced `final`, so they are the fallback.
    Project check = base;
    for (const MagicEdit& edit : list) edit.apply(check, 1.0);
    if (sameClipsByID(check, final) && withoutClips(check) == withoutClips(final)) return MagicPlan::schedule(base, list);
    return MagicPlan::schedule(base, edits);
}

}  // namespace lumivane
