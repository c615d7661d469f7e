/*
 * Works out the final timing first, then a wider, shuffled rough layout of the same shots, and
 * emits the tasks that lead from the rough layout to the final one. Tasks go into one list and
 * name the tasks they wait for by index, so each can wait only on earlier ones. The main loop runs
 * in shuffled order but stores its results under the shot's own index, which lets the finishing
 * loop walk the shots in playing order. One random state runs through handles, shuffle and place
 * delays, so an extra draw would shift all the draws after it.
 */
#include "assistant/Choreographer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ClipDefaults.h"
#include "model/SeededRandom.h"

namespace lumivane {

namespace {

struct Builder {
    Project base;
    double fps = 30;
    std::vector<MagicTask> tasks;

    // Returns the task's index for later `after` lists; tasks are only appended, so the index
    // stays good.
    int add(MagicEdit edit, std::vector<int> after, double delay) {
        tasks.push_back(MagicTask{std::move(edit), std::move(after), delay});
        return static_cast<int>(tasks.size()) - 1;
    }
    // Halves away from zero, as std::round does.
    double snap(double x) const { return std::round(x * fps) / fps; }
    // Rounds down so that a handle never grows past the media left for it: at 30 fps, 0.49 s is
    // 14.7 frames and becomes 14.
    double floorFrames(double x) const { return std::floor(x * fps) / fps; }
};

// Afterwards the tracks that plan() indexes exist: two of each kind, and audio track 2 when there
// is music.
Project baseOf(const Project& project, bool music) {
    Project base = project;
    base.clips = {};
    base.inPoint.reset();
    base.outPoint.reset();
    while (base.videoTracks.size() < 2) base.videoTracks.push_back(Track::make(TrackKind::video));
    const std::size_t audioWanted = music ? 3 : 2;
    while (base.audioTracks.size() < audioWanted) base.audioTracks.push_back(Track::make(TrackKind::audio));
    base.videoTracks.editEach([](Track& t) { t.locked = false; });
    base.audioTracks.editEach([](Track& t) { t.locked = false; });
    return base;
}

}  // namespace

std::optional<MagicPlan> Choreographer::plan(const Project& project, const EditDecision& decision) {
    const auto& shots = decision.shots;
    if (shots.empty()) return std::nullopt;
    const std::size_t n = shots.size();

    Builder b;
    b.base = baseOf(project, decision.music.has_value());
    b.fps = b.base.fps > 0 ? b.base.fps : 30;
    const Uuid v1 = b.base.videoTracks[0].id, v2 = b.base.videoTracks[1].id;
    const Uuid a1 = b.base.audioTracks[0].id, a2 = b.base.audioTracks[1].id;

    std::uint64_t state = static_cast<std::uint64_t>(n) * 7919u + static_cast<std::uint64_t>(project.assets.size()) +
                          seedOffset;

    // Final timing: the running sum snapped, never shorter than a frame.
    std::vector<double> start(n), len(n);
    // The sum itself stays unrounded so that rounding errors do not pile up: three shots of 1.01 s
    // at 30 fps start at frames 0, 30 and 61 and last 30, 31 and 30 frames.
    double running = 0;
    for (std::size_t i = 0; i < n; ++i) {
        start[i] = b.snap(running);
        len[i] = std::max(b.snap(running + shots[i].duration) - start[i], 1 / b.fps);
        running += shots[i].duration;
    }
    const double total = b.snap(running);

    // Handles, drawn shot by shot, then the shuffle: the order of the draws is what keeps plans alike.
    std::vector<double> head(n), tail(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Both draws are taken for images too, so a shot's kind does not shift the numbers of the
        // next shot.
        const double r1 = seededRandom(state);
        const double r2 = seededRandom(state);
        double h = 0.35 + 0.45 * r1, t = 0.35 + 0.5 * r2;
        const MediaAsset& asset = shots[i].asset;
        if (asset.kind == MediaKind::video) {
            // A handle cannot reach outside the media: a video ending at 10 s with a shot from 7 s
            // lasting 2.5 s has at most 0.5 s of tail.
            h = std::min(shots[i].source - asset.firstSecond(), h);
            t = std::min(asset.endSecond - shots[i].source - len[i], t);
        }
        head[i] = std::max(0.0, b.floorFrames(h));
        tail[i] = std::max(0.0, b.floorFrames(t));
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // A Fisher–Yates shuffle from the back; it needs draws below 1, since a draw of 1 would give k
    // = i, one past the part still being shuffled.
    for (std::size_t i = n; i >= 2; --i) {
        const auto k = static_cast<std::size_t>(static_cast<double>(i) * seededRandom(state));
        if (k != i - 1) std::swap(order[i - 1], order[k]);
    }
    std::vector<double> rough(n);
    double at = 0;
    // The rough clips lie end to end in shuffled order, while `rough` is indexed by shot.
    for (std::size_t l : order) {
        rough[l] = at;
        at += head[l] + len[l] + tail[l];
    }

    if (decision.music) {
        const auto& music = *decision.music;
        Clip m = makeClip(ClipKind::audio, b.base.audioTracks[2].id, 0, b.snap(music.duration));
        m.assetID = music.asset.id;
        m.sourceStart = music.source;
        const Uuid id = m.id;
        const int p = b.add(MagicEdit::place({m}, music.asset.id), {}, 0);
        b.add(MagicEdit::fadeIn(id, 0.3), {p}, 0.1);
        // Short music fades over at most a third of its length: 3 s of music with a 1.8 s fade
        // gets 1 s.
        b.add(MagicEdit::fadeOut(id, std::min(music.duration / 3, music.fadeOut)), {p}, 0.2);
        b.add(MagicEdit::gain(id, 0, -2), {p}, 0.4);
    }

    std::vector<Cut> cuts(n);
    for (std::size_t j = 0; j < n; ++j) {
        // j is the turn in the shuffle and only sets the order and delay; l is the shot and
        // indexes the rest.
        const std::size_t l = order[j];
        const auto& shot = shots[l];
        const bool image = shot.asset.kind == MediaKind::image;
        const double duration = head[l] + len[l] + tail[l];
        Clip picture = makeClip(image ? ClipKind::image : ClipKind::video, v2, rough[l], duration);
        picture.assetID = shot.asset.id;
        // Starting earlier by the head puts the shot's first wanted frame at contentStart.
        picture.sourceStart = image ? 0 : shot.source - head[l];
        std::vector<Clip> placed{picture};
        if (shot.asset.kind == MediaKind::video && shot.asset.hasAudio) {
            const Uuid link = Uuid::random();
            placed.front().linkID = link;
            Clip sound = makeClip(ClipKind::audio, a2, rough[l], duration);
            sound.assetID = shot.asset.id;
            sound.sourceStart = picture.sourceStart;
            sound.linkID = link;
            placed.push_back(sound);
        }
        std::vector<Uuid> ids;
        for (const Clip& c : placed) ids.push_back(c.id);

        const int place = b.add(MagicEdit::place(placed, shot.asset.id), {},
                                0.09 * static_cast<double>(j) + 0.25 * seededRandom(state));
        const double contentStart = rough[l] + head[l];
        std::vector<int> waiting{place};

        // Shots 1, 4, 7… with a long enough head lose it by a cut and a removal, the others by a
        // trim.
        if (l % 3 == 1 && head[l] > 0.2) {
            std::map<Uuid, Uuid> pieces;
            std::vector<Uuid> right;
            for (const Uuid& id : ids) {
                // The right piece's id is chosen here so that later tasks can name it before the
                // cut has happened. From then on `ids` means the right pieces, still picture
                // first.
                right.push_back(Uuid::random());
                pieces[id] = right.back();
            }
            const int blade = b.add(MagicEdit::blade(ids, contentStart, pieces, Uuid::random()), {place}, 0);
            const int removed = b.add(MagicEdit::remove(ids, false), {blade}, 0.03);
            ids = right;
            waiting = {blade, removed};
        } else if (head[l] > 0.5 / b.fps) {
            waiting.push_back(b.add(MagicEdit::trimHead(ids, rough[l], contentStart), {place}, 0));
        }
        // Handles are whole frames, so half a frame tells none from one without comparing with an
        // exact zero.
        if (tail[l] > 0.5 / b.fps)
            waiting.push_back(b.add(MagicEdit::trimTail(ids, rough[l] + duration, contentStart + len[l]), waiting, 0.02));

        std::map<Uuid, Uuid> tracks{{ids[0], v1}};
        if (ids.size() == 2) tracks[ids[1]] = a1;
        const int moved = b.add(MagicEdit::move(ids, contentStart, start[l], tracks), waiting, 0);
        cuts[l] = Cut{ids[0], ids.size() == 2 ? std::optional<Uuid>(ids[1]) : std::nullopt, moved, contentStart};
    }

    if (!decision.title.empty()) {
        const double d = std::clamp(0.12 * total, 2.0, 3.0);
        double titleStart = 0;
        std::vector<int> waiting;
        // The title goes on the second video track, where the rough clips lie, so it waits for the
        // moves of those whose content began before d; a title at the end waits for all moves.
        for (const Cut& cut : cuts)
            if (decision.titleAtEnd || cut.roughFrom < d) waiting.push_back(cut.moved);
        if (decision.titleAtEnd) titleStart = b.snap(std::max(0.0, total - d));
        Clip title = makeClip(ClipKind::text, v2, titleStart, b.snap(d));
        title.text.string.clear();
        title.text.size = 130;
        const Uuid id = title.id;
        const int place = b.add(MagicEdit::place({title}, std::nullopt), waiting, 0);
        const int typed = b.add(MagicEdit::type(id, decision.title), {place}, 0);
        b.add(MagicEdit::fadeIn(id, 0.4), {typed}, 0);
        b.add(MagicEdit::fadeOut(id, 0.5), {typed}, 0.05);
    }

    for (std::size_t i = 0; i < n; ++i) {
        const Cut& cut = cuts[i];
        const int m = cut.moved;
        const auto& shot = shots[i];
        if (cut.audio) {
            if (shot.gainDB != 0) b.add(MagicEdit::gain(*cut.audio, 0, shot.gainDB), {m}, 0.03);
            b.add(i % 2 == 0 ? MagicEdit::fadeIn(*cut.audio, 0.2) : MagicEdit::fadeOut(*cut.audio, 0.25), {m}, 0.08);
        }
        // A dissolve involves two shots, so it waits for both moves; the shuffle may have moved
        // the earlier shot later.
        if (i > 0 && shot.dissolve)
            b.add(MagicEdit::transition(cut.video, Transition{TransitionKind::dissolve, 0.5}), {m, cuts[i - 1].moved}, 0.1);
        if (i + 1 == n) b.add(MagicEdit::fadeOut(cut.video, 0.6), {m}, 0.12);
        if (!decision.look.empty()) {
            b.add(MagicEdit::look(cut.video, decision.look), {m}, 0.1);
            b.add(MagicEdit::grade(cut.video, MagicGradeKey::contrast, 12), {m}, 0.15);
            b.add(MagicEdit::grade(cut.video, MagicGradeKey::saturation, 18), {m}, 0.175);
        }
        if (std::abs(shot.exposure) >= 0.2)
            b.add(MagicEdit::grade(cut.video, MagicGradeKey::exposure, shot.exposure), {m}, 0.125);
    }

    return MagicPlan{std::move(b.base), std::move(b.tasks)};
}

}  // namespace lumivane
