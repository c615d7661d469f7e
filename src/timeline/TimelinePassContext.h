#pragma once

#include <QSizeF>

#include <array>
#include <unordered_map>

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
