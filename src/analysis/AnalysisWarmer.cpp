#include "analysis/AnalysisWarmer.h"

namespace lumivane {

AnalysisWarmer& AnalysisWarmer::shared() {
    static AnalysisWarmer warmer;
    return warmer;
}

void AnalysisWarmer::warm(const std::string& path, MediaKind kind, bool music) {
    if (!queued.insert(path).second) return;
    pending_.push_back(Request{path, kind, music});
}

}  // namespace lumivane
