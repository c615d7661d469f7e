/*
 * Chooses between two ways of previewing a frame: the engine draws a cached picture at once, or
 * the media store delivers a still later through a callback. Both end in setCurrent, which tells
 * the views. The fetching flag and the wanted time link show, fetchWanted and frameArrived into a
 * loop that runs until no time is waiting.
 */
#include "editor/SourcePreviewState.h"

#include <QPointer>

#include "media/MediaStore.h"
#include "playback/PlaybackEngine.h"

namespace lumivane {

void SourcePreviewState::setCurrent(std::optional<Current> current) {
    current_ = std::move(current);
    emit currentChanged();
}

void SourcePreviewState::show(const MediaAsset& asset, MediaStore& media, double time) {
    // A positive duration is what counts as a loaded timeline here; without one the cached picture
    // is not even looked up.
    if (engine && engine->duration() > 0) {
        auto runtime = media.runtimes.find(asset.id);
        std::optional<ScrubCache::Picture> cached = media.scrubCache->picture(asset.id, time);
        if (cached && runtime != media.runtimes.end()) {
            engine->showImage(std::move(*cached), runtime->second->orientation, time);
            drawing = true;
            // Drops an older waiting time, which would otherwise be fetched after this newer
            // frame.
            wanted.reset();
            setCurrent(Current{asset, time, std::nullopt, std::nullopt});
            return;
        }
    }
    if (current_ && current_->asset.id == asset.id) {
        // The previous still stays up until the new one arrives.
        Current same = *current_;
        same.time = time;
        setCurrent(std::move(same));
    } else {
        setCurrent(Current{asset, time, std::nullopt, std::nullopt});
    }
    wanted = time;
    fetchWanted(asset, media);
}

void SourcePreviewState::fetchWanted(const MediaAsset& asset, MediaStore& media) {
    // Skimming 1.0, 1.2, 1.4 while 1.0 is being fetched leaves only 1.4 in wanted; 1.2 is never
    // asked for.
    if (fetching || !wanted) return;
    const double time = *wanted;
    wanted.reset();
    fetching = true;
    // The answer may come after either object is destroyed; QPointer turns null then, where a raw
    // pointer would dangle.
    QPointer<SourcePreviewState> self(this);
    QPointer<MediaStore> store(&media);
    const bool asked = media.viewerFrameOrNone(asset.id, time, [self, store, asset](std::optional<QImage> image) {
        if (self && store) self->frameArrived(std::move(image), asset, *store);
        else if (self) self->fetching = false;
    });
    // A file that isn't open or has no picture is never asked; the next show may fetch at once.
    if (!asked) fetching = false;
}

void SourcePreviewState::frameArrived(std::optional<QImage> image, const MediaAsset& asset, MediaStore& media) {
    fetching = false;
    // A still for a file no longer previewed is dropped, so it can't appear under another asset.
    if (!current_ || current_->asset.id != asset.id) return;
    Current shown = *current_;
    shown.image = std::move(image);
    setCurrent(std::move(shown));
    fetchWanted(asset, media);
}

// A running request is not cancelled; if nothing is shown when it answers, frameArrived discards
// the still.
void SourcePreviewState::clear() {
    wanted.reset();
    if (drawing) {
        drawing = false;
        if (engine) engine->hideImage();
    }
    if (current_) setCurrent(std::nullopt);
}

}  // namespace lumivane
