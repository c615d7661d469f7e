/*
 * Places a project's audio clips on composition tracks and writes their levels, fades and ducking
 * as volume ramps. The build picks the tracks, gathers the clips and ducking spans of each, and
 * passes them on to be sorted by start and placed one by one. A composition track and its mix
 * input are made together, and a small progress value carries both from clip to clip, which also
 * lets placing resume partway. Signature contributions are sent out along the way, so the order of
 * the hash calls is part of the result.
 */
#include "render/TimelineAudio.h"

#include <algorithm>
#include <cmath>

#include "model/ProjectQueries.h"
#include "model/Transitions.h"

namespace lumivane {

namespace {

constexpr double slowest = 1.0 / 32;  // clips outside these speeds stay silent
constexpr double fastest = 32;
constexpr double duckStep = 0.05;     // seconds between ducking ramps
constexpr int shapedFadeRamps = 16;

av::MediaTime mediaTime(double seconds) { return av::MediaTime::fromSeconds(seconds); }

// Fades are computed in whole ticks of the composition timescale, so that neighbouring ramps meet
// exactly.
std::int64_t ticks(const av::MediaTime& t) { return t.valueIn(av::compositionTimescale); }

// The clip sounding from its reversed media: source start and ramp moved by how much longer the
// reversed file is than the asset.
Clip shiftedForReversedSound(const Clip& clip, double shift) {
    Clip shifted = clip;
    shifted.sourceStart += shift;
    // The four ramp values move by the same amount as the start, so their distances from it stay
    // the same.
    if (shifted.ramp) {
        shifted.ramp->inFrom += shift;
        shifted.ramp->inTo += shift;
        shifted.ramp->outFrom += shift;
        shifted.ramp->outTo += shift;
    }
    return shifted;
}

}  // namespace

std::optional<av::AudioMix> TimelineAudio::mix() const {
    if (inputs.empty()) return std::nullopt;
    return av::AudioMix{inputs};
}

void fadeRamp(av::AudioMixInputParameters& input, av::MediaTime start, av::MediaTime length, float volume,
              std::optional<FadeCurve> curve, bool fadeIn) {
    const int n = curve.value_or(FadeCurve::linear) == FadeCurve::linear ? 1 : shapedFadeRamps;
    const std::int64_t from = ticks(start);
    const std::int64_t span = ticks(length);
    std::int64_t c = from;
    for (int k = 0; k < n; ++k) {
        // Each end is measured from the start of the fade, so rounding doesn't add up, and the
        // last one lands exactly on the fade's end. With a span of 100 ticks and 16 ramps the ends
        // are 6, 13, 19 and so on up to 100.
        const std::int64_t end =
            k == n - 1 ? from + span : from + std::llround(double(span) * double(k + 1) / double(n));
        // In a fade of few ticks several pieces round to the same end. An empty piece is skipped
        // and c stays put, so the next ramp starts where the last one stopped; a length of zero
        // sets no ramp.
        if (end <= c) continue;
        double x0 = double(k) / n;
        double x1 = double(k + 1) / n;
        // A fade out reads the same curve backwards: its first of 16 ramps goes from the shape at
        // 1 to the shape at 15/16.
        if (!fadeIn) {
            x0 = 1 - x0;
            x1 = 1 - x1;
        }
        const float v0 = float(fadeShape(curve, std::clamp(x0, 0.0, 1.0))) * volume;
        const float v1 = float(fadeShape(curve, std::clamp(x1, 0.0, 1.0))) * volume;
        input.setVolumeRamp(v0, v1,
                            av::MediaTimeRange{av::MediaTime{c, av::compositionTimescale},
                                               av::MediaTime{end - c, av::compositionTimescale}});
        c = end;
    }
}

void clipVolumeAutomation(av::AudioMixInputParameters& input, const Clip& clip, float volume,
                          const std::vector<SoundSpan>& duckSpans, double duckLevel) {
    if (!duckSpans.empty()) {
        const double s = clip.start;
        const double e = clip.start + clip.duration;
        std::size_t first = 0;  // the duck spans still within reach
        // Called with times that never go back, as first is carried over from one call to the
        // next. The level already includes the clip's fades, which is why the ducked branch
        // returns before the fade ramps below.
        auto level = [&](double t) { return volume * float(duckGain(duckSpans, t, duckLevel, first) * clip.fadeLevel(t)); };
        float v0 = level(s);
        // The tolerance keeps rounding in the repeated additions from leaving a sliver of a ramp
        // at the end. A clip of 0.12 s gets ramps of 0.05, 0.05 and 0.02 s.
        for (double t = s; t < e - 1e-6;) {
            const double next = std::min(t + duckStep, e);
            const float v1 = level(next);
            const av::MediaTime a = mediaTime(t);
            // The length is the difference of two converted times, not a converted step, so each
            // ramp ends where the next begins.
            input.setVolumeRamp(v0, v1, av::MediaTimeRange{a, mediaTime(next) - a});
            t = next;
            v0 = v1;
        }
        return;
    }
    const std::int64_t s = ticks(mediaTime(clip.start));
    const std::int64_t e = ticks(mediaTime(clip.start + clip.duration));
    const std::int64_t d = e - s;
    // The fade in is served first and the fade out gets what is left, so the two never overlap: a
    // 2 s clip with a fade in of 1.5 s and a fade out of 1 s fades out over 0.5 s.
    const std::int64_t fadeIn = std::min(ticks(mediaTime(clip.fadeIn)), d);
    const std::int64_t fadeOut = std::min(ticks(mediaTime(clip.fadeOut)), d - fadeIn);
    const auto at = [](std::int64_t v) { return av::MediaTime{v, av::compositionTimescale}; };
    if (fadeIn > 0)
        fadeRamp(input, at(s), at(fadeIn), volume, clip.fadeInCurve, true);
    else
        input.setVolume(volume, at(s));
    if (fadeOut > 0) fadeRamp(input, at(e - fadeOut), at(fadeOut), volume, clip.fadeOutCurve, false);
}

bool TimelineAudio::placed(const Project& project, const Track& track, bool live) {
    if (live) return true;
    // Mute wins over solo on the same track, yet a muted track's solo still counts in the search
    // below and keeps unsoloed tracks out.
    if (track.muted) return false;
    if (track.solo) return true;
    return std::none_of(project.audioTracks.begin(), project.audioTracks.end(), [](const Track& t) { return t.solo; });
}

std::vector<SoundSpan> TimelineAudio::duckSpans(const Project& project, const Track& track,
                                                const ClipPeaksLookup& levels) {
    if (!track.duckUnder) return {};
    const Track* under = project.audioTracks.find([&](const Track& t) { return t.id == *track.duckUnder; });
    // Audibility is asked of the project whatever the kind of build, so an inaudible track ducks
    // nothing even in a live build, where its own sound is placed.
    if (!under || !isAudible(project, *under)) return {};
    return LoudnessMeter::soundSpans(under->id, project, levels);
}

TimelineAudio TimelineAudio::build(const Project& project, bool live, av::Composition& composition,
                                   const Hooks& hooks) {
    TimelineAudio result;
    for (const Track& track : project.audioTracks) {
        if (!placed(project, track, live)) continue;
        std::vector<const Clip*> clips;
        for (const Clip& clip : project.clips)
            if (clip.kind == ClipKind::audio && clip.trackID == track.id) clips.push_back(&clip);
        // A track without clips goes through here too: its id is hashed, but no composition track
        // is made for it.
        result.placeTrack(project, track, std::move(clips), duckSpans(project, track, hooks.levels), composition, hooks);
    }
    return result;
}

// Clips with equal starts keep their project order, so the same project gives the same placement
// and the same signature.
void TimelineAudio::sortByStart(std::vector<const Clip*>& clips) {
    std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
}

void TimelineAudio::placeTrack(const Project& project, const Track& track, std::vector<const Clip*> clips,
                               const std::vector<SoundSpan>& duckSpans, av::Composition& composition,
                               const Hooks& hooks) {
    sortByStart(clips);
    placeSorted(project, track, clips, duckSpans, composition, hooks, 0, {}, {});
}

void TimelineAudio::placeSorted(const Project& project, const Track& track, const std::vector<const Clip*>& clips,
                                const std::vector<SoundSpan>& duckSpans, av::Composition& composition,
                                const Hooks& hooks, std::size_t from, Progress state, const StepHook& step) {
    const double trackLevel = linearGain(track.gainDB);
    // When placing resumes at a later clip, these contributions already belong to the signature as
    // it stood there, so they must not be sent again.
    if (from == 0) {
        hooks.hashTrack(track.id);
        if (track.duckUnder) {
            // The spans come from waveforms that may arrive later: a build with other spans is other sound.
            hooks.hashInteger(static_cast<std::int64_t>(duckSpans.size()));
            for (const SoundSpan& span : duckSpans) {
                hooks.hashInteger(std::llround(span.start * 1e6));
                hooks.hashInteger(std::llround(span.end * 1e6));
            }
        }
    }
    const double duckLevel = linearGain(track.duckDB);

    for (std::size_t i = from; i < clips.size(); ++i) {
        // Comes before any test that skips the clip, so silent clips are reported as well and
        // placing can resume at any index.
        if (step) step(i, state);
        const Clip* original = clips[i];
        const auto [lowest, highest] = original->speedRange();
        if (highest > fastest || lowest < slowest) continue;
        if (!original->assetID) continue;
        const std::optional<SoundSource> forward = hooks.sound(*original->assetID);
        if (!forward) continue;

        Clip clip = *original;
        SoundSource source = *forward;
        if (original->reversed.value_or(false)) {
            const std::optional<SoundSource> reversed = hooks.reversedSound(*original->assetID);
            const MediaAsset* asset = lumivane::asset(project, original->assetID);
            if (!reversed || !asset) {
                // The marks −1 for reversed sound that isn't ready and −2 for sound in use make
                // the signature change once the sound arrives.
                hooks.hashInteger(-1);
                continue;
            }
            // The reversed file's second y is the file's second (sound start + its length − y), and the
            // picture shows (asset length − x) at source second x: the shift lines them up. Where the
            // sound ends before the pictures, the clip is silent until it begins.
            const double shift = reversed->range.duration - asset->endSecond + forward->range.start;
            // For example, a reversed sound of 9.5 s, a forward sound starting at 0.3 and an asset
            // ending at 10 give a shift of −0.2. Source second 1 then reads second 0.8 of the
            // reversed file, which is second 0.3 + 9.5 − 0.8 = 9 of the original, the one the
            // picture shows.
            clip = shiftedForReversedSound(*original, shift);
            hooks.hashInteger(-2);
            source = *reversed;
        }

        if (!state.track) {
            av::CompositionTrack* made = composition.addTrack(av::TrackType::audio);
            if (!made) continue;
            // The input is remembered by index because the vector may move its elements as it
            // grows. The index is taken before the input is appended, so it points at the new one.
            // If the insertion below is refused, the track and input stay for the next clip.
            state = Progress{made, inputs.size(), {0, av::compositionTimescale}};
            inputs.emplace_back(made->trackID());
            audioTracks[track.id] = made->trackID();
        }
        if (!hooks.insertClip(clip, source, *state.track, state.writePosition)) continue;
        // Only a clip that was really inserted is hashed, and in its shifted form when it sounds
        // reversed.
        hooks.hashClip(clip);

        const float volume = float(linearGain(clip.gainDB) * trackLevel);
        clipVolumeAutomation(inputs[state.input], clip, volume, duckSpans, duckLevel);
    }
    if (step) step(clips.size(), state);
}

}  // namespace lumivane
