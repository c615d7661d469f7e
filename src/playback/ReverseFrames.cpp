/*
 * Keeps one process-wide list of the sources that were registered, for code that has to visit them
 * all. Construction alone doesn't list a source: registerSource needs the shared_ptr that owns it,
 * as the list holds weak references.
 */
#include "playback/ReverseFrames.h"

#include <algorithm>

namespace lumivane {

namespace {
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::weak_ptr<ReverseFrames>>& registry() {
    static std::vector<std::weak_ptr<ReverseFrames>> sources;
    return sources;
}
}  // namespace

ReverseFrames::ReverseFrames(std::shared_ptr<const av::MediaFileInfo> asset_, av::TrackInfo track_, double width,
                             double height, PixelFormat format, double fps_,
                             std::optional<av::VideoOutput> readSettings_)
    : asset(std::move(asset_)),
      track(std::move(track_)),
      naturalWidth(width),
      naturalHeight(height),
      pixelFormat(format),
      fps(fps_),
      readSettings(std::move(readSettings_)),
      decodeQueue(DispatchQueue::concurrent("lumivane.reverse", 2)) {}

void ReverseFrames::registerSource(const std::shared_ptr<ReverseFrames>& source) {
    std::lock_guard guard(registryLock());
    auto& sources = registry();
    // Entries of destroyed sources are swept out on each registration, so the list can't keep
    // growing as files come and go.
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const auto& w) { return w.expired(); }),
                  sources.end());
    sources.push_back(source);
}

std::vector<std::shared_ptr<ReverseFrames>> ReverseFrames::liveSources() {
    std::lock_guard guard(registryLock());
    std::vector<std::shared_ptr<ReverseFrames>> live;
    // Locking takes shared ownership, so each source returned stays alive while the caller holds
    // the vector, even if its owner lets go.
    for (const auto& weak : registry())
        if (auto s = weak.lock()) live.push_back(std::move(s));
    return live;
}

}  // namespace lumivane
