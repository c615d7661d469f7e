/*
 * Carries out the larger steps of an improvement: dropping repeated and weak shots, fitting the
 * row to a wanted length, clearing doubled titles and setting one speed. The shot steps work on a
 * row of clips and append what they take out to removed; fitLength also fills planned.
 * dropDoubledTitles and speedRoad leave the project as it is and express their changes as edits
 * instead.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "assistant/LocalImprover.h"
#include "model/SourceBounds.h"

namespace lumivane {

std::pair<std::int64_t, std::int64_t> LocalImprover::frameSize(LocalRecipe::Frame frame) {
    switch (frame) {
    case LocalRecipe::Frame::vertical: return {1080, 1920};
    case LocalRecipe::Frame::square: return {1080, 1080};
    case LocalRecipe::Frame::horizontal:
    case LocalRecipe::Frame::unchanged: break;
    }
    return {1920, 1080};
}

// Each surviving shot is compared with the later ones; of a repeated pair the higher score stays,
// in the earlier place, and a tie keeps the earlier shot.
std::size_t LocalImprover::dropRepeats(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                                       const Analyses& analyses, const std::optional<Scorer>& scorer) {
    std::size_t repeats = 0;
    // A shot that goes is marked, and the row closed up once at the end.
    std::vector<bool> gone(row.size(), false);
    for (std::size_t g = 0; g < row.size(); ++g) {
        if (gone[g]) continue;
        for (std::size_t h = g + 1; h < row.size(); ++h) {
            if (gone[h]) continue;
            const Clip& a = row[g];
            const Clip& b = row[h];
            bool repeat = false;
            if (a.assetID && b.assetID == a.assetID && a.kind == b.kind) {
                if (a.kind == ClipKind::image) {
                    repeat = true;
                } else {
                    // The file's seconds each shows, whichever way it plays.
                    const auto [a0, a1] = fileSpan(project, a);
                    const auto [b0, b1] = fileSpan(project, b);
                    const double overlap = std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
                    // Spans 0 to 10 and 6 to 12 share 4 seconds, and 4 / 6 = 0.67 of the shorter
                    // one makes them repeats. The 0.01 floor prevents a division by zero.
                    const double shorter = std::max(0.01, std::min(a1 - a0, b1 - b0));
                    repeat = overlap / shorter > 0.5;
                }
            }
            if (!repeat) continue;
            ++repeats;
            if (shotScore(project, b, analyses, scorer) > shotScore(project, a, analyses, scorer)) {
                // a refers to row[g], so it has to be saved before that slot is overwritten. Later
                // shots are then compared with the new winner.
                removed.push_back(a);
                row[g] = b;
            } else {
                removed.push_back(b);
            }
            gone[h] = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!gone[i]) {
            // Skips moving a clip onto itself, which could empty its strings.
            if (kept != i) row[kept] = std::move(row[i]);
            ++kept;
        }
    row.resize(kept);
    return repeats;
}

void LocalImprover::dropWeakShots(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                                  const Analyses& analyses, const std::optional<Scorer>& scorer) {
    const std::size_t n = row.size();
    if (n < 5) return;
    std::vector<double> scores;
    for (const Clip& shot : row) scores.push_back(shotScore(project, shot, analyses, scorer));
    // The margin of 0.05 under the quantile means a row of nearly equal scores loses nothing.
    const double threshold = AutoPlanner::quantile(scores, 0.15) - 0.05;
    std::vector<std::size_t> weak;
    for (std::size_t i = 0; i < n; ++i)
        if (scores[i] < threshold) weak.push_back(i);
    std::stable_sort(weak.begin(), weak.end(), [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });
    // At most a quarter goes and at least four shots stay: 12 shots lose up to 3, five lose up to
    // 1. The early return above keeps n - 4 from wrapping.
    const std::size_t k = std::min({weak.size(), n / 4, n - 4});
    UuidSet ids;
    for (std::size_t i = 0; i < k; ++i) ids.insert(row[weak[i]].id);
    auto out = removeClips(row, ids);
    removed.insert(removed.end(), out.begin(), out.end());
}

// Needs recipe.seconds to be set. Plans a length for every shot left in row, and returns true only
// when the present lengths fall short of the target and shots have to grow.
bool LocalImprover::fitLength(const Project& project, std::vector<Clip>& row, std::vector<Clip>& removed,
                              Lengths& planned, const LocalRecipe& recipe, bool narrow, const Analyses& analyses,
                              const std::optional<Scorer>& scorer, std::vector<std::string>& notices) {
    const double target = *recipe.seconds;
    auto pacedSum = [&] {
        double sum = 0;
        for (const Clip& shot : row) sum += paceLength(shot, recipe, narrow);
        return sum;
    };
    double paced = pacedSum();
    // Shots go only while 60% of the paced total is still too long: for a target of 20, a total of
    // 40 loses a shot (24) and one of 33 doesn't (19.8). At least two stay.
    while (paced * 0.6 > target && row.size() >= 3) {
        const std::size_t weakest = *weakestShot(project, row, analyses, scorer);
        removed.push_back(row[weakest]);
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(weakest));
        paced = pacedSum();
    }
    double current = 0;
    for (const Clip& shot : row) current += shot.duration;

    // Paced lengths shrink by target / paced, so 3 seconds become 2 when 30 must fit 20. The 0.8
    // floor can leave the total above the target.
    if (paced >= target) {
        // Shortening never makes a shot longer than it is, so its tail never runs over the next shot.
        for (const Clip& shot : row)
            planned[shot.id] = std::min(
                shot.duration, std::max(0.8, paceLength(shot, recipe, narrow) * target / std::max(paced, 0.01)));
        return false;
    }
    if (current >= target) {
        // Blends paced and present lengths so that the total meets the target: paced 20, current
        // 30 and target 24 give k = 0.4, and a shot of 10 paced at 6 gets 7.6.
        const double k = (target - paced) / std::max(0.01, current - paced);
        for (const Clip& shot : row) {
            const double pace = paceLength(shot, recipe, narrow);
            planned[shot.id] = pace + (shot.duration - pace) * k;
        }
        return false;
    }
    for (const Clip& shot : row) planned[shot.id] = shot.duration;
    double remaining = target - current;
    // Later passes hand on what full shots couldn't take: 6 seconds over two shots, one with room
    // for 1, add 1 and 3, then the other gets the last 2 if it has room.
    for (int pass = 0; pass < 6 && remaining > 0.05; ++pass) {
        std::vector<const Clip*> growable;
        for (const Clip& shot : row)
            if (canGrow(shot, project, planned).first) growable.push_back(&shot);
        if (growable.empty()) break;
        const double share = remaining / static_cast<double>(growable.size());
        for (const Clip* shot : growable) {
            const double add = std::min(longestLength(*shot, project) - planned[shot->id], share);
            planned[shot->id] += add;
            remaining -= add;
        }
    }
    // remaining is now what no shot could take: a target of 60 with 12 left reports about 48.
    if (remaining > 0.5)
        notices.push_back("it can't be " + std::to_string(static_cast<long long>(target)) +
                          " seconds long: all the footage in your shots only adds up to about " +
                          std::to_string(std::llround(target - remaining)));
    return true;
}

// Titles are doubles when their text is equal and their times overlap; the one on the earliest
// video track stays. Titles already in cleared neither displace others nor go twice, and copies on
// locked tracks stay.
std::size_t LocalImprover::dropDoubledTitles(const Project& project, UuidSet& cleared, std::vector<MagicEdit>& edits) {
    std::unordered_map<Uuid, int> positions;
    for (std::size_t i = 0; i < project.videoTracks.size(); ++i)
        positions.emplace(project.videoTracks[i].id, static_cast<int>(i));
    std::vector<Clip> titles;
    for (const Clip& c : project.clips)
        if (c.kind == ClipKind::text) titles.push_back(c);
    std::stable_sort(titles.begin(), titles.end(),
                     [&](const Clip& a, const Clip& b) { return byTrackOrder(a, b, positions); });
    std::size_t doubled = 0;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Clip& first = titles[i];
        if (cleared.count(first.id)) continue;
        for (std::size_t j = i + 1; j < titles.size(); ++j) {
            const Clip& copy = titles[j];
            if (cleared.count(copy.id) || copy.text.string != first.text.string) continue;
            if (!(copy.start < first.end() && copy.end() > first.start)) continue;
            if (isTrackLocked(project, copy.trackID)) continue;
            cleared.insert(copy.id);
            edits.push_back(MagicEdit::remove({copy.id}, false));
            ++doubled;
        }
    }
    return doubled;
}

// Needs recipe.speed to be set and a row that isn't empty. Returns nothing when there is no edit
// to make.
std::optional<LocalImprover::Outcome> LocalImprover::speedRoad(const Project& project, const std::vector<Clip>& row,
                                                              const LocalRecipe& recipe) {
    const double speed = *recipe.speed;
    UuidSet shotIDs;
    for (const Clip& shot : row) shotIDs.insert(shot.id);
    const UuidSet targets = unlockedClips(project, withLinked(project, shotIDs));
    std::vector<MagicEdit> edits;
    const bool differs = std::any_of(row.begin(), row.end(), [&](const Clip& shot) {
        return shot.kind == ClipKind::video && std::abs(shot.speed - speed) > 0.001;
    });
    if (differs) {
        char label[64];
        std::snprintf(label, sizeof label, "Speed \u00d7%g", speed);
        // The lambda holds its own copies of targets and speed, so the edit can still run after
        // this function has returned.
        edits.push_back(MagicEdit::change(row.front().id, label,
                                          [targets, speed](Project& p) { setSpeedTo(p, targets, speed); }));
    }
    const bool hasLook = recipe.look && *recipe.look != "none";
    if (hasLook)
        for (const Clip& shot : row)
            if (!(shot.grade && shot.grade->look == *recipe.look)) edits.push_back(MagicEdit::look(shot.id, *recipe.look));
    // Levelling and the new length read the result, which the plan's schedule replays anyway.
    MagicSchedule schedule(project, edits);
    // levelEdits has to see the speed and look already applied. Every read of copy comes before
    // schedule is added to or moved from.
    const Project& copy = schedule.applied();
    const std::vector<MagicEdit> levels = levelEdits(copy, recipe);
    // From here edits serves only the emptiness test; the schedule was built earlier and gets the
    // levels through add.
    edits.insert(edits.end(), levels.begin(), levels.end());
    if (edits.empty()) return std::nullopt;

    const double firstStart = row.front().start;
    double oldEnd = 0, newEnd = 0;
    for (const Clip& shot : row) oldEnd = std::max(oldEnd, shot.end());
    for (const Clip& c : copy.clips)
        if (c.trackID == row.front().trackID) newEnd = std::max(newEnd, c.end());
    char phrase[128];
    std::snprintf(phrase, sizeof phrase, "set every clip to %g%% speed (%.1fs to %.1fs)", speed * 100,
                  oldEnd - firstStart, newEnd - firstStart);
    std::string summary = phrase;
    if (hasLook) summary += ", one look (" + *recipe.look + ")";
    if (!levels.empty()) summary += ", " + levelSummary(levels, recipe);
    schedule.add(levels);
    return Outcome{std::move(schedule).plan(), summary, {}, true, std::nullopt};
}

}  // namespace lumivane
