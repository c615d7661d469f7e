// The edit operations on an edited film of 2,000 clips over four video and four audio tracks.
#include <benchmark/benchmark.h>

#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/Normalize.h"
#include "model/Retime.h"
#include "model/SourceClock.h"

namespace lumivane {
namespace {

constexpr int clipsPerTrack = 250;

// Four video tracks, each clip with its sound on the audio track below it; clips of 2 to 4 s with a
// half-second gap after every third one; fades, zoom moves and titles here and there; one clip in
// twenty ramped.
Project editProject() {
    Project p;
    p.videoTracks.push_back(Track::make(TrackKind::video));
    p.videoTracks.push_back(Track::make(TrackKind::video));
    p.audioTracks.push_back(Track::make(TrackKind::audio));
    p.audioTracks.push_back(Track::make(TrackKind::audio));
    std::vector<Clip> clips;
    UuidSet ramped;
    for (std::size_t track = 0; track < 4; ++track) {
        double t = 0.25 * static_cast<double>(track);
        for (int i = 0; i < clipsPerTrack; ++i) {
            Clip video;
            video.id = Uuid::random();
            video.trackID = p.videoTracks[track].id;
            video.assetID = Uuid::random();
            video.start = t;
            video.duration = 2 + (i % 5) * 0.5;
            video.sourceStart = 1 + i % 7;
            video.fadeIn = i % 4 == 0 ? 0.5 : 0;
            video.linkID = Uuid::random();
            if (i % 9 == 0) video.transform = ClipTransform{1.5, 0.1, 0, ZoomMove::make(ZoomMode::inOut, video.duration)};
            if (i % 31 == 0) video.text.string = "Part " + std::to_string(i);
            Clip sound = video;
            sound.id = Uuid::random();
            sound.trackID = p.audioTracks[track].id;
            sound.kind = ClipKind::audio;
            sound.transform.reset();
            if (i % 20 == 0) ramped.insert(video.id);
            clips.push_back(std::move(video));
            clips.push_back(std::move(sound));
            t += 2 + (i % 5) * 0.5 + (i % 3 == 2 ? 0.5 : 0);
        }
    }
    p.clips.assign(std::move(clips));
    setRamp(p, ramped, false, RampSetting{1.5, 0.1, 0.3, 0.7, 0.9, 0.5, 3});
    normalize(p);
    return p;
}

const Project& sample() {
    static const Project project = editProject();
    return project;
}

// A commit normalises a project in which one clip was just changed.
void BM_Normalize(benchmark::State& state) {
    Project base = sample();
    for (auto _ : state) {
        Project p = base;
        p.clips.edit(p.clips.size() / 2).fadeOut = 99;
        normalize(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Normalize)->Unit(benchmark::kMicrosecond);

// The blade through every track at one time.
void BM_SplitAll(benchmark::State& state) {
    const Project& base = sample();
    UuidSet all;
    for (const Clip& c : base.clips) all.insert(c.id);
    for (auto _ : state) {
        Project p = base;
        UuidSet made = split(p, all, 301.1);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_SplitAll)->Unit(benchmark::kMicrosecond);

// Closes every gap of V1, each clip taking its sound on A1 along.
void BM_CloseAllGaps(benchmark::State& state) {
    const Project& base = sample();
    for (auto _ : state) {
        Project p = base;
        closeAllGaps(p, p.videoTracks[0].id);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_CloseAllGaps)->Unit(benchmark::kMicrosecond);

// Ripple-deletes every tenth clip of every video track with its sound: 200 clips.
void BM_RippleDelete(benchmark::State& state) {
    const Project& base = sample();
    UuidSet chosen;
    for (std::size_t i = 0; i < base.clips.size(); i += 20) chosen.insert(base.clips[i].id);
    const UuidSet ids = withLinked(base, chosen);
    for (auto _ : state) {
        Project p = base;
        deleteClips(p, ids, true);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RippleDelete)->Unit(benchmark::kMicrosecond);

// One source-time lookup per frame of every ramped clip, as the compositor makes them.
void BM_SourceClock(benchmark::State& state) {
    const Project& base = sample();
    std::vector<SourceClock> clocks;
    std::vector<std::pair<double, double>> spans;
    for (const Clip& c : base.clips)
        if (c.hasRamp()) {
            clocks.emplace_back(c);
            spans.emplace_back(c.start, c.end());
        }
    const double frame = 1 / base.fps;
    std::int64_t lookups = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < clocks.size(); ++i)
            for (double t = spans[i].first; t < spans[i].second; t += frame) {
                benchmark::DoNotOptimize(clocks[i].sourceTime(t));
                ++lookups;
            }
    }
    state.SetItemsProcessed(lookups);
}
BENCHMARK(BM_SourceClock)->Unit(benchmark::kMillisecond);

// Single lookups of one ramped clip: in its constant middle stretch, and halfway through its ease-in.
void BM_SourceClockLookup(benchmark::State& state) {
    Clip c;
    c.start = 10;
    c.duration = 6;
    c.sourceStart = 2;
    c.speed = 1.5;
    c.ramp = SpeedRamp{3, 5, 9, 10, 0.5, 3};
    const SourceClock clock(c);
    const bool inEase = state.range(0) == 1;
    const double t = inEase ? 10 + c.timelineSpan(2, 4) : 10 + c.timelineSpan(2, 7);
    for (auto _ : state) benchmark::DoNotOptimize(clock.sourceTime(t));
    state.SetLabel(inEase ? "inside an ease" : "constant stretch");
}
BENCHMARK(BM_SourceClockLookup)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace lumivane
