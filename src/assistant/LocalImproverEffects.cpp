/*
 * Turns the project's short sound files into audio clips timed to the new cut, and appends the
 * edits that place them. It first chooses the moments, either strong ones found by analysis or the
 * opening and the cuts, then gives each a span on the timeline. Spans that are already covered or
 * too short are dropped, and the rest share one audio track. Positions come from the finished
 * layout, so the shots must be laid out before this runs. The return value is the number of clips
 * placed, and notices carry the reasons when there was nothing to work with.
 */
#include <algorithm>
#include <limits>

#include "assistant/LocalImprover.h"
#include "assistant/LocalMedia.h"
#include "assistant/LocalTracks.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

struct Placement {
    double time = 0;
    MediaAsset effect;
    bool transition = false;
};

bool holds(const std::vector<MediaAsset>& list, const Uuid& id) {
    return std::any_of(list.begin(), list.end(), [&](const MediaAsset& m) { return m.id == id; });
}

}  // namespace

std::size_t LocalImprover::addSoundEffects(const Project& project, const EffectsContext& context,
                                           const Analyses& analyses, const LocalRecipe& recipe,
                                           const std::function<Uuid()>& newID, std::vector<MagicEdit>& edits,
                                           std::vector<std::string>& notices, bool& strongNotice) {
    if (!recipe.soundEffects) return 0;
    const std::vector<MediaAsset> files =
        localmedia::soundEffectFiles(std::vector<MediaAsset>(project.assets.begin(), project.assets.end()));
    if (files.empty()) {
        notices.push_back("there are no sound effects in your Media (sound files under 10 seconds)");
        return 0;
    }
    const std::vector<MediaAsset> transitions = effectsNamed(files, transitionSoundWords);
    const std::vector<MediaAsset> impacts = effectsNamed(files, impactSoundWords);
    std::vector<MediaAsset> others;
    for (const MediaAsset& f : files)
        if (!holds(transitions, f.id) && !holds(impacts, f.id)) others.push_back(f);
    // A file outside both named groups lands in others, so with at least one file one of the three
    // lists has entries and the modulo below never divides by zero.
    const std::vector<MediaAsset>& cutSounds =
        !transitions.empty() ? transitions : !others.empty() ? others : impacts;
    auto cutPlacement = [&](double time, std::size_t index) {
        const MediaAsset& file = cutSounds[index % cutSounds.size()];
        return Placement{time, file, holds(transitions, file.id)};
    };

    // Positions hold each shot's start plus the end of the last one, so the list must not be
    // empty: the front is the edit's start and the back its end.
    const double firstStart = context.positions.front();
    const double newEnd = context.positions.back();
    std::vector<Placement> placements;
    if (recipe.askedJudgement) {
        std::vector<Moment> moments = strongMoments(project, context.shots, context.positions, analyses);
        // The cut to eight comes before the sort by time, so the moments kept are the first eight
        // in the order strongMoments returns them.
        if (moments.size() > 8) moments.resize(8);
        for (std::size_t m = 0; m < moments.size(); ++m) {
            if (moments[m].kind == MomentKind::motion && !impacts.empty())
                placements.push_back({moments[m].time, impacts.front(), false});
            else
                placements.push_back(cutPlacement(moments[m].time, m));
        }
        std::stable_sort(placements.begin(), placements.end(),
                         [](const Placement& a, const Placement& b) { return a.time < b.time; });
        if (placements.empty()) {
            notices.push_back(
                "Local could add your sound effects, but it doesn't see a strong moment for them: the cuts don't "
                "change the picture much, and nothing in the shots moves suddenly. Say where you'd like them (for "
                "example \"a whoosh on every cut\" or \"an impact at the start\"), or ask Claude or ChatGPT, which "
                "can watch the footage");
            strongNotice = true;
            return 0;
        }
    } else {
        if (!impacts.empty()) placements.push_back({firstStart, impacts.front(), false});
        // The loop takes the inner positions alone: with 0, 3, 7 and 10, sounds go to 3 and 7. The
        // limit of eight includes the opening impact, if there is one.
        for (std::size_t i = 1; i + 1 < context.positions.size() && placements.size() < 8; ++i)
            placements.push_back(cutPlacement(context.positions[i], i - 1));
        if (placements.empty()) placements.push_back(cutPlacement(firstStart, 0));
    }

    // Spans on the timeline: a transition sound swells into its cut, anything else hits on it.
    std::vector<std::pair<double, double>> spans;
    double spanStart = std::numeric_limits<double>::infinity(), spanEnd = -spanStart;
    for (const Placement& p : placements) {
        // A 0.5 s transition sound starts 0.3 s before its cut, and one of a second or more starts
        // at most 0.5 s before. The start is then held at the edit's start, so an early sound
        // loses its lead-in.
        const double preRoll = p.transition ? std::min(0.6 * p.effect.contentLength(), 0.5) : 0.03;
        const double start = std::max(firstStart, p.time - preRoll);
        const double end = std::min(start + p.effect.contentLength(), newEnd);
        spans.emplace_back(start, end);
        spanStart = std::min(spanStart, start);
        spanEnd = std::max(spanEnd, end);
    }

    // The clips, before choosing a track: a track is added only for an effect that will be placed.
    const double fps = usableFps(project.fps);
    std::vector<std::pair<Clip, Uuid>> clips;  // (clip, its file)
    double lastEnd = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const double s = spans[i].first, e = spans[i].second;
        // An effect from the same set of files that overlaps the span blocks a new one, so asking
        // again does not stack sounds on a cut.
        const bool covered = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.assetID && holds(files, *c.assetID) && c.start < e && c.end() > s;
        });
        if (covered) continue;
        // The clips share a track, so each begins no earlier than the last one ended. Spans of 2.0
        // to 3.0 and 2.5 to 4.0 give a second clip from 3.0 to 4.0; a remainder of 0.1 s or less
        // is skipped.
        const double a = std::max(s, lastEnd);
        const double length = e - a;
        if (!(length > 0.1)) continue;
        Clip clip;
        clip.id = newID();
        clip.kind = ClipKind::audio;
        clip.assetID = placements[i].effect.id;
        clip.sourceStart = placements[i].effect.firstSecond();
        clip.start = frameAligned(a, fps);
        clip.duration = frameAligned(length, fps);
        clip.fadeOut = std::min(0.15, clip.duration / 3);
        clip.gainDB = -6;
        clips.emplace_back(clip, placements[i].effect.id);
        lastEnd = e;
    }
    if (clips.empty()) return 0;

    std::optional<Uuid> track;
    // The track must be free from the earliest start to the latest end, since all the clips go on
    // it. The end is passed before the start.
    for (const Track& t : project.audioTracks)
        if (trackIsFree(t.id, project, context.currentMusic, context.addedSong, spanEnd, spanStart)) {
            track = t.id;
            break;
        }
    if (!track) {
        const Uuid id = newID();
        // The new track's edit goes in ahead of the clips that name it, because edits apply in
        // order.
        edits.push_back(addTrackEdit(TrackKind::audio, id));
        track = id;
    }
    for (auto& [clip, file] : clips) {
        clip.trackID = *track;
        edits.push_back(MagicEdit::place({clip}, file));
    }
    return clips.size();
}

}  // namespace lumivane
