// MediaStore: the waveform job and the waveform of a clip.

#include "media/MediaStore.h"
#include "media/ReadingQueue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AppPaths.h"

namespace lumivane {

// An entry in waveformJobs marks a running job, so a second call for the same asset returns at
// once until applyWaveform erases it.
void MediaStore::startWaveformJob(const MediaAsset& asset, std::shared_ptr<MediaRuntime> runtime) {
    if (!runtime || !runtime->audioTrack || waveformJobs.count(asset.id)) return;
    waveformJobs.insert(asset.id);
    QPointer<MediaStore> self(this);
    // The job copies the path and track but holds the runtime weakly, so a long read doesn't keep
    // it alive; applyWaveform checks later whether it is still the one held.
    std::weak_ptr<MediaRuntime> started = runtime;
    const Uuid id = asset.id;
    const std::string path = runtime->path();
    const av::TrackInfo track = *runtime->audioTrack;
    workQueue().async([self, started, id, path, track] {
        const auto cache = AppPaths::applicationSupportSubfolder("Waveforms") / (cacheFileName(path) + ".wave");
        auto apply = [self, started, id](std::optional<Waveform> waveform) {
            std::shared_ptr<const Waveform> shared;
            // A null pointer stands for failure from here on; the shared const waveform lets the
            // closure and later readers use one object without copying it.
            if (waveform) shared = std::make_shared<const Waveform>(std::move(*waveform));
            runOnMain([self, started, id, shared] {
                if (self) self->applyWaveform(id, started, shared);
            });
        };
        if (auto cached = readWaveformFile(cache)) return apply(std::move(cached));
        // The sound is read on the reading queue, at most three files at once.
        ReadingQueue::run<std::optional<Waveform>>(
            [path, track] { return computeWaveform(path, track, Waveform::defaultPeaksPerSecond); },
            [cache, apply](std::optional<Waveform> made) {
                // Saved before apply, which moves the waveform out of `made`.
                if (made) writeWaveformFile(*made, cache);
                apply(std::move(made));
            });
    });
}

void MediaStore::applyWaveform(const Uuid& id, const std::weak_ptr<MediaRuntime>& runtime,
                               std::shared_ptr<const Waveform> waveform) {
    // A file opened again in the meantime has its own job.
    if (!holds(id, runtime.lock())) return;
    // Erased after a failure too, so a later startWaveformJob can try again.
    waveformJobs.erase(id);
    const bool stored = waveform != nullptr;
    if (stored) {
        waveforms[id] = std::move(waveform);
        // A reversed copy made from the earlier waveform no longer matches; clipWaveform makes a
        // new one when next asked.
        reversedWaveforms.erase(id);
    }
    scheduleVisualUpdate();
    if (stored) emit waveformReady(id);
}

std::shared_ptr<const Waveform> MediaStore::clipWaveform(const Clip& clip) {
    if (!clip.assetID) return nullptr;
    auto forward = waveforms.find(*clip.assetID);
    if (forward == waveforms.end()) return nullptr;
    if (!clip.reversed.value_or(false)) return forward->second;
    // Made on the first request, then shared by the asset's reversed clips; a new entry starts out
    // null and is filled on the next line.
    auto& reversed = reversedWaveforms[*clip.assetID];
    if (!reversed) reversed = std::make_shared<const Waveform>(forward->second->reversed());
    return reversed;
}

namespace {

const MediaRuntime* runtimeOf(const std::map<Uuid, std::shared_ptr<MediaRuntime>>& runtimes, const Clip& clip) {
    if (!clip.assetID) return nullptr;
    auto found = runtimes.find(*clip.assetID);
    // The pointer is borrowed: the map's shared_ptr owns the runtime.
    return found == runtimes.end() ? nullptr : found->second.get();
}

}  // namespace

double MediaStore::clipWaveformStart(const Clip& clip) const {
    const MediaRuntime* runtime = runtimeOf(runtimes, clip);
    return runtime ? runtime->soundLevelsStart(clip.reversed.value_or(false)) : 0;
}

}  // namespace lumivane
