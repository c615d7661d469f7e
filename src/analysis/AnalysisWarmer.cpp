#include "analysis/AnalysisWarmer.h"

#include <memory>

#include "analysis/ClipAnalysis.h"
#include "analysis/FrameSampling.h"
#include "analysis/MusicAnalysis.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {

namespace {

DispatchQueue& warmingQueue() {
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.warm");
    return *queue;
}

}  // namespace

AnalysisWarmer& AnalysisWarmer::shared() {
    static AnalysisWarmer warmer;
    stopBackgroundAnalysesAtQuit();
    return warmer;
}

AnalysisWarmer::AnalysisWarmer()
    : AnalysisWarmer([](const Request& request) {
          if (request.music) (void)MusicAnalysis::load(request.path);
          else (void)ClipAnalysis::load(request.path, request.kind);
      }) {}

AnalysisWarmer::AnalysisWarmer(Load load) : load_(std::move(load)), alive_(std::make_shared<bool>(true)) {
    warmingQueue();  // made first, so that it outlives the shared warmer at exit
}

AnalysisWarmer::~AnalysisWarmer() { *alive_ = false; }

void AnalysisWarmer::warm(const std::string& path, MediaKind kind, bool music) {
    if (!queued.insert(path).second) return;
    pending_.push_back(Request{path, kind, music});
    pump();
}

void AnalysisWarmer::pump() {
    if (working_ || pending_.empty()) return;
    const Request request = pending_.front();
    pending_.pop_front();
    working_ = true;
    warmingQueue().async([this, alive = alive_, request, load = load_] {
        lowerThreadPriority();
        load(request);
        runOnMain([this, alive] {
            if (!*alive) return;
            working_ = false;
            pump();
        });
    });
}

}  // namespace lumivane
