#pragma once

#include <QRectF>

#include <vector>

#include "model/Clip.h"
#include "model/SourceBounds.h"

namespace lumivane {

// Where a video clip's filmstrip frames go and which source time each shows. Frames keep the media's
// aspect (at least 24 points wide) and sit on a grid of source times: multiples of a step q that starts at
// 1/16 s and doubles while frames would be closer than one tile on screen (at most 16384 s), so the same
// times recur across zoom levels and scrolling. Only frames that meet the visible part are listed, at most
// 240.
struct FilmstripPlan {
    static constexpr int maximumTiles = 240;
    static constexpr double minimumTileWidth = 24;

    struct Tile {
        QRectF rect;
        double sourceTime = 0;  // on the grid; for a ramped clip the time at the tile's centre, off the grid
        friend bool operator==(const Tile&, const Tile&) = default;
    };

    double tileWidth = minimumTileWidth;
    double step = 1.0 / 16;  // q
    bool ramped = false;     // tiles from the clip's left edge, each showing rampThumbnail's picture
    std::vector<Tile> tiles;

    // The plan for a clip of media `mediaWidth` × `mediaHeight` whose content lies in the file's seconds
    // `content` (sourceBounds of its asset going forward); empty when nothing is visible or the media has
    // no height.
    static FilmstripPlan make(const Clip& clip, double mediaWidth, double mediaHeight, const SourceBounds& content,
                              const QRectF& body, const QRectF& visible, double pps);

    // The step for tiles `tileWidth` wide at average speed `speed`.
    static double stepFor(double tileWidth, double speed, double pps);

    // A grid time as the file's second shown: counted from the content's end for a reversed clip, kept
    // inside the content (SourceBounds::keep).
    static double frameTime(double s, bool reversed, const SourceBounds& content);
};

}  // namespace lumivane
