#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/Project.h"

namespace lumivane {

// The vertical geometry of the timeline's track area for a project and a row height: where the caption
// lane, the two bands that stand for a track yet to be made, every track row and the divider between
// video and audio lie. Heights are points measured down from the top of the track area (under the 26-point
// ruler); the layout knows nothing of scrolling or of time. The canvas, the track headers and the editor's
// view limits all take their row positions from it, so they line up.
//
//     captionY      0      caption lane (31, only with a caption track; its last point is a gap)
//     videoZoneY           new-video band (26)
//                          video rows, the last video track on top, each rowHeight + 1 apart
//     dividerY             divider (9)
//                          audio rows, A1 first, each rowHeight + 1 apart
//     audioZoneY           new-audio band (26)
//     contentHeight        = audioZoneY + 26
//
// Example, row height 62, V1, V2 and A1 without captions: V2 at 26, V1 at 89, divider 152, A1 at 161,
// new-audio band 224, content height 250.
//
// A plain value, rebuilt whenever it is needed (one pass over the tracks); any thread.
struct TimelineLayout {
    static constexpr double captionLaneSpace = 31;  // the lane is drawn 30 high
    static constexpr double captionLaneDrawn = 30;
    static constexpr double bandHeight = 26;
    static constexpr double dividerHeight = 9;
    static constexpr double placeholderInset = 2;   // a new-track lane lies this far under its band's top
    static constexpr double placeholderHeight = 22;

    struct Row {
        Track track;          // a copy of the track shown
        std::size_t index = 0;  // position in videoTracks or audioTracks
        double y = 0;
        double height = 0;
    };

    // The vertical span of a lane.
    struct Span {
        double y = 0;
        double height = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    std::vector<Row> rows;  // video rows top to bottom, then audio rows
    std::optional<double> captionY;
    double videoZoneY = 0;
    double dividerY = bandHeight;
    double audioZoneY = bandHeight + dividerHeight;
    double contentHeight = 2 * bandHeight + dividerHeight;

    // The layout of a project without tracks or captions.
    TimelineLayout() = default;
    // Rows of exactly rowHeight (not limited here).
    TimelineLayout(const Project& project, double rowHeight);

    // 31 with a caption track (whatever it holds), else 0.
    static double captionLaneHeight(const Project& project);

    // The lane of a track id: the band's top + 2 and height 22 for newVideoTrackID and newAudioTrackID,
    // else the first row (in `rows` order) of a track with that id; none otherwise. A scan of the rows.
    std::optional<Span> row(const Uuid& trackID) const;
};

}  // namespace lumivane
