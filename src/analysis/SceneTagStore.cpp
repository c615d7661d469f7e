#include "analysis/SceneTagStore.h"

#include <algorithm>

namespace lumivane {

SceneTagStore& SceneTagStore::shared() {
    static SceneTagStore store;
    return store;
}

std::optional<SceneTags> SceneTagStore::tags(const std::string& path) const {
    auto it = known_.find(path);
    if (it == known_.end()) return std::nullopt;
    return it->second;
}

void SceneTagStore::enqueue(const std::string& path, bool video, double duration) {
    if (known_.count(path)) return;
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Request& r) { return r.path == path; })) return;
    stale_.erase(path);
    queue_.push_back(Request{path, video, duration});
}

void SceneTagStore::forget(const std::string& path) {
    known_.erase(path);
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Request& r) { return r.path == path; }),
                 queue_.end());
    stale_.insert(path);
}

void SceneTagStore::store(const std::string& path, SceneTags tags) {
    if (stale_.count(path)) return;
    known_[path] = std::move(tags);
}

}  // namespace lumivane
