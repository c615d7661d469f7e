/*
 * Finds empty stretches on tracks, pulls clips left to close them, looks for free room and gathers
 * times for navigation. Closing runs through GapCloser, which indexes the clips by track and by
 * link, tries shifts on scratch slots and writes to the project once a shift is settled. The other
 * functions read the project and leave it unchanged.
 */
#include "model/Gaps.h"

#include <algorithm>

#include "model/ClipIndex.h"
#include "model/PlacementCheck.h"
#include "model/TimeGrid.h"

namespace lumivane {

// One pass in any clip order: start becomes the latest end before x, end the earliest start after
// it. With clips at 0–2 and 5–8, x = 3 gives 2–5.
std::optional<TimeRange> gapAt(const Project& project, const Uuid& track, double x) {
    double start = 0;
    std::optional<double> end;
    for (const Clip& c : project.clips) {
        if (c.trackID != track) continue;
        // Half-open: a clip's start counts as inside it, its end as outside.
        if (c.start <= x && x < c.start + c.duration) return std::nullopt;
        if (c.start + c.duration <= x + 1e-9) start = std::max(start, c.start + c.duration);
        if (c.start >= x - 1e-9) end = std::min(end.value_or(c.start), c.start);
    }
    // Without a later clip the space is open-ended, which is not a gap.
    if (!end || !(*end - start > shortestLength)) return std::nullopt;
    return TimeRange{start, *end};
}

namespace {

constexpr int maxClosingSteps = 500;
constexpr int shiftHalvings = 30;
constexpr double noShift = 1e-9;

// Closes gaps on one project. Made once per edit: it keeps every track's clips in start order (equal
// starts in list order) as the closing moves them, so each step looks only at the tracks it touches.
class GapCloser {
public:
    // The indexes hold positions in the clip list, so they stay valid only while no clip is added,
    // removed or reordered; closing changes nothing but start times.
    explicit GapCloser(Project& project)
        : project_(project), clips_(project.clips), byLink_(positionsByLink(clips_)), isMoving_(clips_.size(), false) {
        byTrack_ = positionsByTrack(clips_);
        for (auto& [track, order] : byTrack_) sortByStart(order, clips_);
        for (const auto* list : {&project.videoTracks, &project.audioTracks})
            for (const Track& t : *list)
                if (t.locked) locked_.insert(t.id);
    }

    // Tries the whole length first, then searches for a smaller shift. The project is untouched
    // until apply, so the returns of 0 leave it as it was.
    double close(const Uuid& track, double gapEnd, double length) {
        if (locked_.count(track) || !(length > noShift)) return 0;
        gatherMoving(track, gapEnd);
        if (moving_.empty()) return 0;
        double shift = length;
        if (!fits(length)) {
            // Bisection: lo is the largest shift found to fit, hi the smallest found not to.
            // Thirty halvings narrow a length of 10 s to about 1e-8 s. If no try fits, lo stays 0
            // and nothing moves.
            double lo = 0;
            double hi = length;
            for (int i = 0; i < shiftHalvings; ++i) {
                double mid = (lo + hi) / 2;
                if (fits(mid)) lo = mid;
                else hi = mid;
            }
            // Whole frames where they fit.
            double aligned = frameAligned(project_, lo);
            // An aligned value above lo is dropped, and one at or below it is tested again,
            // because lo is the shift known to fit.
            shift = aligned <= lo + noShift ? aligned : lo;
            if (!fits(shift)) shift = lo;
        }
        if (!(shift > noShift)) return 0;
        apply(shift);
        return shift;
    }

    // The first gap between neighbours of the track: the later clip's start and the gap's length.
    std::optional<std::pair<double, double>> firstGap(const Uuid& track) const {
        auto found = byTrack_.find(track);
        if (found == byTrack_.end()) return std::nullopt;
        const Positions& order = found->second;
        // Starts at the second clip, so the space before the first is not reported. Overlapping
        // neighbours give a negative length and are passed over.
        for (std::size_t k = 1; k < order.size(); ++k) {
            const Clip& a = clips_[order[k - 1]];
            const Clip& b = clips_[order[k]];
            double length = b.start - (a.start + a.duration);
            if (length > shortestLength) return std::pair{b.start, length};
        }
        return std::nullopt;
    }

private:
    // The track's clips from gapEnd on, with their linked partners, less those on locked tracks.
    void gatherMoving(const Uuid& track, double gapEnd) {
        // The flags are cleared through the old list, so this must come before the list is
        // emptied; a flag left set would make fits shift a clip that is not moving.
        for (std::size_t i : moving_) isMoving_[i] = false;
        moving_.clear();
        movingTracks_.clear();
        // The flag keeps a clip from being listed twice, which would make apply shift it twice.
        auto add = [&](std::size_t i) {
            if (isMoving_[i]) return;
            isMoving_[i] = true;
            moving_.push_back(i);
        };
        if (auto found = byTrack_.find(track); found != byTrack_.end())
            for (std::size_t i : found->second)
                if (clips_[i].start >= gapEnd - shortestLength) add(i);
        // The count is taken before partners are appended, so partners of partners are not
        // followed. Indexing stays valid when push_back reallocates.
        const std::size_t own = moving_.size();
        for (std::size_t k = 0; k < own; ++k)
            if (const auto& link = clips_[moving_[k]].linkID)
                for (std::size_t partner : byLink_.at(*link)) add(partner);
        // Clips on locked tracks stay while their partners move. Their flags are cleared here
        // because the next gathering resets flags through moving_, which no longer lists them.
        std::erase_if(moving_, [&](std::size_t i) {
            bool stays = locked_.count(clips_[i].trackID) > 0;
            if (stays) isMoving_[i] = false;
            return stays;
        });
        for (std::size_t i : moving_)
            if (std::find(movingTracks_.begin(), movingTracks_.end(), clips_[i].trackID) == movingTracks_.end())
                movingTracks_.push_back(clips_[i].trackID);
    }

    // Whether the moving clips fit when moved left by shift.
    bool fits(double shift) {
        // No clip may be carried to before 0, apart from the slack.
        for (std::size_t i : moving_)
            if (clips_[i].start - shift < -startSlack) return false;
        for (const Uuid& track : movingTracks_) {
            // A scratch list, reused between tries; it takes the shifted starts while the clips
            // keep theirs.
            slots_.clear();
            for (std::size_t i : byTrack_.at(track)) {
                const Clip& c = clips_[i];
                slots_.push_back({isMoving_[i] ? c.start - shift : c.start, c.duration, i, static_cast<bool>(isMoving_[i])});
            }
            // A linked partner may jump over a clip that stays: one at 10 shifted by 5 passes
            // another at 8. Comparing neighbours needs the new order.
            restoreOrder(slots_, startsBefore);
            if (!neighboursFit(slots_)) return false;
        }
        return true;
    }

    void apply(double shift) {
        for (std::size_t i : moving_) {
            double start = clips_[i].start - shift;
            clips_.edit(i).start = start;
        }
        // Same order as the constructor set up, ties by list position; the next firstGap depends
        // on it.
        for (const Uuid& track : movingTracks_)
            restoreOrder(byTrack_.at(track), [&](std::size_t a, std::size_t b) {
                return clips_[a].start < clips_[b].start || (clips_[a].start == clips_[b].start && a < b);
            });
    }

    // Declaration order matters: clips_ has to be initialised before byLink_ and isMoving_, which
    // are built from it.
    Project& project_;
    SharedList<Clip>& clips_;
    std::unordered_map<Uuid, Positions> byTrack_;
    const std::unordered_map<Uuid, Positions> byLink_;
    UuidSet locked_;
    Positions moving_;
    std::vector<char> isMoving_;
    std::vector<Uuid> movingTracks_;
    std::vector<PlacementSlot> slots_;
};

}  // namespace

double closeGap(Project& project, const Uuid& track, double gapEnd, double length) {
    return GapCloser(project).close(track, gapEnd, length);
}

void closeAllGaps(Project& project, const Uuid& track) {
    GapCloser closer(project);
    // Clips at 1–2, 4–5 and 8–9 become 1–2, 2–3, 6–7, then 1–2, 2–3, 3–4. A gap closed in part is
    // found again on the next step, and the loop ends when it yields no more.
    for (int step = 0; step < maxClosingSteps; ++step) {
        auto gap = closer.firstGap(track);
        if (!gap) return;
        if (closer.close(track, gap->first, gap->second) < noShift) return;
    }
}

// The earliest place on a track starts either at t or at the end of a clip, so those are the only
// starts tried. With clips at 0–4 and 6–9, t = 3 and length 2, t is taken and the end at 4 fits
// exactly.
std::optional<FreeSlot> freeVideoSlot(const Project& project, double t, double length) {
    const auto byTrack = positionsByTrack(project.clips);
    std::optional<FreeSlot> best;
    std::vector<double> starts;
    std::vector<double> latestEnd;  // the latest end among the clips up to each one in start order
    std::vector<double> ends;
    for (const Track& track : project.videoTracks) {
        if (track.locked) continue;
        Positions order;
        if (auto found = byTrack.find(track.id); found != byTrack.end()) order = found->second;
        sortByStart(order, project.clips);
        starts.clear();
        latestEnd.clear();
        ends.clear();
        for (std::size_t i : order) {
            const Clip& c = project.clips[i];
            starts.push_back(c.start);
            double end = c.start + c.duration;
            // A running maximum, because with overlapping clips an earlier one may end last.
            latestEnd.push_back(latestEnd.empty() ? end : std::max(latestEnd.back(), end));
            if (end > t) ends.push_back(end);
        }
        std::sort(ends.begin(), ends.end());
        // A clip overlaps c...c + length when it starts before the span's end and ends after its start.
        auto isFree = [&](double c) {
            // k counts the clips that start before the span ends; the span is free if none of them
            // ends after it begins. The small allowance lets clips touch.
            double spanEnd = c + length - shortestLength;
            auto k = std::partition_point(starts.begin(), starts.end(), [&](double s) { return spanEnd > s; }) - starts.begin();
            return k == 0 || !(c + shortestLength < latestEnd[static_cast<std::size_t>(k - 1)]);
        };
        std::optional<double> slot;
        if (isFree(t)) slot = t;
        // The ends ascend, so the first that is free is the earliest.
        for (auto it = ends.begin(); !slot && it != ends.end(); ++it)
            if (isFree(*it)) slot = *it;
        // A later track must be earlier by more than 1e-9 to win, which leaves ties with the
        // first.
        if (slot && (!best || best->start > *slot + 1e-9)) best = FreeSlot{track.id, *slot};
    }
    return best;
}

std::vector<double> snapTimes(const Project& project, const UuidSet& leftOut) {
    std::vector<double> times{0};
    if (project.markers)
        for (const Marker& m : *project.markers) times.push_back(m.time);
    if (project.inPoint) times.push_back(*project.inPoint);
    if (project.outPoint) times.push_back(*project.outPoint);
    for (const Clip& c : project.clips) {
        if (leftOut.count(c.id)) continue;
        times.push_back(c.start);
        times.push_back(c.start + c.duration);
    }
    return times;
}

std::vector<double> editTimes(const Project& project) {
    std::vector<double> times{0};
    for (const Clip& c : project.clips) {
        times.push_back(c.start);
        times.push_back(c.start + c.duration);
    }
    if (project.markers)
        for (const Marker& m : *project.markers) times.push_back(m.time);
    std::sort(times.begin(), times.end());
    // unique drops equal neighbours only, hence the sort before it. Times that differ by a
    // rounding error both stay.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

}  // namespace lumivane
