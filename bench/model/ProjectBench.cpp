// Project copies, edits and the project file at a realistic size.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "model/Project.h"
#include "model/SavedDocument.h"
#include "support/SampleProject.h"

namespace {

// Counts the bytes allocated while a benchmark runs, to report what a project copy adds.
std::atomic<std::size_t> allocatedBytes{0};

}  // namespace

// Stands in for the global allocator of the whole program, so memory taken inside libraries
// through plain new counts too. The total only grows: a reader takes the difference of two loads.
// Relaxed order is enough, as the counter guards no other data.
void* operator new(std::size_t size) {
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// This replaced allocator pairs its own new with free; the compiler cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The size is ignored because frees are never subtracted: the counter holds bytes requested, not
// bytes in use.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace lumivane {
namespace {


void BM_ProjectEditOneClip(benchmark::State& state) {
    const Project original = benchsupport::sampleProject(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Loaded afresh in each iteration, so the reported figure is that of the last iteration
        // alone, not a sum over the run.
        std::size_t before = allocatedBytes.load(std::memory_order_relaxed);
        Project copy = original;
        copy.clips.edit(copy.clips.size() / 2).start += 0.5;
        // Compared before the second load, so anything the comparison allocates is counted along
        // with the copy and the edit.
        bool same = copy == original;
        bytes = allocatedBytes.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(same);
    }
    state.counters["copyBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectEditOneClip)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ProjectWrite(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(static_cast<int>(state.range(0)));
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
    // Encoded once ahead of the loop, so the timing covers reading alone, and every iteration
    // parses the same bytes.
    const std::string bytes = *SavedDocument::write(benchsupport::sampleProject(static_cast<int>(state.range(0))),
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


