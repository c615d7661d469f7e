// MagicShow: the schedule of a plan over the cursors, and the cursors' target points.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "assistant/show/MagicShow.h"
#include "model/SeededRandom.h"
#include "model/UuidMatch.h"

namespace lumivane {

namespace {

// Turns a plan into a timetable: which cursor carries out which edit, between which points and
// when. The tasks are first applied in list order to get the final project and the staged clips;
// then cursors and lags are drawn from one seeded random stream. After that a greedy loop keeps
// placing the ready task that can begin soonest, asks a callback for its points and gives it to
// the cursor that arrives first. Look and grade edits work on cards, and each card holds a row
// until its last edit is placed and over. The order of the random draws matters: an added or moved
// draw changes all the later ones.
constexpr double infinity = std::numeric_limits<double>::infinity();

QPointF centre(const QRectF& r) { return r.center(); }

bool isLookOrGrade(const MagicEdit& edit) { return edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>(); }

// The clip whose card a look or grade task works on; none for other tasks.
std::optional<Uuid> cardClip(const MagicEdit& edit) {
    if (!isLookOrGrade(edit)) return std::nullopt;
    const std::vector<Uuid> ids = edit.clipIDs();
    if (ids.empty()) return std::nullopt;
    // The first clip alone decides the card, even when the edit names several.
    return ids.front();
}

// The frame is worked out on first use and then kept, so a later change of the inspector or the
// size does not move the card. With a height of 96 the rows are 102 apart: row 2 starts 52 + 204 =
// 256 below the inspector's top.
QRectF cardFrame(MagicShow::Card& card, const QRectF& inspector, QSizeF size) {
    if (!card.frame)
        card.frame = QRectF(inspector.left() + 12, inspector.top() + 52 + card.row * (size.height() + 6), size.width(),
                            size.height());
    return *card.frame;
}

double gradeValue(const ColorGrade& grade, MagicGradeKey key) {
    switch (key) {
        case MagicGradeKey::exposure: return grade.exposure;
        case MagicGradeKey::contrast: return grade.contrast;
        case MagicGradeKey::saturation: return grade.saturation;
    }
    return 0;
}

// The knob's row on the card and its track's range.
struct KnobTrack {
    // rowY counts from the card's top; lo and hi are the values at the two ends of the track.
    double rowY, lo, hi;
};
KnobTrack knobTrack(MagicGradeKey key) {
    switch (key) {
        case MagicGradeKey::exposure: return {54, -2, 2};
        case MagicGradeKey::contrast: return {69, -50, 50};
        case MagicGradeKey::saturation: return {84, -100, 100};
    }
    return {54, -2, 2};
}

// Stores each clip of `clips` not yet staged. `before` holds the ids of the project of the task before,
// in order, all staged then: a clip whose id stands at the same place (or a few places further, past
// clips taken out) needs no lookup.
void stageNew(const std::vector<Uuid>& before, const SharedList<Clip>& clips, std::unordered_map<Uuid, Clip>& staged) {
    const std::size_t n = before.size();
    std::size_t i = 0;
    for (const Clip& clip : clips) {
        // Tries before[i] to before[i + 4]: the loop stops at i + 4 untested and the check after
        // it tests that one too. With before A B C D and clips C D, C is found at 2, i becomes 3
        // and D matches at once.
        std::size_t k = i;
        while (k < n && k < i + 4 && !sameUuid(before[k], clip.id)) ++k;
        if (k < n && sameUuid(before[k], clip.id)) {
            i = k + 1;
            continue;
        }
        // A miss leaves i where it is, so the next clip is compared from the same place.
        // try_emplace keeps the first state stored for an id, which is the clip as it stood right
        // after the task that brought it in; base clips are stored as the first task leaves them.
        staged.try_emplace(clip.id, clip);
    }
}

void idsOf(const SharedList<Clip>& clips, std::vector<Uuid>& ids) {
    ids.resize(clips.size());
    std::size_t i = 0;
    for (const Clip& clip : clips) ids[i++] = clip.id;
}

}  // namespace

// Returns where the cursor takes hold and where it lets go. Most edits whose clip or rectangle is
// missing get the canvas centre for both, so there is still a point to travel to.
std::pair<QPointF, QPointF> MagicShow::targetPoints(const MagicEdit& edit, const Scene& scene,
                                                    std::map<Uuid, Card>& cards, QSizeF cardSize) {
    const QPointF c = centre(scene.canvas);
    const std::pair<QPointF, QPointF> fallback{c, c};
    const QRectF& area = scene.inspector;

    // The edit's clip and its rectangle; none when either is missing.
    const auto clipAndRect = [&](const Uuid& id) -> std::optional<std::pair<const Clip*, QRectF>> {
        const Clip* clip = scene.clipForID(id);
        if (!clip) return std::nullopt;
        const auto rect = scene.clipRect(*clip);
        if (!rect) return std::nullopt;
        return std::pair{clip, *rect};
    };
    const auto first = [&](const std::vector<Uuid>& ids) {
        return ids.empty() ? std::nullopt : clipAndRect(ids.front());
    };

    if (const auto* e = edit.as<MagicEdit::Place>()) {
        const QPointF grab = centre(scene.libraryTile(e->asset));
        if (e->clips.empty()) return {grab, c};
        const auto r = scene.clipRect(e->clips.front());
        if (!r) return {grab, c};
        // Lets go 30% into the clip, but at most 78 from its left edge: a width of 100 gives 30, a
        // width of 1000 gives 0.3 * 260 = 78.
        return {grab, QPointF(r->left() + 0.3 * std::min(r->width(), 260.0), r->center().y())};
    }
    if (const auto* e = edit.as<MagicEdit::TrimHead>()) {
        const auto found = first(e->ids);
        if (!found) return fallback;
        const double y = found->second.center().y();
        // The x values come from the edit's own times and not from the clip's present edge; the
        // first clip only lends its height.
        return {{scene.x(e->from), y}, {scene.x(e->to), y}};
    }
    if (const auto* e = edit.as<MagicEdit::TrimTail>()) {
        const auto found = first(e->ids);
        if (!found) return fallback;
        const double y = found->second.center().y();
        return {{scene.x(e->from), y}, {scene.x(e->to), y}};
    }
    if (const auto* e = edit.as<MagicEdit::Move>()) {
        const auto found = first(e->ids);
        if (!found) return fallback;
        const auto& [clip, r] = *found;
        const double s = clip->start, d = clip->duration;
        // The rectangle shows the clip at its present start, while the drag begins at e->from, so
        // the centre is shifted by the distance between the two middles. With the clip at 10 s,
        // from at 4 s and 20 pixels per second, the grab lies 120 pixels further left.
        const QPointF grab(r.center().x() - (scene.x(s + d / 2) - scene.x(e->from + d / 2)), r.center().y());
        // A copy with the new start, and the new track if the edit names one, gives the rectangle
        // to let go in; the scene's own clip stays as it is.
        Clip moved = *clip;
        moved.start = e->to;
        if (const auto track = e->tracks.find(clip->id); track != e->tracks.end()) moved.trackID = track->second;
        const auto there = scene.clipRect(moved);
        return {grab, there ? centre(*there) : c};
    }
    if (const auto* e = edit.as<MagicEdit::Blade>()) {
        const auto found = first(e->ids);
        if (!found) return fallback;
        const QPointF at(scene.x(e->at), found->second.center().y());
        return {at, at};
    }
    if (const auto* e = edit.as<MagicEdit::Remove>()) {
        const auto found = first(e->ids);
        if (!found) return fallback;
        return {centre(found->second), centre(found->second)};
    }
    if (const auto* e = edit.as<MagicEdit::Change>()) {
        const auto found = e->id ? clipAndRect(*e->id) : std::nullopt;
        // At most 80 from the left edge, or the middle of a clip narrower than 160. An edit
        // without a clip to point at goes to the inspector, not to the canvas centre.
        const QPointF at = found ? QPointF(found->second.left() + std::min(80.0, found->second.width() / 2),
                                           found->second.center().y())
                                 : QPointF(area.center().x(), area.top() + 60);
        return {at, at};
    }
    if (const auto* e = edit.as<MagicEdit::Type>()) {
        const auto found = clipAndRect(e->id);
        if (!found) return fallback;
        const QRectF& r = found->second;
        const QPointF at(r.left() + std::min(60.0, r.width() / 2), r.center().y());
        return {at, at};
    }
    if (const auto* e = edit.as<MagicEdit::Gain>()) {
        const auto found = clipAndRect(e->id);
        if (!found) return fallback;
        const QRectF& r = found->second;
        const auto y = [&](double g) {
            // Two scales meet at 0, which sits 30% down the clip: -60 lies at 0.3 + 0.62 = 92% and
            // +12 at 0.3 - 0.2 = 10%.
            const double q = g < 0 ? g / 60 * 0.62 : g / 12 * 0.2;
            return r.top() + r.height() * (0.3 - q);
        };
        const double x = r.left() + std::min(70.0, r.width() / 2);
        return {{x, y(e->from)}, {x, y(e->to)}};
    }
    if (const auto* e = edit.as<MagicEdit::FadeIn>()) {
        const auto found = clipAndRect(e->id);
        if (!found) return fallback;
        const auto& [clip, r] = *found;
        const double y = r.top() + 8;
        // Letting go never lies left of the grab: a very short fade would end before the 6 pixel
        // inset and pull the cursor backwards. FadeOut mirrors this at the right edge.
        return {{r.left() + 6, y}, {std::max(r.left() + 6, scene.x(clip->start + e->to)), y}};
    }
    if (const auto* e = edit.as<MagicEdit::FadeOut>()) {
        const auto found = clipAndRect(e->id);
        if (!found) return fallback;
        const auto& [clip, r] = *found;
        const double y = r.top() + 8;
        return {{r.right() - 6, y}, {std::min(r.right() - 6, scene.x(clip->start + clip->duration - e->to)), y}};
    }
    if (isLookOrGrade(edit)) {
        const Uuid id = *cardClip(edit);
        const auto card = cards.find(id);
        // With no card to touch yet, the cursor is sent 160 above the canvas, over the place where
        // the clip ends up.
        if (card == cards.end()) {
            const auto final = scene.finalClipRect(id);
            if (!final) return fallback;
            const QPointF above(final->center().x(), scene.canvas.top() - 160);
            return {above, above};
        }
        // May fix the frame of the card, which is why the cards are passed in as changeable.
        const QRectF frame = cardFrame(card->second, area, cardSize);
        if (edit.as<MagicEdit::Look>()) {
            const QPointF at(frame.left() + 119, frame.top() + 35);
            return {at, at};
        }
        const auto* g = edit.as<MagicEdit::Grade>();
        const KnobTrack track = knobTrack(g->key);
        // Maps a value linearly onto a track that begins 84 from the card's left and is the card's
        // width less 130 long. On a card 330 wide, exposure 1 in -2 to 2 lies at 84 + 200 * 0.75 =
        // 234.
        const auto k = [&](double v) {
            return frame.left() + 84 + (frame.width() - 130) * (v - track.lo) / (track.hi - track.lo);
        };
        const Clip* live = scene.liveClip(g->id);
        // The drag starts from the value the live clip has now; a missing clip or grade counts as
        // 0.
        const double now = live && live->grade ? gradeValue(*live->grade, g->key) : 0;
        const double y = frame.top() + track.rowY;
        return {{k(now), y}, {k(g->to), y}};
    }
    if (const auto* e = edit.as<MagicEdit::TransitionIn>()) {
        const auto found = clipAndRect(e->id);
        if (!found) return fallback;
        const QRectF& r = found->second;
        return {{r.left(), r.center().y()}, {r.left() + 62, r.center().y() + 20}};
    }
    return fallback;
}

// The earliest arrival wins. Within a tie a cursor that has worked before beats a fresh one, so
// fewer cursors come into play; otherwise the lower index stays. Arrivals of 1.0 fresh, 1.0 used
// and 0.9 fresh move the choice from 0 to 1 to 2. An empty list gives 0.
std::size_t MagicShow::pickCursor(const std::vector<Arrival>& arrivals) {
    double best = infinity;
    std::size_t chosen = 0;
    for (std::size_t k = 0; k < arrivals.size(); ++k) {
        const Arrival& a = arrivals[k];
        const bool earlier = best - 0.000001 > a.time;
        const bool tieToUsed = std::abs(best - a.time) <= 0.000001 && a.used && !arrivals[chosen].used;
        if (earlier || tieToUsed) best = a.time, chosen = k;
    }
    return chosen;
}

MagicShow::Schedule MagicShow::planSchedule(const MagicPlan& plan, const ScheduleInput& input, const Targets& targets) {
    Schedule out;
    const Performer* performer = input.performer;
    const std::size_t n = plan.tasks.size();

    // Waiting only for earlier tasks: an index naming none of them is dropped.
    std::vector<std::vector<int>> after(n);
    // For task 2 the waits {0, 2, 5, -1} shrink to {0}. As waits only point backwards they cannot
    // form a circle, so the main loop finds a ready task in each round.
    for (std::size_t i = 0; i < n; ++i)
        for (const int k : plan.tasks[i].after)
            if (k >= 0 && static_cast<std::size_t>(k) < i) after[i].push_back(k);

    // 1. The final project and the staged clips.
    out.finalProject = plan.base;
    std::vector<Uuid> before;  // nothing staged before the first task
    // Applied in list order, whatever the timetable turns out to be. A clip that one task brings
    // in and a later one removes is still staged.
    for (std::size_t i = 0; i < n; ++i) {
        plan.tasks[i].edit.apply(out.finalProject, 1.0);
        stageNew(before, out.finalProject.clips, out.staged);
        idsOf(out.finalProject.clips, before);
    }

    // 2. Card geometry.
    const QRectF area = input.inspector;
    out.cardSize = QSizeF(area.width() - 24, 96);
    // A row takes 102, the card's 96 and a gap of 6, after 60 is set aside. A height of 400 gives
    // 340 / 102, so 3 rows; 250 gives 1, which is raised to 2.
    const int m = static_cast<int>(std::floor((area.height() - 60) / 102));
    out.cardSlots = m >= 3 ? m : 2;
    std::vector<double> rowFree(static_cast<std::size_t>(out.cardSlots), 0.0);

    // 3, 4. Grade counts; few.
    std::unordered_map<Uuid, int> gradeCount;
    std::vector<std::optional<Uuid>> cardClips(n);
    for (std::size_t i = 0; i < n; ++i)
        if ((cardClips[i] = cardClip(plan.tasks[i].edit))) ++gradeCount[*cardClips[i]];
    out.few = n < 7;

    // 5. Cursors.
    const int count = performer ? 1 : std::clamp(static_cast<int>(static_cast<double>(n) / 2.4), 14, 64);
    std::uint64_t seed = static_cast<std::uint64_t>(n) + seedOffset;
    for (int i = 0; i < count; ++i) {
        Agent agent;
        // Steps of this fraction keep neighbouring cursors apart in colour: the hues run 0, 0.618,
        // 0.236, 0.854.
        double hue = std::fmod(i * 0.61803398875, 1.0);
        agent.color = performer ? performer->color : QColor::fromHsvF(static_cast<float>(hue), 0.68f, 0.97f);
        // Drawn for a performer too, although its birth and speed are overwritten below.
        const double r1 = seededRandom(seed), r2 = seededRandom(seed), r3 = seededRandom(seed);
        // Spreads the cursors over the first 2.4 seconds: number 7 of 14 gets about 1.48, give or
        // take 0.06. The cut at 0 is for the first cursor, whose jitter can be negative.
        agent.birth = std::max(0.0, std::pow(static_cast<double>(i) / count, 0.7) * 2.4 + (r1 - 0.5) * 0.12);
        agent.angle = r2 * 2 * std::numbers::pi;
        agent.speed = 0.65 + 0.7 * r3;
        if (performer) agent.birth = 0, agent.speed = 1.0;
        out.agents.push_back(agent);
    }

    // 6. Openers: up to two free tasks (not looks or grades) with the smallest delays.
    std::vector<bool> opener(n, false);
    if (!performer) {
        std::vector<std::size_t> free;
        for (std::size_t i = 0; i < n; ++i)
            if (after[i].empty() && !isLookOrGrade(plan.tasks[i].edit)) free.push_back(i);
        // A stable sort keeps list order among equal delays, so the choice of openers is
        // repeatable.
        std::stable_sort(free.begin(), free.end(),
                         [&](std::size_t a, std::size_t b) { return plan.tasks[a].delay < plan.tasks[b].delay; });
        for (std::size_t k = 0; k < std::min<std::size_t>(2, free.size()); ++k) opener[free[k]] = true;
    }

    // 7. The first two cursors are quick.
    for (std::size_t k = 0; k < std::min<std::size_t>(2, out.agents.size()); ++k)
        out.agents[k].speed = std::max(out.agents[k].speed, 1.0);

    // 8. Lags.
    std::vector<double> lag(n, 0.0);
    std::unordered_map<Uuid, double> clipLag;
    for (std::size_t i = 0; i < n; ++i) {
        // All edits of one card share the lag drawn for the first of them, which keeps their
        // delays relative to each other. Other tasks draw their own, mostly small: a draw of 0.25
        // gives 0.125 * 0.45, about 0.056. Openers draw nothing.
        if (cardClips[i]) {
            const auto found = clipLag.find(*cardClips[i]);
            lag[i] = found != clipLag.end() ? found->second : (clipLag[*cardClips[i]] = seededRandom(seed) * 0.35);
        } else if (!performer && !opener[i]) {
            lag[i] = std::pow(seededRandom(seed), 1.5) * 0.45;
        }
    }

    // 9. Working state.
    std::vector<double> freeAt;
    for (const Agent& agent : out.agents) freeAt.push_back(agent.birth);
    std::vector<QPointF> position(out.agents.size(), input.spawn);
    std::vector<bool> used(out.agents.size(), false);
    // A negative end means the task is not placed yet; the waits below test for that.
    std::vector<double> taskEnd(n, -1.0);
    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i) remaining[i] = i;
    std::unordered_map<Uuid, double> cardLastEnd;
    double openerEnd = 0;

    // 10. The main loop.
    while (!remaining.empty()) {
        std::optional<std::size_t> candidate;  // position in `remaining`
        double base = 0;
        for (std::size_t r = 0; r < remaining.size(); ++r) {
            const std::size_t k = remaining[r];
            const MagicTask& task = plan.tasks[k];
            double b = 0;
            bool ready = true;
            for (const int w : after[k]) {
                if (taskEnd[static_cast<std::size_t>(w)] < 0) {
                    ready = false;
                    break;
                }
                b = std::max(b, taskEnd[static_cast<std::size_t>(w)]);
            }
            if (!ready) continue;
            // Openers skip their delay, and their lag is 0.
            b += (opener[k] ? 0 : task.delay) + lag[k];
            if (cardClips[k]) {
                const auto card = out.cards.find(*cardClips[k]);
                // Work on a card begins 0.18 after it appears at the earliest, plus the task's
                // delay. For a card not opened yet the row that frees soonest sets the time; while
                // all rows are held this is infinity, so any ready task with a finite time goes
                // first.
                const double t = card != out.cards.end() ? card->second.appear
                                                         : *std::min_element(rowFree.begin(), rowFree.end());
                b = std::max(b, t + 0.18 + task.delay);
            }
            if (!candidate || b < base) candidate = r, base = b;
        }
        if (!candidate) break;
        const std::size_t j = remaining[*candidate];
        const MagicTask& task = plan.tasks[j];

        // New card.
        if (cardClips[j] && !out.cards.contains(*cardClips[j])) {
            const auto row = static_cast<std::size_t>(std::min_element(rowFree.begin(), rowFree.end()) - rowFree.begin());
            Card card;
            card.clip = *cardClips[j];
            card.row = static_cast<int>(row);
            // Takes back what was added to the base above, so the card appears just early enough:
            // base 1.0 with a delay of 0.2 gives 0.62, but never before the row is free.
            card.appear = std::max(rowFree[row], base - 0.18 - task.delay);
            out.cards.emplace(card.clip, card);
            // Infinity marks the row as held until the card's last task is placed and sets a real
            // time.
            rowFree[row] = infinity;
        }

        // Points and cursor.
        const auto [grab, release] = targets(task.edit, out);
        std::vector<Arrival> arrivals(out.agents.size());
        std::vector<double> travels(out.agents.size());
        for (std::size_t k = 0; k < out.agents.size(); ++k) {
            const double d = std::hypot(position[k].x() - grab.x(), position[k].y() - grab.y());
            // Divides the speed, so a larger tempo means a slower trip. In a big plan it falls
            // from 1.82 at time 0 to about 1.12 at 0.8 and on towards 0.72, and the cursors hurry
            // more and more.
            const double tempo = opener[j]   ? 1
                                 : performer ? 0.85
                                 : out.few   ? 0.85
                                             : 0.72 + 1.1 * std::exp(-freeAt[k] / 0.8);
            // A distance of 1100 at speed 1 and tempo 0.85 takes 1100 * 0.85 / 2200 = 0.425.
            double travel = d / (out.agents[k].speed * 2200 / tempo);
            // Written as a negated test so that a NaN also ends up as 0.14.
            if (!(travel >= 0.14)) travel = 0.14;
            if (travel > 0.65) travel = 0.65;
            // A cursor may be there early, but the edit does not start before the task's base
            // time.
            arrivals[k] = {std::max(base, freeAt[k] + travel), used[k]};
            travels[k] = travel;
        }
        const std::size_t chosen = pickCursor(arrivals);
        const double s = arrivals[chosen].time, travelOfBest = travels[chosen];

        // Duration.
        const double b = task.edit.baseDuration();
        double d = 0, jitter = 1;
        // Card edits vary between 0.85 and 1.15 of their length, others between 0.7 and 1.5. A
        // performer's edits draw nothing and keep a jitter of 1.
        const auto jitterOf = [&](double r) { return cardClips[j] ? 0.85 + 0.3 * r : 0.7 + 0.8 * r; };
        if (opener[j]) {
            d = b;
            jitter = jitterOf(seededRandom(seed));
        } else if (performer) {
            d = b * 0.85;
        } else {
            // Follows the same curve as the tempo, by the start time: an edit at 0 lasts 1.82
            // times its base length, a late one about 0.72 times.
            d = out.few ? b * 0.85 : b * (0.72 + 1.1 * std::exp(-s / 0.8));
            jitter = jitterOf(seededRandom(seed));
        }
        const double e = s + jitter * d;
        if (opener[j]) openerEnd = std::max(openerEnd, e);

        // Slot.
        const int index = static_cast<int>(out.showSlots.size());
        // The trip is counted back from the start, so a cursor with time to spare stays where it
        // is and leaves late instead of waiting at the target.
        out.showSlots.push_back(Slot{task.edit, static_cast<int>(chosen), s - travelOfBest, s, e, {}, {}, {}});
        out.agents[chosen].slotIndices.push_back(index);
        // A short rest before the next trip, which sets out from the point where this edit let go.
        freeAt[chosen] = e + 0.03;
        position[chosen] = release;
        used[chosen] = true;
        taskEnd[j] = e;
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*candidate));

        // Card bookkeeping.
        if (cardClips[j]) {
            Card& card = out.cards.at(*cardClips[j]);
            card.slotIndices.push_back(index);
            double& last = cardLastEnd[card.clip];
            last = std::max(last, e);
            // Other cursors may still be busy on the card, so the latest end of all its edits
            // counts, not this one's. With that at 3.0 the card vanishes at 3.12 and its row is
            // free again at 3.3.
            if (--gradeCount[card.clip] == 0) {
                card.vanish = last + 0.12;
                rowFree[static_cast<std::size_t>(card.row)] = card.vanish + 0.18;
            }
        }
    }

    // 11, 12. Order and the end of the work.
    out.order.resize(out.showSlots.size());
    for (std::size_t i = 0; i < out.order.size(); ++i) out.order[i] = static_cast<int>(i);
    // Slots are stored as they were placed, and one placed earlier can start later when its cursor
    // has far to go. Playback needs them by start time; equal starts keep the order of placing.
    std::stable_sort(out.order.begin(), out.order.end(), [&](int a, int c) {
        return out.showSlots[static_cast<std::size_t>(a)].start < out.showSlots[static_cast<std::size_t>(c)].start;
    });
    double lastEnd = -infinity;
    for (const Slot& slot : out.showSlots) lastEnd = std::max(lastEnd, slot.end);
    out.workEnd = (out.showSlots.empty() ? 0 : lastEnd) + 0.06;

    // 13. Cursor times.
    double latestGone = 0;
    for (Agent& agent : out.agents) {
        if (agent.slotIndices.empty()) continue;
        // The drawn birth only said when the cursor was first free; from here on it is the start
        // of its first trip. Cursors that got no task are skipped and do not lengthen the show.
        agent.birth = out.showSlots[static_cast<std::size_t>(agent.slotIndices.front())].travelStart;
        if (performer) {
            // A performer's cursor does not go home by itself, so these times are infinite and the
            // show's end below must rest on workEnd alone.
            agent.home = agent.gone = infinity;
        } else {
            const double r = seededRandom(seed);
            agent.home = out.showSlots[static_cast<std::size_t>(agent.slotIndices.back())].end + 0.08 + 0.12 * r;
            agent.gone = agent.home + 0.42;
        }
        latestGone = std::max(latestGone, agent.gone);
    }

    // 14 - 17. The end, the backdrop, the opening and the pace.
    out.showEnd = performer ? out.workEnd + 0.05 : std::max(out.workEnd, latestGone) + 0.05;
    if (!out.cards.empty()) {
        double appear = infinity, vanish = -infinity;
        for (const auto& [id, card] : out.cards) appear = std::min(appear, card.appear), vanish = std::max(vanish, card.vanish);
        out.backdropSpan = {appear - 0.15, vanish + 0.3};
    }
    out.quickEnd = std::min(openerEnd, out.showEnd);
    // Stretches a big plan that would be over before 7: with the openers done at 1 and the end at
    // 4 the pace is 6 / 3 = 2, while an end at 7 or later gives 1. The test for quickEnd comes
    // first and keeps the divisor above zero.
    out.pace = (performer || out.few || out.quickEnd >= out.showEnd)
                   ? 1
                   : std::max(1.0, (7 - out.quickEnd) / (out.showEnd - out.quickEnd));
    return out;
}

}  // namespace lumivane
