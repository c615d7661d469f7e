#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "model/Project.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "render/SoundSpans.h"

namespace lumivane {

// Where a clip's sound comes from: an audio track of an opened file and the range of media in it, in
// the file's own seconds.
struct SoundSource {
    av::CompositionSource media;
    av::TimeRange range;
};

// The sound side of a timeline build: every usable audio clip placed on one composition audio track
// per project audio track, and the mix that gives each such track its clip levels, fades and ducking
// as volume automation.
struct TimelineAudio {
    // What the build lends the sound side: the media store's answers, the clip insertion and the
    // signature. Every hook is called on the building thread, in the order the clips are processed.
    struct Hooks {
        // An asset's opened sound (its audio track within its audio range); none when the asset isn't
        // open or has no sound.
        std::function<std::optional<SoundSource>(const Uuid& asset)> sound;
        // An asset's reversed sound; none while it isn't ready (asking starts its preparation).
        std::function<std::optional<SoundSource>(const Uuid& asset)> reversedSound;
        // Waveform levels, for the spans that duck a track.
        ClipPeaksLookup levels;
        // Places a clip's media from the source on the composition track at or after the write
        // position and moves it on; false when the clip was refused.
        std::function<bool(const Clip&, const SoundSource&, av::CompositionTrack&, av::MediaTime& writePosition)>
            insertClip;
        // Signature contributions: a processed track, an integer, a placed clip.
        std::function<void(const Uuid&)> hashTrack;
        std::function<void(std::int64_t)> hashInteger;
        std::function<void(const Clip&)> hashClip;
    };

    // The mix inputs in the order their composition tracks were made.
    std::vector<av::AudioMixInputParameters> inputs;
    // The composition track made for each project audio track.
    std::map<Uuid, std::int32_t> audioTracks;

    bool hasAudio() const { return !inputs.empty(); }
    // The mix of those inputs; none without inputs.
    std::optional<av::AudioMix> mix() const;

    // Adds the sound of `project` to the composition: placeTrack for every placed track, in order.
    // Main thread (it asks the media store).
    static TimelineAudio build(const Project& project, bool live, av::Composition& composition, const Hooks& hooks);

    // Whether the track's sound is placed: with `live` every track is (the sound stream mutes and solos
    // later); without it muted tracks, and unsoloed ones while a track is solo, are left out.
    static bool placed(const Project& project, const Track& track, bool live);
    // The spans of sound the track ducks under: none when it ducks under no audible track.
    static std::vector<SoundSpan> duckSpans(const Project& project, const Track& track, const ClipPeaksLookup& levels);
    // Places one track's audio clips (given in project order) on a composition track of its own, made
    // at its first clip that sounds, with its mix input and entry. Clips that can't sound (speeds
    // outside 1/32...32, no opened sound, reversed sound not ready, no room on the track) stay silent.
    void placeTrack(const Project& project, const Track& track, std::vector<const Clip*> clips,
                    const std::vector<SoundSpan>& duckSpans, av::Composition& composition, const Hooks& hooks);

    // Where placing a track stands before one of its clips: its composition track (null until its first
    // clip that sounds), the index of its mix input in `inputs` and its write position.
    struct Progress {
        av::CompositionTrack* track = nullptr;
        std::size_t input = 0;
        av::MediaTime writePosition{0, av::compositionTimescale};
    };
    // Told where placing stands before clip i of the sorted clips, and after the last (i = their count).
    using StepHook = std::function<void(std::size_t i, const Progress&)>;
    // placeTrack for clips already in start order (a stable sort of the project order), carrying on from
    // clip `from` with the placement as it stood there (a track and mix input this result already holds;
    // from 0: nothing placed yet, and the track is hashed first).
    void placeSorted(const Project& project, const Track& track, const std::vector<const Clip*>& sorted,
                     const std::vector<SoundSpan>& duckSpans, av::Composition& composition, const Hooks& hooks,
                     std::size_t from, Progress progress, const StepHook& step);
    // The clips in the order placeTrack places them.
    static void sortByStart(std::vector<const Clip*>& clips);
};

// The volume ramps of one fade of a clip whose volume is v: one ramp for a linear fade, 16 for the
// shaped curves, rising for a fade in and falling for a fade out. Any thread.
void fadeRamp(av::AudioMixInputParameters& input, av::MediaTime start, av::MediaTime length, float volume,
              std::optional<FadeCurve> curve, bool fadeIn);

// The volume automation of one clip at volume v: its fades, or with duck spans a ramp every 0.05 s
// following the fades and the ducking toward `duckLevel` (duck spans as LoudnessMeter::soundSpans
// gives them: sorted by start, apart from each other). Any thread.
void clipVolumeAutomation(av::AudioMixInputParameters& input, const Clip& clip, float volume,
                          const std::vector<SoundSpan>& duckSpans, double duckLevel);

}  // namespace lumivane
