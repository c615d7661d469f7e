#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/ProjectQueries.h"
#include "timeline/ClipRaster.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

// Internal to the canvas's painting.
//
// What one paint pass reads once and hands to every layer: the project copy, the zoom and scroll, the
// canvas size and look-ups that would otherwise be scans per clip.
struct TimelineCanvas::PassContext {
    ClipRaster& raster;
    Project project;
    TimelineCoordinates coordinates;
    QSizeF size;
    bool thumbnails = true;
    bool light = false;                                 // the theme draws light
    std::unordered_map<Uuid, const MediaAsset*> assets;  // the first asset of each id
    std::unordered_map<Uuid, const Track*> tracks;       // the first track of each id, video tracks first
    UuidSet movingClips;                                 // drawn at their dragged place only
    UuidSet ghostIDs;
    // Paints of the clip faces, by kind (ClipKind's order), made once per pass.
    std::array<ClipRaster::Paint, 5> kindPaints{};
    std::array<ClipRaster::Paint, 5> edgePaints{};  // the outline of a clip neither selected nor hovered
    ClipRaster::Paint offlinePaint;
    ClipRaster::Paint selectedPaint;
    ClipRaster::Paint waveformPaint;
    QColor accent;  // the theme's, read on the main thread
    mutable std::unordered_map<Uuid, bool> offline;     // by asset, asked once per pass

    // The fill of a clip of the kind: the theme's colours with filmstrips, fixed ones without.
    static QColor kindColour(ClipKind kind, bool thumbnails);

    PassContext(const TimelineCanvas& canvas, ClipRaster& raster, QSizeF size);

    const MediaAsset* asset(const std::optional<Uuid>& id) const;
    const Track* track(const Uuid& id) const;
    bool locked(const Uuid& trackID) const {
        const Track* t = track(trackID);
        return t && t->locked;
    }
};

// One clip's face as a pass paints it: where it lies, what decides its look, and what the media store and
// the caches gave for it, looked up on the main thread so that its pixels can be painted on any.
struct TimelineCanvas::ClipFace {
    const Clip* clip = nullptr;
    double opacity = 1;
    QRectF row;      // the clip's rectangle in its row
    QRectF body;     // the rounded body, inset in the row
    QRectF visible;  // the body within the canvas and a 2-point margin
    double radius = 0;
    bool selected = false;
    bool hovered = false;
    bool ghost = false;
    bool offline = false;
    std::optional<ClipZone> zone;
    // Where the hatched box of its incoming transition ends, when the box reaches over the clip's start:
    // its label starts beyond it.
    std::optional<double> transitionCoverEnd;
    // Its pictures (already graded) in the faces' `pictures`, [picturesBegin, picturesEnd), drawn at
    // pictureOpacity; the sound whose outline it shows.
    std::size_t picturesBegin = 0;
    std::size_t picturesEnd = 0;
    double pictureOpacity = 1;
    std::shared_ptr<const Waveform> waveform;
};

// The faces of a pass and the room they keep between passes.
struct TimelineCanvas::ClipFaces {
    struct Picture {
        QImage graded;
        QRectF tile;
    };
    std::vector<ClipFace> faces;
    std::vector<Picture> pictures;
    // The faces by group of rows that can be painted apart (indices into `faces`, in clip order).
    std::vector<std::vector<std::size_t>> groups;

    void clear() {
        faces.clear();
        pictures.clear();
        for (auto& group : groups) group.clear();
    }
};

// The caption blocks shown during a drag, and what they were made from.
struct TimelineCanvas::CaptionOverrideCache {
    ClipMap overrides;
    bool duplicating = false;
    SharedList<Clip> clips;
    std::optional<CaptionTrack> captions;
    int transcriptVersion = 0;
    std::vector<CaptionBlock> blocks;
};

}  // namespace lumivane
