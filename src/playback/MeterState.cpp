/*
 * Works out the level meters from stored waveforms instead of from the sound being played. Each
 * update() takes the loudest clip level per audio track, applies the gains, adds the tracks'
 * powers for the master meters and passes every value through move(), which makes readings rise at
 * once and fall gradually. The published readings are both what listeners see and what the next
 * fall starts from, so they are replaced only after all the new ones are computed.
 */
#include "playback/MeterState.h"

#include <algorithm>
#include <cmath>

#include "media/MediaStore.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "render/TimelineAudio.h"

namespace lumivane {

namespace {

// A change of the clipped flag counts even when the levels barely move.
bool noticeablyDifferent(const MeterReading& a, const MeterReading& b) {
    return std::abs(a.level - b.level) > MeterState::noticeableDB || std::abs(a.peak - b.peak) > MeterState::noticeableDB ||
           a.clipped != b.clipped;
}

struct Levels {
    double peak = 0, left = 0, right = 0;
};

// The clip's levels over the last 30 ms before timeline second `time`, before any gain; none when its
// waveform has nothing there. The levels begin at the clip's source second levelsStart
// (MediaStore::clipWaveformStart).
std::optional<Levels> clipLevels(const Clip& clip, const Waveform& wave, double levelsStart, double time) {
    if (wave.peaks.empty()) return std::nullopt;
    const double at = clip.sourceTime(time);
    // The window is a stretch of timeline, so it covers more of the source in a faster clip. At
    // speed 2, 30 ms span 60 ms of source: with 100 peaks per second and s = 1.005, k is 94 and m
    // is 100.
    const double w = clip.speedAt(at);
    const double s = at - levelsStart;  // seconds of the levels
    const double pps = wave.peaksPerSecond;
    long k = static_cast<long>(pps * (s - MeterState::windowSeconds * w));
    const long m = std::min(static_cast<long>(wave.count()) - 1, static_cast<long>(pps * s));
    // The window may begin before the first peak, in which case only its later part is used.
    // Without any overlap, before the peaks or after them, there is no level.
    if (k < 0) {
        if (m < 0) return std::nullopt;
        k = 0;
    } else if (m < k) {
        return std::nullopt;
    }
    Levels levels;
    for (long i = k; i <= m; ++i) {
        const auto n = static_cast<std::size_t>(i);
        levels.peak = std::max<double>(levels.peak, wave.peaks[n]);
        // The channel arrays may be shorter than peaks; a missing value leaves that channel at 0.
        if (n < wave.left.size()) levels.left = std::max<double>(levels.left, wave.left[n]);
        if (n < wave.right.size()) levels.right = std::max<double>(levels.right, wave.right[n]);
    }
    return levels;
}

double decibels(double linear) { return linear > 0 ? std::max(20 * std::log10(linear), MeterState::floorDB) : MeterState::floorDB; }
// Takes a sum of squares, hence 10 where decibels() has 20: 0.25 here and 0.5 there both give
// about -6 dB. Very small sums fall below the floor, which move() evens out for the level.
double powerDecibels(double sum) { return sum > 0 ? 10 * std::log10(sum) : MeterState::floorDB; }

}  // namespace

MeterState::MeterState(HostClock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {}

// The falls are fixed steps per call, so their speed depends on how often update() runs. The key
// gives each meter its own hold time.
MeterReading MeterState::move(double value, const MeterReading& old, const std::string& key, double now) {
    if (stopped_) return MeterReading::silent();
    MeterReading next;
    next.level = std::max(value, std::max(old.level - releasePerUpdate, floorDB));
    // An equal value counts too, so a steady sound keeps renewing the hold.
    if (value >= old.peak) {
        next.peak = value;
        holdUntil_[key] = now + peakHoldSeconds;
    } else {
        auto held = holdUntil_.find(key);
        const double until = held == holdUntil_.end() ? 0 : held->second;
        next.peak = now > until ? std::max(old.peak - peakFallPerUpdate, floorDB) : old.peak;
    }
    // Judged by the new value, not the falling level, so the flag clears as soon as the sound
    // drops.
    next.clipped = value >= clipDB;
    return next;
}

void MeterState::update(const Project& project, MediaStore& media, bool live, double time) {
    const double now = clock_.now();
    // Must be set before the calls to move(), which return silence at once when stopped.
    stopped_ = !live;

    std::map<Uuid, MeterReading> readings;
    double sumP = 0, sumL = 0, sumR = 0;
    for (const Track& track : project.audioTracks) {
        double P = 0, L = 0, R = 0;
        // A track that isn't audible still gets a reading from zero levels, so its meter falls
        // gradually while playback is live.
        if (live && isAudible(project, track)) {
            for (const Clip& clip : project.clips) {
                if (clip.trackID != track.id || clip.kind != ClipKind::audio || !clip.assetID) continue;
                // The end is excluded, so at a cut between two adjoining clips only the later one
                // counts.
                if (!(clip.start <= time && time < clip.start + clip.duration)) continue;
                const auto wave = media.clipWaveform(clip);
                if (!wave) continue;
                const auto levels = clipLevels(clip, *wave, media.clipWaveformStart(clip), time);
                if (!levels) continue;
                const double g = linearGain(clip.gainDB) * clip.fadeLevel(time);
                // Clips that overlap on a track aren't added up; the louder one sets the level.
                P = std::max(P, levels->peak * g);
                L = std::max(L, levels->left * g);
                R = std::max(R, levels->right * g);
            }
            const double trackGain = linearGain(track.gainDB);
            P *= trackGain;
            L *= trackGain;
            R *= trackGain;
        }
        auto old = tracks_.find(track.id);
        readings[track.id] = move(decibels(P), old == tracks_.end() ? MeterReading::silent() : old->second,
                                  track.id.string(), now);
        // Tracks add as powers: two at 0.5 sum to 0.5, about -3 dB, where each alone reads -6 dB.
        sumP += P * P;
        sumL += L * L;
        sumR += R * R;
    }
    const MeterReading master = move(powerDecibels(sumP), master_, "master", now);
    const MeterReading left = move(powerDecibels(sumL), masterLeft_, "L", now);
    const MeterReading right = move(powerDecibels(sumR), masterRight_, "R", now);

    if (noticeablyDifferent(left, masterLeft_)) {
        masterLeft_ = left;
        emit masterLeftChanged();
    }
    if (noticeablyDifferent(right, masterRight_)) {
        masterRight_ = right;
        emit masterRightChanged();
    }
    // A different number of tracks publishes at once; otherwise one noticeable change is enough,
    // and a track without a published reading is compared with silence. The whole map is then
    // replaced, which also drops tracks that are gone.
    bool tracksMoved = readings.size() != tracks_.size();
    for (auto it = readings.begin(); !tracksMoved && it != readings.end(); ++it) {
        auto published = tracks_.find(it->first);
        tracksMoved = noticeablyDifferent(it->second, published == tracks_.end() ? MeterReading::silent() : published->second);
    }
    if (tracksMoved) {
        tracks_ = std::move(readings);
        emit tracksChanged();
    }
    if (noticeablyDifferent(master, master_)) {
        master_ = master;
        emit masterChanged();
    }
}

}  // namespace lumivane
