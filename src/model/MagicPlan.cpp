#include "model/MagicPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/UuidMatch.h"

namespace lumivane {

namespace {

using ClipLookup = std::unordered_map<Uuid, const Clip*>;

std::vector<Uuid> trackIDs(const SharedList<Track>& tracks) {
    std::vector<Uuid> ids;
    ids.reserve(tracks.size());
    for (const Track& track : tracks) ids.push_back(track.id);
    return ids;
}

// Every clip id a schedule meets, numbered in the order met, so that what each edit touches is a list of
// small numbers: an open-addressing table over the id's two words.
class IdNumbers {
public:
    std::uint32_t number(const Uuid& id) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const auto words = uuidWords(id);
        Slot& slot = slots_[slotOf(slots_, words)];
        if (slot.number == none) {
            slot.words = words;
            slot.number = count_++;
        }
        return slot.number;
    }
    std::size_t size() const { return count_; }

    // Adds the id's number to the footprint's list of ids, unless it is there already.
    void note(std::vector<std::uint32_t>& ids, const Uuid& id) {
        const std::uint32_t n = number(id);
        if (n >= noted_.size()) noted_.resize(std::max<std::size_t>(2 * noted_.size(), n + 1), none);
        if (noted_[n] == round_) return;
        noted_[n] = round_;
        ids.push_back(n);
    }
    // Starts the list of another footprint.
    void nextFootprint() { ++round_; }

private:
    static constexpr std::uint32_t none = static_cast<std::uint32_t>(-1);
    struct Slot {
        std::pair<std::uint64_t, std::uint64_t> words{};
        std::uint32_t number = none;
    };
    // The slot holding the words, or the empty slot where they would go.
    static std::size_t slotOf(const std::vector<Slot>& slots, const std::pair<std::uint64_t, std::uint64_t>& words) {
        const std::size_t mask = slots.size() - 1;
        std::size_t at = static_cast<std::size_t>((words.first ^ (words.second * 0x9E3779B97F4A7C15ull)) >> 7) & mask;
        while (slots[at].number != none && slots[at].words != words) at = (at + 1) & mask;
        return at;
    }
    void grow() {
        std::vector<Slot> bigger(std::max<std::size_t>(64, 2 * slots_.size()));
        for (const Slot& slot : slots_)
            if (slot.number != none) bigger[slotOf(bigger, slot.words)] = slot;
        slots_.swap(bigger);
    }

    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> noted_;  // by number: the footprint that listed it last
    std::uint32_t round_ = 0;
};

struct Span {
    Uuid track;
    double from = 0;
    double to = 0;
};

// What one edit touches, found by replaying it on the project of the moment.
struct Footprint {
    std::vector<std::uint32_t> ids;  // the clips' numbers, each once
    std::vector<Span> spans;
    bool barrier = false;     // changes the project as a whole
    bool lift = false;        // removes clips and leaves their space empty
    bool setting = false;     // only changes a setting of one clip
    bool transition = false;  // sets a clip's incoming transition
};

void addSpan(Footprint& print, IdNumbers& numbers, const Clip& clip) {
    numbers.note(print.ids, clip.id);
    print.spans.push_back({clip.trackID, clip.start, clip.start + clip.duration});
}

// Adds the spans of the clips that differ between the two lists, matched by id: an old clip that is gone
// or changed, a new clip that was not there or changed. Unchanged clips are found by their shared
// elements first, walking the lists side by side; when the lists are not in one order (something moved
// within the list), every clip is matched through a lookup by id instead.
void addChangedSpans(Footprint& print, IdNumbers& numbers, const SharedList<Clip>& before, const SharedList<Clip>& after) {
    if (before.sharesStorageWith(after)) return;
    // A moved clip differs in its start: seen before the whole clip is compared.
    const auto differs = [](const Clip& a, const Clip& b) { return &a != &b && (a.start != b.start || !(a == b)); };
    std::vector<const Clip*> gone, added, changed;  // changed: the old value and the new, one after the other
    std::size_t i = 0, j = 0;
    const std::size_t n = before.size(), m = after.size();
    while (i < n && j < m) {
        const Clip& old = before[i];
        const Clip& now = after[j];
        if (&old == &now) {
            ++i, ++j;
        } else if (sameUuid(old.id, now.id)) {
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
        // The old values, then the new: each in list order, which is mostly start order on a track. A new
        // value has its old value's id, noted already.
        for (std::size_t k = 0; k < changed.size(); k += 2) addSpan(print, numbers, *changed[k]);
        for (std::size_t k = 1; k < changed.size(); k += 2)
            print.spans.push_back({changed[k]->trackID, changed[k]->start, changed[k]->start + changed[k]->duration});
        for (const Clip* clip : gone) addSpan(print, numbers, *clip);
        for (const Clip* clip : added) addSpan(print, numbers, *clip);
        return;
    }
    const ClipLookup old = clipsByID(before), now = clipsByID(after);
    for (const auto& [id, clip] : old) {
        const auto it = now.find(id);
        if (it == now.end() || differs(*it->second, *clip)) addSpan(print, numbers, *clip);
    }
    for (const auto& [id, clip] : now) {
        const auto it = old.find(id);
        if (it == old.end() || differs(*it->second, *clip)) addSpan(print, numbers, *clip);
    }
}

// Applies the edit at 1 and adds the spans of the clips it changes, as addChangedSpans would find them,
// without keeping the old list, when the clips the edit names say beforehand what it will change: a plain
// remove takes exactly the clips with its ids; a place over empty stretches of its tracks only appends its
// clips; a gain, fade, look or grade changes at most the first clip with its id. Returns false, having
// done nothing, for any other edit. Keeping the old list makes the edit copy the list's element pointers
// (a reference count per clip) and drop them again, which on a long plan costs more than the edits.
// A remove or a place is carried out here, in the one pass over the list that finds its clips.
bool replayInPlace(Project& project, IdNumbers& numbers, const MagicEdit& edit, Footprint& print) {
    auto& clips = project.clips;
    if (const auto* remove = edit.as<MagicEdit::Remove>()) {
        if (remove->ripple) return false;
        // As deleteClips without ripple: every clip with one of the ids goes, the others keep their order.
        const UuidSet ids(remove->ids.begin(), remove->ids.end());
        const UuidMatch removed(ids);
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < clips.size(); ++i)
            if (removed(clips[i].id)) {
                addSpan(print, numbers, clips[i]);
                at.push_back(i);
            }
        constexpr std::size_t few = 8;
        if (at.size() <= few)
            for (auto p = at.rbegin(); p != at.rend(); ++p) clips.erase(*p);
        else
            clips.removeIf([&](const Clip& c) { return removed(c.id); });
        return true;
    }
    if (const auto* place = edit.as<MagicEdit::Place>()) {
        // Nothing on the list may carry a placed id or lie under a placed clip; else the overwrite rules
        // decide, on the kept list. Each clip is tested against each placed one: a few of them.
        if (place->clips.size() > 8) return false;
        UuidSet ids;
        for (const Clip& p : place->clips) ids.insert(p.id);
        const UuidMatch placedID(ids);
        for (const Clip& x : clips) {
            if (placedID(x.id)) return false;
            for (const Clip& p : place->clips)
                if (sameUuid(p.trackID, x.trackID) && !(x.start + x.duration <= p.start || x.start >= p.start + p.duration))
                    return false;
        }
        // The overwrite that follows the appending leaves every clip as it is.
        for (const Clip& p : place->clips) {
            clips.push_back(p);
            addSpan(print, numbers, p);
        }
        return true;
    }
    if (!(edit.as<MagicEdit::Gain>() || edit.as<MagicEdit::FadeIn>() || edit.as<MagicEdit::FadeOut>() ||
          edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>()))
        return false;
    const Uuid id = edit.clipIDs().front();
    const std::ptrdiff_t at = clips.indexWhere([&](const Clip& c) { return sameUuid(c.id, id); });
    if (at < 0) {
        edit.apply(project, 1.0);
        return true;
    }
    const std::size_t position = static_cast<std::size_t>(at);
    const Clip before = clips[position];
    edit.apply(project, 1.0);
    if (!(before == clips[position])) {
        addSpan(print, numbers, before);
        addSpan(print, numbers, clips[position]);
    }
    return true;
}

// Applies the edit to the project and says what it touched.
Footprint replay(Project& project, IdNumbers& numbers, const MagicEdit& edit) {
    const auto videoBefore = trackIDs(project.videoTracks);
    const auto audioBefore = trackIDs(project.audioTracks);
    const auto width = project.width, height = project.height;
    const double fps = project.fps;

    Footprint print;
    if (!replayInPlace(project, numbers, edit, print)) {
        const SharedList<Clip> clipsBefore = project.clips;  // keeps the old elements alive
        edit.apply(project, 1.0);
        addChangedSpans(print, numbers, clipsBefore, project.clips);
    }

    if (const auto* remove = edit.as<MagicEdit::Remove>()) print.lift = !remove->ripple;
    if (edit.as<MagicEdit::Gain>() || edit.as<MagicEdit::FadeIn>() || edit.as<MagicEdit::FadeOut>() ||
        edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>())
        print.setting = true;
    print.transition = edit.as<MagicEdit::TransitionIn>() != nullptr;

    const bool sameShape = trackIDs(project.videoTracks) == videoBefore && trackIDs(project.audioTracks) == audioBefore &&
                           project.width == width && project.height == height;
    const auto* change = edit.as<MagicEdit::Change>();
    print.barrier = !sameShape || project.fps != fps || (change && !change->id);

    for (const Uuid& id : edit.clipIDs()) numbers.note(print.ids, id);
    numbers.nextFootprint();
    return print;
}

// Whether j conflicts with e; `isOwn(id)` says whether e touches the clip numbered id.
template <class IsOwn>
bool conflict(const Footprint& e, const Footprint& j, IsOwn isOwn) {
    if (e.barrier || j.barrier) return true;
    for (const std::uint32_t id : j.ids)
        if (isOwn(id)) return true;
    if ((e.lift && j.lift) || (e.setting && j.setting)) return false;
    const double margin = (e.transition || j.transition) ? 0.001 : -0.000001;
    for (const Span& a : e.spans)
        for (const Span& b : j.spans)
            if (a.track == b.track && b.to + margin > a.from && a.to + margin > b.from) return true;
    return false;
}

// Where each task's spans lie on each track, for finding the earlier tasks whose spans may overlap a
// task's: the task's spans joined into stretches (a long run of moved clips is one stretch). The
// stretches of a track are sorted by start under a tree that keeps, for every run of them, the latest
// end and the lowest task, so that a search only walks into runs that reach the stretch and hold an
// earlier task. Spans holding a NaN overlap nothing and are left out.
class StretchIndex {
public:
    struct Stretch {
        Uuid track;
        double from;
        double to;
    };

    // The stretches of one footprint: on each track, the spans joined where they overlap or nearly touch.
    static std::vector<Stretch> stretches(const Footprint& print, double reach) {
        // By track (an edit touches a few), then by start: spans in list order mostly come sorted.
        std::vector<std::pair<std::pair<std::uint64_t, std::uint64_t>, std::vector<Stretch>>> byTrack;
        for (const Span& span : print.spans) {
            if (std::isnan(span.from) || std::isnan(span.to)) continue;
            const auto words = uuidWords(span.track);
            auto onTrack = std::find_if(byTrack.begin(), byTrack.end(), [&](const auto& t) { return t.first == words; });
            if (onTrack == byTrack.end()) onTrack = byTrack.insert(byTrack.end(), {words, {}});
            onTrack->second.push_back({span.track, span.from, span.to});
        }
        std::sort(byTrack.begin(), byTrack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Stretch> spans;
        spans.reserve(print.spans.size());
        const auto earlier = [](const Stretch& a, const Stretch& b) { return a.from < b.from; };
        for (auto& [words, onTrack] : byTrack) {
            // A few sorted runs are merged; more are sorted.
            std::vector<std::size_t> runs{0};
            for (std::size_t k = 1; k < onTrack.size() && runs.size() <= 4; ++k)
                if (earlier(onTrack[k], onTrack[k - 1])) runs.push_back(k);
            if (runs.size() > 4) {
                std::sort(onTrack.begin(), onTrack.end(), earlier);
            } else {
                for (std::size_t r = 1; r < runs.size(); ++r)
                    std::inplace_merge(onTrack.begin(), onTrack.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                                       r + 1 < runs.size() ? onTrack.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]) : onTrack.end(),
                                       earlier);
            }
            spans.insert(spans.end(), onTrack.begin(), onTrack.end());
        }
        std::vector<Stretch> out;
        for (const Stretch& span : spans) {
            if (!out.empty() && sameUuid(out.back().track, span.track) && span.from <= out.back().to + reach)
                out.back().to = std::max(out.back().to, span.to);
            else
                out.push_back(span);
        }
        return out;
    }

    explicit StretchIndex(const std::vector<std::vector<Stretch>>& all) {
        for (std::size_t task = 0; task < all.size(); ++task)
            for (const Stretch& s : all[task]) tracks_[s.track].entries.push_back({s.from, s.to, task});
        for (auto& [track, onTrack] : tracks_) onTrack.build();
    }

    // Calls visit(task) for each task below `before` with a stretch on the track that starts before `to`
    // and ends after `from`.
    template <class Visit>
    void overlapping(const Uuid& track, double from, double to, std::size_t before, Visit&& visit) const {
        const auto found = tracks_.find(track);
        if (found == tracks_.end()) return;
        const OnTrack& onTrack = found->second;
        const auto end = std::partition_point(onTrack.entries.begin(), onTrack.entries.end(),
                                              [&](const Entry& entry) { return entry.from < to; });
        const Query query{static_cast<std::size_t>(end - onTrack.entries.begin()), from, before};
        if (query.count > 0) onTrack.collect(1, 0, onTrack.leaves, query, visit);
    }

private:
    struct Entry {
        double from;
        double to;
        std::size_t task;
    };
    struct Query {
        std::size_t count;  // entries below this start early enough
        double from;
        std::size_t before;
    };
    struct OnTrack {
        std::vector<Entry> entries;
        std::vector<double> latestEnd;       // per node of a complete binary tree over the entries; node k
        std::vector<std::size_t> firstTask;  // has children 2k and 2k + 1, the leaves start at `leaves`
        std::size_t leaves = 1;

        void build() {
            std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.from < b.from; });
            while (leaves < entries.size()) leaves *= 2;
            latestEnd.assign(2 * leaves, -std::numeric_limits<double>::infinity());
            firstTask.assign(2 * leaves, std::numeric_limits<std::size_t>::max());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                latestEnd[leaves + i] = entries[i].to;
                firstTask[leaves + i] = entries[i].task;
            }
            for (std::size_t k = leaves; k-- > 1;) {
                latestEnd[k] = std::max(latestEnd[2 * k], latestEnd[2 * k + 1]);
                firstTask[k] = std::min(firstTask[2 * k], firstTask[2 * k + 1]);
            }
        }
        // The matching entries of node k, which covers the entries [lo, lo + width).
        template <class Visit>
        void collect(std::size_t k, std::size_t lo, std::size_t width, const Query& query, Visit& visit) const {
            if (lo >= query.count || !(latestEnd[k] > query.from) || firstTask[k] >= query.before) return;
            if (width == 1) {
                visit(entries[lo].task);
                return;
            }
            collect(2 * k, lo, width / 2, query, visit);
            collect(2 * k + 1, lo + width / 2, width / 2, query, visit);
        }
    };
    std::unordered_map<Uuid, OnTrack> tracks_;
};

// A set of task indices below some bound, one bit each.
using TaskBits = std::vector<std::uint64_t>;

bool hasBit(const TaskBits& bits, std::size_t i) { return i / 64 < bits.size() && ((bits[i / 64] >> (i % 64)) & 1); }
void setBit(TaskBits& bits, std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }

// The `after` list of each footprint's task: the earlier tasks it conflicts with, less those it already
// waits for through another of them, in ascending order. That is the conflicting tasks no other
// conflicting task waits for (directly or not), which testing every earlier task, latest first, and
// skipping those already waited for, would also give.
//
// Not every earlier task has to be tested: a task waits for every earlier task it conflicts with,
// directly or not, so of the tasks touching one clip id only the latest can be a direct wait, and of the
// tasks up to the latest barrier only that barrier. Of the others, only those with a stretch of spans
// overlapping the task's on one track can conflict with it.
std::vector<std::vector<int>> waitLists(const std::vector<Footprint>& prints, std::size_t idCount) {
    const std::size_t n = prints.size();
    std::vector<std::vector<StretchIndex::Stretch>> stretches;
    stretches.reserve(n);
    // Wider than either conflict margin, so that the stretches found include every span that may conflict.
    constexpr double reach = 0.002;
    for (const Footprint& print : prints) stretches.push_back(StretchIndex::stretches(print, reach));
    const StretchIndex index(stretches);

    std::vector<std::vector<int>> waits(n);
    std::vector<TaskBits> waitedFor(n);            // every task each task waits for, directly or not
    std::vector<std::size_t> latest(idCount, n);   // clip number → the latest task so far that touches it
    std::vector<std::size_t> own(idCount, n);      // clip number → e when task e touches it
    std::vector<std::size_t> mark(n, n);           // mark[j] == e: j is already a candidate of e
    std::vector<bool> sure(n, false);              // for e's candidates: known to conflict with e
    std::optional<std::size_t> barrier;            // the latest barrier so far
    std::vector<std::size_t> candidates;
    for (std::size_t e = 0; e < n; ++e) {
        const Footprint& print = prints[e];
        const std::size_t floor = barrier.value_or(0);
        candidates.clear();
        const auto note = [&](std::size_t j, bool conflicts) {
            if (j < floor || j >= e) return;
            if (mark[j] != e) {
                mark[j] = e;
                sure[j] = false;
                candidates.push_back(j);
            }
            if (conflicts) sure[j] = true;
        };
        if (barrier) note(*barrier, true);
        if (print.barrier) {
            for (std::size_t j = floor; j < e; ++j) note(j, true);
        } else {
            for (const std::uint32_t id : print.ids)
                if (latest[id] != n) note(latest[id], true);
            for (const StretchIndex::Stretch& s : stretches[e])
                index.overlapping(s.track, s.from - reach, s.to + reach, e, [&](std::size_t j) { note(j, false); });
        }
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
        for (const std::uint32_t id : print.ids) own[id] = e;
        const auto isOwn = [&](std::uint32_t id) { return own[id] == e; };
        TaskBits seen((e + 63) / 64, 0);
        std::vector<int>& wait = waits[e];
        for (const std::size_t j : candidates) {
            if (hasBit(seen, j) || !(sure[j] || conflict(print, prints[j], isOwn))) continue;
            wait.push_back(static_cast<int>(j));
            setBit(seen, j);
            const TaskBits& before = waitedFor[j];
            for (std::size_t w = 0; w < before.size(); ++w) seen[w] |= before[w];
        }
        std::reverse(wait.begin(), wait.end());
        waitedFor[e] = std::move(seen);
        for (const std::uint32_t id : print.ids) latest[id] = e;
        if (print.barrier) barrier = e;
    }
    return waits;
}

bool isRippleDelete(const MagicEdit& edit) {
    const auto* remove = edit.as<MagicEdit::Remove>();
    return remove && remove->ripple;
}

}  // namespace

std::vector<MagicEdit> MagicPlan::splitRippleRuns(const Project& base, const std::vector<MagicEdit>& edits) {
    // The project is only needed where a run starts: edits after the last run are not replayed.
    std::size_t lastRun = 0;
    for (std::size_t k = 1; k < edits.size(); ++k)
        if (isRippleDelete(edits[k]) && isRippleDelete(edits[k - 1]) && (k < 2 || !isRippleDelete(edits[k - 2])))
            lastRun = k - 1;
    Project project = base;
    std::vector<MagicEdit> out;
    out.reserve(edits.size());
    std::size_t i = 0;
    while (i < edits.size()) {
        std::size_t end = i;
        while (end < edits.size() && isRippleDelete(edits[end])) ++end;
        if (end - i < 2) {
            if (i < lastRun) edits[i].apply(project, 1.0);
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

namespace {

// Edits replayed in order on a copy of the base, with what each touched.
struct Replayed {
    std::vector<MagicEdit> edits;
    std::vector<Footprint> prints;
    Project project;
    IdNumbers numbers;

    Replayed(const Project& base, std::vector<MagicEdit> expanded) : project(base) {
        prints.reserve(expanded.size());
        for (const MagicEdit& edit : expanded) prints.push_back(replay(project, numbers, edit));
        edits = std::move(expanded);
    }
    void add(const MagicEdit& edit) {
        prints.push_back(replay(project, numbers, edit));
        edits.push_back(edit);
    }
    MagicPlan plan(const Project& base) && {
        const std::vector<std::vector<int>> waits = waitLists(prints, numbers.size());
        MagicPlan plan{base, {}};
        plan.tasks.reserve(edits.size());
        for (std::size_t e = 0; e < edits.size(); ++e) plan.tasks.push_back(MagicTask{std::move(edits[e]), waits[e], 0});
        return plan;
    }
};

}  // namespace

MagicPlan MagicPlan::schedule(const Project& base, const std::vector<MagicEdit>& edits) {
    return Replayed(base, splitRippleRuns(base, edits)).plan(base);
}

struct MagicSchedule::State {
    Project base;
    Replayed replayed;
    // The edits as given when splitting runs of ripple deletes changed them; else they are the replayed.
    std::optional<std::vector<MagicEdit>> given;

    State(const Project& base, const std::vector<MagicEdit>& edits)
        : base(base), replayed(base, MagicPlan::splitRippleRuns(base, edits)) {
        for (std::size_t k = 1; k < edits.size(); ++k)
            if (isRippleDelete(edits[k]) && isRippleDelete(edits[k - 1])) {
                given = edits;
                break;
            }
    }
    const std::vector<MagicEdit>& edits() const { return given ? *given : replayed.edits; }
};

MagicSchedule::MagicSchedule(const Project& base, const std::vector<MagicEdit>& edits)
    : state_(std::make_unique<State>(base, edits)) {}
MagicSchedule::MagicSchedule(MagicSchedule&&) noexcept = default;
MagicSchedule& MagicSchedule::operator=(MagicSchedule&&) noexcept = default;
MagicSchedule::~MagicSchedule() = default;

const Project& MagicSchedule::applied() const { return state_->replayed.project; }

void MagicSchedule::add(const std::vector<MagicEdit>& more) {
    // Later edits without ripple deletes leave the runs as they are; a ripple delete may join a run, so
    // then everything is scheduled again.
    if (std::any_of(more.begin(), more.end(), isRippleDelete)) {
        std::vector<MagicEdit> all = state_->edits();
        all.insert(all.end(), more.begin(), more.end());
        state_ = std::make_unique<State>(state_->base, all);
        return;
    }
    if (state_->given) state_->given->insert(state_->given->end(), more.begin(), more.end());
    for (const MagicEdit& edit : more) state_->replayed.add(edit);
}

MagicPlan MagicSchedule::plan() && { return std::move(state_->replayed).plan(state_->base); }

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
