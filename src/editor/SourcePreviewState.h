#pragma once

#include <QImage>
#include <QObject>

#include <optional>
#include <string>

#include "model/MediaAsset.h"

namespace lumivane {

class MediaStore;
class PlaybackEngine;

// One frame of a media file shown in the viewer in place of the timeline: the frame under the pointer
// while a library tile is skimmed, or the frame at a trim point while a clip's edge is dragged.
//
// A frame the scrub cache already holds is handed to the playback engine while a timeline is loaded
// (no decoding). Otherwise a full-size still is asked of the media store, one request at a time: times
// wanted while a request runs only replace the one waiting, so when the answer comes only the newest
// time is fetched next. Main thread only.
class SourcePreviewState : public QObject {
    Q_OBJECT

public:
    struct Current {
        MediaAsset asset;
        double time = 0;              // seconds in the file
        std::optional<QImage> image;  // the fetched still; none until one arrives, and on the fast path
        std::optional<std::string> note;  // a short label drawn with the frame ("In", "Out")
    };

    using QObject::QObject;

    const std::optional<Current>& current() const { return current_; }
    // Publishes currentChanged.
    void setCurrent(std::optional<Current> current);

    // The engine that draws cached frames; set by the editor after making both. Not owned.
    PlaybackEngine* engine = nullptr;
    bool drawing = false;   // a frame given to the engine is on screen
    bool fetching = false;  // a still is being fetched
    std::optional<double> wanted;  // the time still to fetch

    void show(const MediaAsset& asset, MediaStore& media, double time);
    // Starts fetching `wanted` when no request runs.
    void fetchWanted(const MediaAsset& asset, MediaStore& media);
    // Back to the timeline's own frame.
    void clear();

signals:
    void currentChanged();

private:
    void frameArrived(std::optional<QImage> image, const MediaAsset& asset, MediaStore& media);

    std::optional<Current> current_;
};

}  // namespace lumivane
