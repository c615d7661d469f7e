// Project copies, edits and the project file at a realistic size.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "model/Project.h"
#include "model/SavedDocument.h"

namespace {

// Counts the bytes allocated while a benchmark runs, to report what a project copy adds.
std::atomic<std::size_t> allocatedBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumivane {
namespace {

// A project of n clips over 200 assets on two video and two audio tracks, half of them linked
// pairs, some graded, transformed or titled, as an edited film would have.
Project sampleProject(int n) {
    Project p;
    for (int i = 0; i < 200; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.path = "/home/editor/Footage/Day " + std::to_string(i / 20) + "/clip_" + std::to_string(i) + ".mov";
        a.relativePath = "Footage/Day " + std::to_string(i / 20) + "/clip_" + std::to_string(i) + ".mov";
        a.name = "clip_" + std::to_string(i);
        a.duration = 30 + i;
        a.width = 1920;
        a.height = 1080;
        a.fps = 25;
        a.hasAudio = true;
        p.assets.push_back(std::move(a));
    }
    std::vector<Clip> clips;
    for (int i = 0; i < n; ++i) {
        Clip c;
        c.id = Uuid::random();
        bool video = i % 2 == 0;
        c.trackID = video ? p.videoTracks[i % 4 / 2].id : p.audioTracks[i % 4 / 2].id;
        c.kind = video ? ClipKind::video : ClipKind::audio;
        c.assetID = p.assets[static_cast<std::size_t>(i % 200)].id;
        c.start = (i / 2) * 2.5;
        c.duration = 2.5;
        c.sourceStart = 1.25 + i % 7;
        c.fadeIn = i % 5 == 0 ? 0.5 : 0;
        c.gainDB = -(i % 12);
        if (i % 2 == 1) c.linkID = clips.back().linkID = Uuid::random();
        if (i % 10 == 0) c.grade = ColorGrade{"Warm", 0.8, 0.2, 5, 10, 0, 0, {}, {0.1, 0.1}, {}};
        if (i % 15 == 0) c.transform = ClipTransform{1.5, 0.1, 0, ZoomMove{ZoomMove::Mode::inOut, 0, 1, 1.5, 2.5, true}};
        if (i % 50 == 0) c.text.string = "Chapter " + std::to_string(i / 50);
        clips.push_back(std::move(c));
    }
    p.clips.assign(std::move(clips));
    return p;
}

void BM_ProjectEditOneClip(benchmark::State& state) {
    const Project original = sampleProject(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::size_t before = allocatedBytes.load(std::memory_order_relaxed);
        Project copy = original;
        copy.clips.edit(copy.clips.size() / 2).start += 0.5;
        bool same = copy == original;
        bytes = allocatedBytes.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(same);
    }
    state.counters["copyBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectEditOneClip)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ProjectWrite(benchmark::State& state) {
    const Project project = sampleProject(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = SavedDocument::write(project, SavedDocument::Style::document);
        if (!bytes.ok()) state.SkipWithError(bytes.error().message.c_str());
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["fileBytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ProjectWrite)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ProjectRead(benchmark::State& state) {
    const std::string bytes = *SavedDocument::write(sampleProject(static_cast<int>(state.range(0))),
                                                    SavedDocument::Style::document);
    for (auto _ : state) {
        auto project = SavedDocument::read(bytes);
        if (!project.ok()) state.SkipWithError(project.error().message.c_str());
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_ProjectRead)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane


