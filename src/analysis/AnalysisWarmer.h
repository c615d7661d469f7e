#pragma once

#include <deque>
#include <set>
#include <string>

#include "model/Enums.h"

namespace lumivane {

// The application-wide queue of background analyses (clip analysis, or tempo and beats with
// music). Main thread only. The analyses that work through it come with the media analysis work.
class AnalysisWarmer {
public:
    struct Request {
        std::string path;
        MediaKind kind = MediaKind::video;
        bool music = false;
    };

    static AnalysisWarmer& shared();

    // Queues the file once: nothing when its path is already in `queued`.
    void warm(const std::string& path, MediaKind kind, bool music);

    std::set<std::string> queued;  // paths ever queued; removing one lets the file be analysed again
    const std::deque<Request>& pending() const { return pending_; }

private:
    std::deque<Request> pending_;
};

}  // namespace lumivane
