#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include <QFont>
#include <QImage>

#include "media/MediaRuntime.h"
#include "model/Clip.h"
#include "model/GradeCube.h"
#include "model/SourceClock.h"
#include "model/Transitions.h"
#include "platform/color/SourceColor.h"

namespace lumivane {

class ReverseFrames;

// min(hi, max(lo, x)).
inline double clamped(double lo, double hi, double x) { return std::min(hi, std::max(lo, x)); }

// Progress through a transition edge at timeline second t, 0...1; a span shorter than 1e-6 s is a
// step at its start.
double edgeProgress(const TransitionEdge& edge, double t);

// Whether the source second shows a picture of a track whose pictures begin at pictureStart on its
// file's clock (MediaRuntime::pictureStart): going forward from that second on; played backwards, where
// each second shows the last picture before it, only after it.
inline bool showsPicture(double second, double pictureStart, bool backwards) {
    return backwards ? second > pictureStart + 1e-6 : second >= pictureStart - 1e-6;
}

// Where the scrub path finds a quick proxy picture for a layer: the asset's scrub frames at the source
// time its clock gives, taken from the end when the clip plays reversed.
struct ScrubSource {
    Uuid asset;
    SourceClock clock;
    std::optional<double> reversedLength;
    double pictureStart = -std::numeric_limits<double>::infinity();  // MediaRuntime::pictureStart

    // The source second of the proxy picture at timeline second t; none where the file has no picture
    // yet (its pictures start after its sound).
    std::optional<double> sourceTime(double t) const {
        double s = clock.sourceTime(t);
        if (reversedLength) s = *reversedLength - s;
        if (!showsPicture(s, pictureStart, reversedLength.has_value())) return std::nullopt;
        return s;
    }

    friend bool operator==(const ScrubSource&, const ScrubSource&) = default;
};

// Where a layer's picture comes from (RenderLayer::Source).
// The frame the composition delivers for a composition track.
struct LayerTrack {
    std::int32_t trackID = 0;
    ImageOrientation orientation = ImageOrientation::up;
};
// A ready picture placed on the canvas: drawn scale times its size with its top-left corner at
// (x, y) in canvas pixels, y from the top (stills, fitted and centred; titles at scale 1).
struct LayerImage {
    QImage image;  // Format_ARGB32_Premultiplied
    double x = 0;
    double y = 0;
    double scale = 1;
};
// A colour filling the whole canvas (solid clips).
struct LayerColor {
    RGBA color;
};
// A title, drawn only when a frame shows it (TextRenderer::render with `font`) and placed by its style on
// the canvas it was built for; `font` is the style's font at its size there, looked up on the main
// thread when the layer was made.
struct LayerTitle {
    TextStyle style;
    double canvasWidth = 0;
    double canvasHeight = 0;
    QFont font;
};
// The source played backwards: the picture at length − the clock's source time, from the asset's
// reversed frames, at most `limit` pixels wide or high; none at or before pictureStart (a file whose
// pictures start after its sound has none there).
struct LayerReversed {
    std::shared_ptr<ReverseFrames> frames;
    ImageOrientation orientation = ImageOrientation::up;
    std::int64_t limit = 0;
    SourceClock clock;
    double length = 0;
    double pictureStart = -std::numeric_limits<double>::infinity();
};

// Everything the compositor needs to draw one clip at any time. Made once per build, never changed;
// copies share the pictures and frame sources they hold. Any thread may read it.
struct RenderLayer {
    using Track = LayerTrack;
    using Image = LayerImage;
    using Color = LayerColor;
    using Reversed = LayerReversed;
    using Title = LayerTitle;
    using Source = std::variant<Track, Image, Color, Reversed, Title>;

    double start = 0;      // first timeline time drawn: the clip's start less its transition lead
    double end = 0;        // drawn while the time is below this: the clip's end plus its transition tail
    double fadeStart = 0;  // the clip's own start; fades and the transform's clock count from here
    double fadeEnd = 0;    // the clip's own end
    std::optional<TransitionEdge> reveal;
    std::optional<TransitionEdge> conceal;
    double fadeIn = 0;
    double fadeOut = 0;
    FadeCurve inCurve = FadeCurve::linear;
    FadeCurve outCurve = FadeCurve::linear;
    Source source;
    std::shared_ptr<const GradeCube> cube;  // the clip's grade; null when it changes nothing
    SourceColor color = SourceColor::standard;
    std::optional<ClipTransform> transform;  // null for the identity
    std::optional<ScrubSource> scrub;

    // The layer of one clip: drawn from start − lead to end + tail; a transform of scale 1 and no offset
    // without a zoom move is dropped. Any thread.
    static RenderLayer make(const Clip& clip, Source source, std::shared_ptr<const GradeCube> cube, SourceColor color,
                            const TransitionEdges& edges, std::optional<ScrubSource> scrub);

    // 0...1 at timeline second t: the fades (evaluated within the clip's own span) times the reveal of a
    // dissolve or dip to black and the conceal of any transition. A wipe reveal leaves it alone.
    double opacity(double t) const;

    bool isFrameSource() const { return std::holds_alternative<Track>(source) || std::holds_alternative<Reversed>(source); }
};

}  // namespace lumivane
