#pragma once

#include <QPointF>

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/Clip.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The gesture in progress on the timeline canvas: set by a press, advanced by the drag steps, ended by the
// release, which puts it back to None. Points are canvas (view) coordinates unless said otherwise; content
// coordinates are view x + scrollX, view y + scrollY. Caption blocks are named by their keys.
//
//   PendingMove     press on a clip body; becomes Move once the pointer has moved more than 3 points
//   Move            a move under way: the grabbed clip, the press time, the moving clips as they were
//   Trim            an edge dragged: the grabbed clip, start edge or end edge, the press time, and every
//                   clip trimmed with it as it was at the press, in project order
//   Fade            a fade handle dragged
//   Gain            an audio clip's gain line dragged: press y, the gain position there (gainPosition),
//                   the clip rectangle's height
//   Marquee         a rubber band from empty space: origin in content coordinates, the clip and caption
//                   selections it adds to
//   CaptionMarquee  a rubber band in the caption lane
//   Marker          a marker flag pressed at view x startX; `moved` once it was dragged
//   RangeEdge       the in point (isIn) or out point dragged
//   None            at rest
//   Scrub           scrubbing the playhead in the ruler
class TimelineDrag {
public:
    struct PendingMove {
        Clip grabbed;
        QPointF point;
        double time = 0;
    };
    struct Move {
        Clip grabbed;
        double time = 0;
        std::vector<Clip> originals;
    };
    struct Trim {
        Clip grabbed;
        bool left = false;
        double time = 0;
        std::vector<Clip> originals;
    };
    struct Fade {
        Uuid id;
        bool fadeIn = true;
    };
    struct Gain {
        Uuid id;
        double startY = 0;
        double startNorm = 0;
        double height = 0;
    };
    struct Marquee {
        QPointF origin;
        UuidSet base;
        std::set<std::string> captionBase;
    };
    struct CaptionMarquee {
        QPointF origin;
        std::set<std::string> base;
    };
    struct Marker {
        Uuid id;
        double startX = 0;
        bool moved = false;
    };
    struct RangeEdge {
        bool isIn = true;
    };
    struct None {};
    struct Scrub {};

    using Value = std::variant<None, PendingMove, Move, Trim, Fade, Gain, Marquee, CaptionMarquee, Marker, RangeEdge,
                               Scrub>;

    TimelineDrag() = default;
    template <class Case, class = std::enable_if_t<std::is_constructible_v<Value, Case&&>>>
    TimelineDrag(Case&& gesture) : value(std::forward<Case>(gesture)) {}

    // The case's payload, or null when the drag is another case.
    template <class Case>
    Case* as() { return std::get_if<Case>(&value); }
    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    bool isNone() const { return is<None>(); }

    Value value;
};

}  // namespace lumivane
