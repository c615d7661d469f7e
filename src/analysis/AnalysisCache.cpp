#include "analysis/AnalysisCache.h"

#include "media/FileStamp.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"

namespace lumivane {

namespace {

// Far beyond any analysis: a clip's has at most about 60 samples, a song's a few thousand beats.
constexpr std::size_t largestFile = 16u << 20;

// The version of a kind's cache files: a kind whose analysis is computed another way gets a new one, so
// that what the earlier way cached is made again. Music analyses read before their tempo was searched
// over several beats are "v2", as clip analyses still are; those read before beats held to where the
// music sounds, and swung and triplet eighths counted, "v3".
std::string cacheVersion(const std::string& kind) { return kind == "beat" ? "v4" : "v2"; }

}  // namespace

std::filesystem::path analysisFolder() { return AppPaths::applicationSupportSubfolder("Analysis"); }

std::filesystem::path analysisCacheURL(const std::string& path, const std::string& kind) {
    return analysisFolder() / (cacheStem(path) + "-" + base36(fnv1a64(analysisKeyText(path))) + "-" + kind + "-" + cacheVersion(kind) + ".json");
}

std::optional<std::string> readAnalysisFile(const std::filesystem::path& file) {
    auto bytes = readWholeFile(file, largestFile);
    if (!bytes) return std::nullopt;
    return std::move(bytes.value());
}

void writeAnalysisFile(const std::filesystem::path& file, const std::string& bytes) {
    (void)writeFileAtomically(file, bytes);
}

}  // namespace lumivane
