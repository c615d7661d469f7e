#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "model/Enums.h"

namespace lumivane {

// Computes analyses ahead of need, one file at a time on the low-priority queue "lumivane.warm": the clip
// analysis of every picture and video the media store opens, and the music analysis of sound-only files
// of 8 seconds or more. Its only lasting effect is the cache file (ClipAnalysis::load, MusicAnalysis::load).
// A path is warmed once per run of the program unless Reload from Disk takes it out of `queued`.
//
// Thread contract: main thread only; loads run on the queue and report back through the main loop.
class AnalysisWarmer {
public:
    struct Request {
        std::string path;
        MediaKind kind = MediaKind::video;
        bool music = false;
    };
    // Runs one load (blocking, on the warming queue); tests hand in their own.
    using Load = std::function<void(const Request&)>;

    static AnalysisWarmer& shared();

    AnalysisWarmer();
    explicit AnalysisWarmer(Load load);
    ~AnalysisWarmer();
    AnalysisWarmer(const AnalysisWarmer&) = delete;
    AnalysisWarmer& operator=(const AnalysisWarmer&) = delete;

    // Queues the file once: nothing when its path is already in `queued`; then the pump runs.
    void warm(const std::string& path, MediaKind kind, bool music);
    // Starts the first queued item unless one is running.
    void pump();

    std::set<std::string> queued;  // paths ever queued; removing one lets the file be analysed again
    bool working() const { return working_; }
    const std::deque<Request>& pending() const { return pending_; }

private:
    Load load_;
    std::deque<Request> pending_;
    bool working_ = false;
    std::shared_ptr<bool> alive_;  // lets a load that ends after the warmer is gone drop its report
};

}  // namespace lumivane
