// The walk of a followed folder: 10,000 entries in 100 folders, read from a warm cache.
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "media/FolderScan.h"
#include "support/BenchFolder.h"
#include "support/FollowedFolder.h"

namespace lumivane {
namespace {

const std::filesystem::path& followedFolder() {
    static const benchsupport::BenchFolder folder("lumivane-scan-bench");
    static const std::filesystem::path root = [] {
        const std::filesystem::path made = folder.path() / "Shoot";
        if (folder.made()) benchsupport::makeFollowedFolder(made, 100, 100);
        return made;
    }();
    return root;
}

// Target: at most 250 ms per walk.
void BM_ScanFollowedFolder10k(benchmark::State& state) {
    const std::string root = followedFolder().string();
    std::size_t found = mediaFilesInFolder(root).size();  // warms the cache
    for (auto _ : state) {
        std::vector<std::string> files = mediaFilesInFolder(root);
        found = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["media"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanFollowedFolder10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
