/*
 * Fits a row of shots to the beats of a song, and recognises or places the song itself. Beats
 * start as seconds of the song's file; beatWalk moves them onto the timeline through the music
 * clip, then ends each shot on the beat within reach that is nearest its planned length.
 * isDownbeat goes back from timeline to file seconds to find a beat's place in its bar.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assistant/LocalImprover.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {
constexpr double edgeSlack = 0.000001;
}

// A linked audio clip is ruled out. The eight seconds are measured on the file, so a short trim of
// a long song still counts.
bool LocalImprover::isMusicClip(const Clip& clip, const Project& project) {
    if (clip.kind != ClipKind::audio || clip.linkID || !clip.assetID) return false;
    const MediaAsset* media = asset(project, clip.assetID);
    return media && media->kind == MediaKind::audio && media->contentLength() >= 8;
}

std::optional<Clip> LocalImprover::longestClip(const std::vector<Clip>& clips) {
    std::optional<Clip> longest;
    for (const Clip& c : clips)
        if (!longest || c.duration > longest->duration) longest = c;
    return longest;
}

// A beat at file second 12, in a clip placed at 5 with sourceStart 2 and speed 2, lands at 10 / 2
// + 5 = 10. Beats outside the clip's own span are not filtered out.
double LocalImprover::beatOnTimeline(double beat, const Clip& music) {
    return (beat - music.sourceStart) / std::max(music.speed, 0.01) + music.start;
}

std::vector<double> LocalImprover::beatsAfter(const std::vector<double>& beats, double t) {
    std::vector<double> after;
    for (double b : beats)
        if (b > t + 0.2) after.push_back(b);
    return after;
}

// The index paired with each beat counts in the list passed in. beatWalk passes a filtered list,
// so there it isn't an index into analysis.beats.
std::vector<LocalImprover::BeatEntry> LocalImprover::beatsInWindow(const std::vector<double>& beats,
                                                                   double position, double shortest,
                                                                   double longest) {
    std::vector<BeatEntry> inside;
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i] >= position + shortest - edgeSlack && beats[i] <= position + longest + edgeSlack)
            inside.emplace_back(i, beats[i]);
    return inside;
}

std::optional<LocalImprover::BeatEntry> LocalImprover::nearestBeat(const std::vector<BeatEntry>& entries,
                                                                   double target) {
    std::optional<BeatEntry> nearest;
    for (const BeatEntry& e : entries)
        if (!nearest || std::abs(e.second - target) < std::abs(nearest->second - target)) nearest = e;
    return nearest;
}

// Finds the analysed beat nearest in time and leaves the entry's index aside. Bars have four
// beats: with barPhase 2, beats 2, 6 and 10 are downbeats.
bool LocalImprover::isDownbeat(const BeatEntry& entry, const Clip& music, const MusicAnalysis& analysis) {
    if (analysis.beats.empty()) return false;
    const double x = music.sourceTime(entry.second);
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < analysis.beats.size(); ++i)
        if (std::abs(analysis.beats[i] - x) < std::abs(analysis.beats[nearest] - x)) nearest = i;
    const long long offset = static_cast<long long>(nearest) - analysis.barPhase;
    return offset % 4 == 0;
}

}  // namespace lumivane

namespace lumivane {

std::optional<Uuid> LocalImprover::firstFreeAudioTrack(const SharedList<Track>& tracks, const Project& project,
                                                       double spanEnd, double spanStart) {
    for (const Track& track : tracks) {
        if (isTrackLocked(project, track.id)) continue;
        const bool taken = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
            return c.trackID == track.id && spanEnd > c.start && spanStart < c.end();
        });
        if (!taken) return track.id;
    }
    return std::nullopt;
}

Clip LocalImprover::songClip(const MediaAsset& song, const MusicAnalysis& analysis, double start, const Uuid& id) {
    Clip clip;
    clip.id = id;
    clip.kind = ClipKind::audio;
    clip.assetID = song.id;
    clip.start = start;
    // The song starts on its first downbeat: with barPhase 2 and beats at 0.5, 1.0, 1.5 and 2.0
    // the clip starts at 1.5. Any four beats in a row include one downbeat; with fewer and no
    // match, sourceStart keeps its default.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, analysis.beats.size()); ++i)
        if ((static_cast<long long>(i) - analysis.barPhase) % 4 == 0) {
            clip.sourceStart = analysis.beats[i];
            break;
        }
    clip.duration = std::max(1.0, song.endSecond - clip.sourceStart);
    return clip;
}

// Replaces both output lists: one length per shot, and one position more than there are shots, the
// last being the row's end. Shots are laid end to end from firstStart.
void LocalImprover::beatWalk(const Project& project, const std::vector<Clip>& row, const Lengths& planned,
                             const LocalRecipe& recipe, bool narrow, bool lengthening, const Clip& music,
                             const MusicAnalysis& analysis, double firstStart, std::vector<double>& lengths,
                             std::vector<double>& positions) {
    const double fps = usableFps(project.fps);
    std::vector<double> onTimeline;
    for (double beat : analysis.beats) onTimeline.push_back(beatOnTimeline(beat, music));
    const std::vector<double> beats = beatsAfter(onTimeline, firstStart);
    // Two beats, but at least 0.8 seconds: 1 second at 120 bpm, and 0.8 at 200, where two beats
    // last 0.6.
    const double shortest = std::max(0.8, 2 * 60 / analysis.bpm);
    positions = {firstStart};
    lengths.clear();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Clip& shot = row[i];
        const bool last = i + 1 == row.size();
        const double pos = positions.back();
        const double wanted = plannedLength(shot, planned, recipe, narrow);
        // Unless lengthening is on, a shot in the middle can't reach for a beat beyond its present
        // length; the last one has no shot after it in row and may run to the end of its media.
        double longest = shot.duration;
        if (lengthening) {
            longest = longestLength(shot, project);
        } else if (last) {
            if (shot.kind == ClipKind::image) longest = 3600;
            else if (auto media = sourceBounds(project, shot))
                longest = std::max((media->end - shot.sourceStart) / std::max(shot.speed, 0.01), shot.duration);
        }
        const double target = pos + wanted;
        const std::vector<BeatEntry> window = beatsInWindow(beats, pos, shortest, longest);
        std::optional<BeatEntry> chosen;
        // A downbeat is preferred for the end of the row even when a plain beat lies closer to the
        // target.
        if (last) {
            std::vector<BeatEntry> downbeats;
            for (const BeatEntry& e : window)
                if (isDownbeat(e, music, analysis)) downbeats.push_back(e);
            chosen = nearestBeat(downbeats, target);
            if (!chosen) chosen = nearestBeat(window, target);
        } else {
            chosen = nearestBeat(window, target);
        }
        double end = chosen ? chosen->second : pos + (last ? std::min(wanted, longest) : wanted);
        // The next shot starts from the frame-aligned length and not from the beat itself, so
        // lengths and positions agree and rounding doesn't build up against the beats.
        const double length = frameAligned(end - pos, fps);
        lengths.push_back(length);
        positions.push_back(pos + length);
    }
}

}  // namespace lumivane
