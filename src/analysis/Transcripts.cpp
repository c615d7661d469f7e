#include "analysis/Transcripts.h"

#include <algorithm>

namespace lumivane {

Transcripts& Transcripts::shared() {
    static Transcripts store;
    return store;
}

std::optional<Transcript> Transcripts::transcript(const std::string& path) const {
    auto it = known_.find(path);
    if (it == known_.end()) return std::nullopt;
    return it->second;
}

void Transcripts::enqueue(const std::string& path, bool toFront) {
    if (known_.count(path)) return;
    auto queued = std::find(queue_.begin(), queue_.end(), path);
    if (queued != queue_.end()) {
        if (!toFront) return;
        queue_.erase(queued);
    }
    stale_.erase(path);
    if (toFront) queue_.push_front(path);
    else queue_.push_back(path);
}

void Transcripts::forget(const std::string& path) {
    known_.erase(path);
    queue_.erase(std::remove(queue_.begin(), queue_.end(), path), queue_.end());
    stale_.insert(path);
}

void Transcripts::store(const std::string& path, Transcript transcript) {
    if (stale_.count(path)) return;
    known_[path] = std::move(transcript);
}

}  // namespace lumivane
