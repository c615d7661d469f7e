#include "model/MagicPlan.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

using ClipLookup = std::unordered_map<Uuid, const Clip*>;

std::vector<Uuid> trackIDs(const SharedList<Track>& tracks) {
    std::vector<Uuid> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) ids.push_back(track.id);
    return ids;
}

struct Span {
    Uuid track;
    double from = 0;
    double to = 0;
};

// What one edit touches, found by replaying it on the project of the moment.
struct Footprint {
    UuidSet ids;
    std::vector<Span> spans;
    bool barrier = false;     // changes the project as a whole
    bool lift = false;        // removes clips and leaves their space empty
    bool setting = false;     // only changes a setting of one clip
    bool transition = false;  // sets a clip's incoming transition
};

void addSpan(Footprint& print, const Clip& clip) {
    print.ids.insert(clip.id);
    print.spans.push_back({clip.trackID, clip.start, clip.start + clip.duration});
}

// Adds the spans of the clips that differ between the two lists, matched by id: an old clip that is gone
// or changed, a new clip that was not there or changed. Unchanged clips are found by their shared
// elements first, walking the lists side by side; when the lists are not in one order (something moved
// within the list), every clip is matched through a lookup by id instead.
void addChangedSpans(Footprint& print, const SharedList<Clip>& before, const SharedList<Clip>& after) {
    if (before.sharesStorageWith(after)) return;
    const auto differs = [](const Clip& a, const Clip& b) { return &a != &b && !(a == b); };
    std::vector<const Clip*> gone, added, changed;  // changed: the old value and the new, one after the other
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
            gone.push_back(&old), ++i;
        } else {
            added.push_back(&now), ++j;
        }
    }
    for (; i < n; ++i) gone.push_back(&before[i]);
    for (; j < m; ++j) added.push_back(&after[j]);
    UuidSet goneIDs;
    for (const Clip* clip : gone) goneIDs.insert(clip->id);
    const bool inOrder = std::none_of(added.begin(), added.end(), [&](const Clip* c) { return goneIDs.contains(c->id); });
    if (inOrder) {
        for (const Clip* clip : changed) addSpan(print, *clip);
        for (const Clip* clip : gone) addSpan(print, *clip);
        for (const Clip* clip : added) addSpan(print, *clip);
        return;
    }
    const ClipLookup old = clipsByID(before), now = clipsByID(after);
    for (const auto& [id, clip] : old) {
        const auto it = now.find(id);
        if (it == now.end() || differs(*it->second, *clip)) addSpan(print, *clip);
    }
    for (const auto& [id, clip] : now) {
        const auto it = old.find(id);
        if (it == old.end() || differs(*it->second, *clip)) addSpan(print, *clip);
    }
}

// Applies the edit to the project and says what it touched.
Footprint replay(Project& project, const MagicEdit& edit) {
    const auto videoBefore = trackIDs(project.videoTracks);
    const auto audioBefore = trackIDs(project.audioTracks);
    const auto width = project.width, height = project.height;
    const double fps = project.fps;
    const SharedList<Clip> clipsBefore = project.clips;  // keeps the old elements alive

    edit.apply(project, 1.0);

    Footprint print;
    if (const auto* remove = edit.as<MagicEdit::Remove>()) print.lift = !remove->ripple;
    if (edit.as<MagicEdit::Gain>() || edit.as<MagicEdit::FadeIn>() || edit.as<MagicEdit::FadeOut>() ||
        edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>())
        print.setting = true;
    print.transition = edit.as<MagicEdit::TransitionIn>() != nullptr;

    const bool sameShape = trackIDs(project.videoTracks) == videoBefore && trackIDs(project.audioTracks) == audioBefore &&
                           project.width == width && project.height == height;
    const auto* change = edit.as<MagicEdit::Change>();
    print.barrier = !sameShape || project.fps != fps || (change && !change->id);

    addChangedSpans(print, clipsBefore, project.clips);
    for (const Uuid& id : edit.clipIDs()) print.ids.insert(id);
    return print;
}

bool conflict(const Footprint& e, const Footprint& j) {
    if (e.barrier || j.barrier) return true;
    for (const Uuid& id : e.ids)
        if (j.ids.contains(id)) return true;
    if ((e.lift && j.lift) || (e.setting && j.setting)) return false;
    const double margin = (e.transition || j.transition) ? 0.001 : -0.000001;
    for (const Span& a : e.spans)
        for (const Span& b : j.spans)
            if (a.track == b.track && b.to + margin > a.from && a.to + margin > b.from) return true;
    return false;
}

bool isRippleDelete(const MagicEdit& edit) {
    const auto* remove = edit.as<MagicEdit::Remove>();
    return remove && remove->ripple;
}

}  // namespace

std::vector<MagicEdit> MagicPlan::splitRippleRuns(const Project& base, const std::vector<MagicEdit>& edits) {
    Project project = base;
    std::vector<MagicEdit> out;
    out.reserve(edits.size());
    std::size_t i = 0;
    while (i < edits.size()) {
        std::size_t end = i;
        while (end < edits.size() && isRippleDelete(edits[end])) ++end;
        if (end - i < 2) {
            edits[i].apply(project, 1.0);
            out.push_back(edits[i]);
            ++i;
            continue;
        }
        Project rippled = project, lifted = project;
        for (std::size_t k = i; k < end; ++k) {
            const auto& ids = edits[k].as<MagicEdit::Remove>()->ids;
            const UuidSet set(ids.begin(), ids.end());
            deleteClips(rippled, set, true);
            deleteClips(lifted, set, false);
        }
        auto starts = std::make_shared<std::unordered_map<Uuid, double>>();
        for (const Clip& clip : rippled.clips) starts->emplace(clip.id, clip.start);
        const Clip* first = nullptr;
        for (const Clip& clip : lifted.clips) {
            const auto it = starts->find(clip.id);
            if (it == starts->end() || std::abs(clip.start - it->second) <= 0.000000001) continue;
            if (!first || clip.start < first->start ||
                (clip.start == first->start && clip.trackID.string() < first->trackID.string()))
                first = &clip;
        }
        for (std::size_t k = i; k < end; ++k) out.push_back(MagicEdit::remove(edits[k].as<MagicEdit::Remove>()->ids, false));
        if (first) {
            MagicEdit::Body slide = [starts](Project& p) {
                p.clips.editWhere([&](const Clip& c) { return starts->contains(c.id); },
                                  [&](Clip& c) { c.start = starts->at(c.id); });
            };
            out.push_back(MagicEdit::change(first->id, "Close gaps", std::move(slide)));
        }
        project = std::move(rippled);
        i = end;
    }
    return out;
}

MagicPlan MagicPlan::schedule(const Project& base, const std::vector<MagicEdit>& edits) {
    std::vector<MagicEdit> expanded = splitRippleRuns(base, edits);
    const std::size_t n = expanded.size();

    std::vector<Footprint> prints;
    prints.reserve(n);
    Project project = base;
    for (const MagicEdit& edit : expanded) prints.push_back(replay(project, edit));

    MagicPlan plan{base, {}};
    plan.tasks.reserve(n);
    std::vector<std::vector<bool>> covered(n);
    for (std::size_t e = 0; e < n; ++e) {
        std::vector<bool> seen(e, false);
        std::vector<int> wait;
        for (std::size_t j = e; j-- > 0;) {
            if (seen[j] || !conflict(prints[e], prints[j])) continue;
            wait.push_back(static_cast<int>(j));
            seen[j] = true;
            for (std::size_t k = 0; k < covered[j].size(); ++k)
                if (covered[j][k]) seen[k] = true;
        }
        covered[e] = std::move(seen);
        std::sort(wait.begin(), wait.end());
        plan.tasks.push_back(MagicTask{std::move(expanded[e]), std::move(wait), 0});
    }
    return plan;
}

MagicPlan MagicPlan::splitPerClip() const {
    // The link of every clip that has one, at any point of the replay: removed clips keep theirs.
    std::unordered_map<Uuid, Uuid> links;
    const auto noteLinks = [&](const Project& p) {
        for (const Clip& clip : p.clips)
            if (clip.linkID) links[clip.id] = *clip.linkID;
    };
    Project replay = base;
    noteLinks(replay);
    for (const MagicTask& task : tasks) {
        task.edit.apply(replay, 1.0);
        noteLinks(replay);
    }

    // The ids of one edit in groups: an id whose link already opened a group joins it.
    const auto groups = [&](const std::vector<Uuid>& ids) {
        std::vector<std::vector<Uuid>> out;
        std::unordered_map<Uuid, std::size_t> groupOfLink;
        for (const Uuid& id : ids) {
            const auto link = links.find(id);
            if (link != links.end()) {
                if (const auto open = groupOfLink.find(link->second); open != groupOfLink.end()) {
                    out[open->second].push_back(id);
                    continue;
                }
                groupOfLink.emplace(link->second, out.size());
            }
            out.push_back({id});
        }
        return out;
    };
    const auto split = [&](const MagicEdit& edit) -> std::vector<MagicEdit> {
        std::vector<MagicEdit> out;
        if (const auto* e = edit.as<MagicEdit::TrimHead>())
            for (auto& g : groups(e->ids)) out.push_back(MagicEdit::trimHead(std::move(g), e->from, e->to));
        else if (const auto* e = edit.as<MagicEdit::TrimTail>())
            for (auto& g : groups(e->ids)) out.push_back(MagicEdit::trimTail(std::move(g), e->from, e->to));
        else if (const auto* e = edit.as<MagicEdit::Remove>())
            for (auto& g : groups(e->ids)) out.push_back(MagicEdit::remove(std::move(g), e->ripple));
        else
            out.push_back(edit);
        return out;
    };

    MagicPlan out{base, {}};
    out.tasks.reserve(tasks.size());
    std::vector<std::vector<int>> became(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const MagicTask& task = tasks[i];
        std::vector<int> after;
        for (const int old : task.after)
            if (old >= 0 && static_cast<std::size_t>(old) < i)
                after.insert(after.end(), became[static_cast<std::size_t>(old)].begin(),
                             became[static_cast<std::size_t>(old)].end());
        std::vector<MagicEdit> parts = split(task.edit);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            became[i].push_back(static_cast<int>(out.tasks.size()));
            out.tasks.push_back(MagicTask{std::move(parts[k]), after, task.delay + 0.07 * static_cast<double>(k)});
        }
    }
    return out;
}

}  // namespace lumivane
