// The timeline's sound: mixing it and measuring its loudness.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/ProjectQueries.h"
#include "platform/av/MediaFile.h"
#include "playback/CompositionAudioReader.h"
#include "playback/LoudnessMeter.h"
#include "render/ClipInsertion.h"
#include "render/TimelineAudio.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

using benchsupport::benchMedia;

// Takes the first audio track the probe lists, with that track's whole range; a file that can't be
// probed or has no audio track gives nullopt, which the callers turn into a skipped benchmark.
std::optional<SoundSource> openSound(const std::string& path) {
    auto info = av::probeMediaFile(path);
    if (!info.ok()) return std::nullopt;
    // Shared, because the source returned below is built on this pointer and outlives the
    // function.
    auto file = std::make_shared<av::MediaFileInfo>(std::move(info).value());
    for (const av::TrackInfo& track : file->tracks)
        if (track.type == av::TrackType::audio) return SoundSource{{file, track}, track.range};
    return std::nullopt;
}

// A stereo AAC file of `seconds` with a chord and some noise, like music under a voice.
std::optional<SoundSource> music(const std::string& name, double seconds) {
    // One length for both inputs, so the noise lasts as long as the chord. The bar in the
    // expression separates the channels: 220 and 277 Hz left, 330 and 440 Hz right. With
    // normalize=0 the levels simply add up, to at most about 0.2 + 0.1 + 0.05 = 0.35, so nothing
    // clips.
    const std::string d = std::to_string(seconds);
    return openSound(benchMedia(name, {"-f", "lavfi", "-i",
                                       "aevalsrc=0.2*sin(2*PI*220*t)+0.1*sin(2*PI*277*t)|0.2*sin(2*PI*330*t)+"
                                       "0.1*sin(2*PI*440*t):s=48000:d=" + d,
                                       "-f", "lavfi", "-i", "anoisesrc=a=0.05:r=48000:d=" + d, "-filter_complex",
                                       "[0][1]amix=inputs=2:normalize=0", "-ac", "2", "-c:a", "aac", "-b:a", "160k"}));
}

// What one mixing run needs, built once before the timing starts. Without a mix the reader is
// given a null pointer.
struct Timeline {
    av::Composition composition;
    std::optional<av::AudioMix> mix;
    double seconds = 0;
};

// 60 s on 8 audio tracks: 10-second clips with fades of every curve, track 2 ducking under a voice on
// track 1, and one clip at 1.5× speed (pitch kept).
std::unique_ptr<Timeline> eightTracks() {
    // 90 s is enough for every clip: the latest one starts at 7 * 7 + 5 = 54 s of the source and
    // ends at 64 s.
    const auto source = music("music-90s.m4a", 90);
    if (!source) return nullptr;
    Project project;
    while (project.audioTracks.size() < 8) addTrack(project, TrackKind::audio);
    // All 48 clips share this one asset, and the sound hook below returns the same source whatever
    // it is asked for.
    const Uuid asset = Uuid::random();
    const FadeCurve curves[] = {FadeCurve::linear, FadeCurve::easeIn, FadeCurve::easeOut, FadeCurve::smooth};
    for (std::size_t t = 0; t < 8; ++t) {
        for (int k = 0; k < 6; ++k) {
            Clip clip;
            clip.id = Uuid::random();
            clip.trackID = project.audioTracks[t].id;
            clip.kind = ClipKind::audio;
            clip.assetID = asset;
            // Clips lie end to end, from 0, 10, ... 50 s, so each track is filled up to 60 s.
            clip.start = 10.0 * k;
            clip.duration = 10;
            clip.sourceStart = double(t * 7 + std::size_t(k));
            clip.fadeIn = 0.5;
            clip.fadeOut = 1;
            // Shifting by track and clip spreads the curves: track index 1, clip 2 fades in with
            // curves[3] (smooth) and out with curves[0] (linear).
            clip.fadeInCurve = curves[(t + std::size_t(k)) % 4];
            clip.fadeOutCurve = curves[(t + std::size_t(k) + 1) % 4];
            clip.gainDB = -6 - double(t);
            if (t == 3 && k == 2) clip.speed = 1.5;  // plays 15 s of source in 10 s
            project.clips.push_back(clip);
        }
    }
    project.audioTracks.edit(1).duckUnder = project.audioTracks[0].id;
    project.audioTracks.edit(1).duckDB = -12;
    // The voice on track 1 talks in 3-second phrases with 1-second pauses.
    std::vector<float> voice(200 * 90, 0.0f);
    // At 200 values a second, i / 200 is the whole second: values 0 to 599 are speech, 600 to 799
    // (second 3) silence, and 800 starts the next phrase.
    for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = (i / 200) % 4 == 3 ? 0.0f : 0.4f;

    auto timeline = std::make_unique<Timeline>();
    TimelineAudio::Hooks hooks;
    // This hook and the levels hook capture locals by reference, so the hooks must not be called
    // after this function returns.
    hooks.sound = [&](const Uuid&) { return source; };
    hooks.reversedSound = [](const Uuid&) { return std::optional<SoundSource>(); };
    // Every clip gets the same made-up envelope, so the ducking follows the phrases above and not
    // the decoded music.
    hooks.levels = [&](const Clip&) { return std::optional<ClipPeaks>(ClipPeaks{200, voice}); };
    hooks.insertClip = [](const Clip& clip, const SoundSource& from, av::CompositionTrack& track, av::MediaTime& write) {
        return insertClip(clip, from.media, from.range, track, write);
    };
    hooks.hashTrack = [](const Uuid&) {};
    hooks.hashInteger = [](std::int64_t) {};
    hooks.hashClip = [](const Clip&) {};
    const TimelineAudio audio = TimelineAudio::build(project, false, timeline->composition, hooks);
    timeline->mix = audio.mix();
    // Read only after the build, which fills the composition.
    timeline->seconds = timeline->composition.duration().seconds();
    return timeline;
}

// Mixing 60 s of an 8-track timeline. Target: at least 100× real time.
void BM_MixTimelineAudio(benchmark::State& state) {
    const auto timeline = eightTracks();
    // Checked before timing, so that a timeline cut short can't pass for a fast mix; one second of
    // slack is allowed.
    if (!timeline || timeline->seconds < 59) {
        state.SkipWithError("no timeline");
        return;
    }
    std::vector<float> buffer(4096 * 2);
    for (auto _ : state) {
        // A new reader for each pass, since the last one has been read to its end; making it is
        // part of the measured time.
        CompositionAudioReader reader(timeline->composition, timeline->mix ? &*timeline->mix : nullptr);
        for (;;) {
            // The count is in frames, and the buffer holds two floats for each. An error ends the
            // benchmark, and zero frames means the end of the timeline.
            auto got = reader.read(buffer.data(), 4096);
            if (!got) {
                state.SkipWithError(got.error().message.c_str());
                return;
            }
            if (*got == 0) break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Seconds of sound mixed per second of wall time: five passes over 60 s in 2 s would give 150.
    state.counters["xRealTime"] =
        benchmark::Counter(timeline->seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixTimelineAudio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The integrated loudness of a 10-minute mix (two tracks, read and measured). Target: at least 200×
// real time.
void BM_Loudness(benchmark::State& state) {
    const auto source = music("music-600s.m4a", 600);
    if (!source) {
        state.SkipWithError("no fixture");
        return;
    }
    av::Composition composition;
    av::CompositionTrack& track = *composition.addTrack(av::TrackType::audio);
    if (!track.insertTimeRange({av::MediaTime::fromSeconds(0), av::MediaTime::fromSeconds(600)}, source->media,
                               av::MediaTime::fromSeconds(0))) {
        state.SkipWithError("no composition");
        return;
    }
    av::AudioMix mix;
    mix.inputParameters.emplace_back(track.trackID());
    // The volume rises from 0 to 0.8 over the first two seconds, so the reading goes through a mix
    // with a ramp and not just plain samples.
    mix.inputParameters.back().setVolumeRamp(0, 0.8f, {av::MediaTime::fromSeconds(0), av::MediaTime::fromSeconds(2)});
    for (auto _ : state) {
        const auto reading = LoudnessMeter::integratedLoudness(composition, &mix);
        if (!reading) state.SkipWithError("no reading");
        benchmark::DoNotOptimize(reading);
    }
    state.counters["xRealTime"] = benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Loudness)->Unit(benchmark::kMillisecond)->UseRealTime();

// The meter alone over 10 minutes of mixed samples already in memory.
void BM_LoudnessMeterOnly(benchmark::State& state) {
    // 57.6 million floats, about 230 MB, filled before the timing.
    std::vector<float> samples(std::size_t(48000) * 600 * 2);
    // Repeatable noise from -0.1 to just under 0.1: i = 1 gives 761 / 5000 - 0.1 = 0.0522.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float((i * 2654435761u) % 1000) / 5000.0f - 0.1f;
    for (auto _ : state) {
        // A new integrator for each pass, so no earlier pass counts towards the result.
        LoudnessMeter::Integrator integrator;
        // Blocks of 8192 floats are 4096 stereo frames, as in the mixing benchmark. The total
        // isn't a multiple of that: the last block has 2048 floats, and the min below keeps it
        // inside the vector.
        for (std::size_t at = 0; at < samples.size(); at += 8192)
            integrator.add(samples.data() + at, std::min<std::size_t>(8192, samples.size() - at));
        benchmark::DoNotOptimize(integrator.result());
    }
    state.counters["xRealTime"] = benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoudnessMeterOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane
