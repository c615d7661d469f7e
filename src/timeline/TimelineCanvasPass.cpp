// TimelineCanvas: the paint pass, back to front: background, rows and the caption lane, the empty-timeline
// hint, drop washes, the clips in three passes, transition overlays, the lines and shading over the clips,
// the ruler, and the drag bubble and time label over the ruler.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <limits>
#include <unordered_set>

#include "model/Gaps.h"
#include "model/TimeText.h"
#include "model/Transitions.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/ClipRaster.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineGlyphs.h"
#include "timeline/TimelinePassContext.h"
#include "timeline/TimelineTextStyles.h"

namespace lumivane {

namespace styles = TimelineTextStyles;

namespace {

// Paints the timeline into a cached image and copies from it the areas that a paint event asks
// for. A request through setNeedsDisplay marks the image stale, the next paintEvent runs drawPass,
// and passInto paints the layers in order through one PassContext that holds the lookups and
// paints they share. passInto also rebuilds `layout`, which the other canvas code reads, so
// positions are as fresh as the last pass. Clips at rest may be painted by several threads, and
// the pass does not go on until they have finished. While clips are dragged, caption blocks come
// from a small cache of their own.
constexpr double ruler = TimelineCanvas::rulerHeight;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor white(double alpha = 1) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor black(double alpha = 1) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }

// Halves away from zero.
double rnd(double v) { return std::round(v); }

// A vertical line with a dot at each end: the snap line and the agent show's snap marks.
void drawSnapLine(QPainter& painter, double x, double top, double bottom) {
    const QColor colour = Palette::inkColor(0.9);
    painter.fillRect(QRectF(x - 0.5, top, 1, bottom - top), colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(x - 3, top - 3, 6, 6));
    painter.drawEllipse(QRectF(x - 3, bottom - 3, 6, 6));
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

// --- The pass's shared reads -------------------------------------------------------------------------------

TimelineCanvas::PassContext::PassContext(const TimelineCanvas& canvas, ClipRaster& raster, QSizeF size)
    : raster(raster), project(canvas.model().project()), coordinates(canvas.coordinates()), size(size),
      thumbnails(canvas.model().thumbnails()), light(isLight(activeTheme())) {
    // The maps hold pointers into the project, so a context is good only while the project stays
    // unchanged, which here means for one pass.
    assets.reserve(project.assets.size());
    for (const MediaAsset& a : project.assets) assets.try_emplace(a.id, &a);
    for (const Track& t : project.videoTracks) tracks.try_emplace(t.id, &t);
    for (const Track& t : project.audioTracks) tracks.try_emplace(t.id, &t);
    // Clips being moved are left out of the clips at rest, since they are drawn from `overrides`
    // instead. When duplicating, the originals stay where they are, so nothing is left out.
    if (!canvas.duplicating)
        for (const auto& entry : canvas.overrides) movingClips.insert(entry.first);
    for (const Clip& ghost : canvas.ghosts) ghostIDs.insert(ghost.id);
    for (const ClipKind kind : {ClipKind::video, ClipKind::audio, ClipKind::image, ClipKind::solid, ClipKind::text}) {
        const QColor colour = kindColour(kind, thumbnails);
        // The kind's numeric value is the index into both paint arrays, so a new ClipKind needs a
        // place in this loop and in the size of the arrays.
        const auto k = static_cast<std::size_t>(kind);
        kindPaints[k] = ClipRaster::paint(colour);
        edgePaints[k] = ClipRaster::paint(thumbnails ? Palette::clipStrokeColor() : mixColors(colour, Qt::white, 0.18));
    }
    offlinePaint = ClipRaster::paint(Palette::offlineColor());
    accent = Palette::accentColor();
    selectedPaint = ClipRaster::paint(light ? QColor(0x1C, 0x1C, 0x1B) : QColor(Qt::white));
    waveformPaint = ClipRaster::paint(thumbnails ? QColor::fromRgbF(0.8f, 0.8f, 0.78f, 0.7f)
                                                 : QColor::fromRgbF(0.88f, 0.97f, 0.9f, 0.55f));
}

QColor TimelineCanvas::PassContext::kindColour(ClipKind kind, bool thumbnails) {
    if (!thumbnails) return Palette::clipKindColor(kind);
    // With thumbnails on, kinds share colours: video and image use one, audio has its own, and
    // solid and text leave the switch for the text colour. There is no default case, so a compiler
    // can warn about a kind that is not handled.
    switch (kind) {
    case ClipKind::video:
    case ClipKind::image:
        return Palette::videoColor();
    case ClipKind::audio:
        return Palette::audioColor();
    case ClipKind::solid:
    case ClipKind::text:
        break;
    }
    return Palette::textClipColor();
}

// An absent id and an id without an asset both give null, so callers have one case to check.
const MediaAsset* TimelineCanvas::PassContext::asset(const std::optional<Uuid>& id) const {
    if (!id) return nullptr;
    const auto found = assets.find(*id);
    return found == assets.end() ? nullptr : found->second;
}

const Track* TimelineCanvas::PassContext::track(const Uuid& id) const {
    const auto found = tracks.find(id);
    return found == tracks.end() ? nullptr : found->second;
}

// --- Painting -------------------------------------------------------------------------------------------------

void TimelineCanvas::setNeedsDisplay() {
    // Marking the image stale is what makes the next paint event run the whole pass. A plain
    // update() would only copy the old image again.
    imageDirty_ = true;
    ++redrawRequests_;
    update();
}

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: a widget of 800 by 600 at a ratio of 1.5 needs an image of
    // 1200 by 900. A resize therefore repaints even when nobody marked the image stale.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (imageDirty_ || image_.size() != pixels) {
        if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        // This painter ends with the block, before the image is read below. The ratio set on the
        // image lets the pass draw in widget coordinates.
        QPainter painter(&image_);
        drawPass(painter);
        imageDirty_ = false;
    }
    // Only what the event asks for is copied: a moved playhead uncovers two narrow strips.
    QPainter painter(this);
    // The target is in widget points and the source in image pixels: at a ratio of 2, a strip at x
    // 10 with width 2 is copied from x 20 with width 4.
    for (const QRect& r : event->region())
        painter.drawImage(QRectF(r), image_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    paintedRegion_ += event->region();
}

void TimelineCanvas::drawPass(QPainter& painter) {
    // The direct route needs a raster over the painter's own device. When none can be made, the
    // code below paints into a temporary image.
    if (auto raster = ClipRaster::over(painter)) return passInto(painter, *raster);
    // Another device: the pass is made in an image and copied.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
        // The inner scope ends the painter and its raster before the image is drawn, so the image
        // is complete and no longer being painted on.
        QPainter imagePainter(&image);
        auto raster = ClipRaster::over(imagePainter);
        if (!raster) return;
        passInto(imagePainter, *raster);
    }
    painter.drawImage(QPointF(0, 0), image);
}

void TimelineCanvas::passInto(QPainter& painter, ClipRaster& raster) {
    // Taken once at the start, so that all layers of the pass work from the same project, scroll
    // position and size.
    const PassContext pass(*this, raster, QSizeF(size()));
    const GradedThumbnails::Pass gradedPass(gradedThumbs);
    ++passes_;
    const Project& project = pass.project;
    const TimelineCoordinates& c = pass.coordinates;
    const double w = pass.size.width();
    const double h = pass.size.height();
    // Rebuilt before anything is drawn, because rows, clips and transitions take their places from
    // it. The hit index is dropped along with it, so that it does not outlive the layout it was
    // used with.
    layout = TimelineLayout(project, model_.view().rowHeight());
    hitIndex_.reset();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Background: the gaps between rows, the divider and idle new-track bands show it.
    const QColor bg = Palette::bgColor();
    const QColor lane = Palette::laneColor();
    const QColor dimmed = mixColors(bg, lane, 0.4);
    painter.fillRect(QRectF(0, 0, w, h), bg);

    // Rows: dimmed when locked, muted, not soloed while another audio track is, or hidden.
    const bool anySolo = project.audioTracks.find([](const Track& t) { return t.solo; }) != nullptr;
    // A row counts as visible only if some of it lies below the ruler and above the lower edge;
    // one that ends exactly at the ruler is skipped.
    auto shows = [&](const QRectF& r) { return r.bottom() > ruler && r.top() < h; };
    for (const TimelineLayout::Row& row : layout.rows) {
        const QRectF r(0, c.viewY(row.y), w, row.height);
        if (!shows(r)) continue;
        const Track& t = row.track;
        // The row's place tells its kind: rows below the divider are audio. Muting and soloing
        // therefore dim only those, and hiding only the rows above.
        const bool audio = row.y > layout.dividerY;
        // With track A soloed and track B not, B is dimmed and A is not, unless A is itself muted
        // or locked.
        const bool dim = t.locked || (audio && (t.muted || (anySolo && !t.solo))) || (!audio && t.hidden);
        painter.fillRect(r, dim ? dimmed : lane);
    }

    // The caption lane.
    if (layout.captionY) {
        const QRectF r(0, c.viewY(*layout.captionY), w, TimelineLayout::captionLaneDrawn);
        if (shows(r)) {
            const bool hidden = project.captions && project.captions->hidden;
            painter.fillRect(r, hidden ? dimmed : lane);
            drawCaptionLane(painter, hidden, r);
        }
    }

    // The empty timeline says what to do.
    if (project.clips.empty() && ghosts.empty() && !project.videoTracks.empty()) {
        // The hint is centred in the first video track's row. A drop preview in `ghosts`
        // suppresses it, since the place is then in use.
        if (const auto row = layout.row(project.videoTracks[0].id)) {
            const QString hint = QStringLiteral("Drag media here, or double-click it in the library");
            const QSizeF size = styles::measure(styles::hint(), hint);
            styles::draw(painter, styles::hint(), Palette::hintColor(), hint,
                         {(w - size.width()) * 0.5, c.viewY(row->y) + (row->height - size.height()) * 0.5});
        }
    }

    // Where a drag or drop will land.
    UuidSet targetTracks;
    for (const Clip& ghost : ghosts) targetTracks.insert(ghost.trackID);
    for (const auto& entry : overrides) targetTracks.insert(entry.second.trackID);
    if (!targetTracks.empty()) {
        // A drag towards a track that does not exist yet carries one of these two ids in trackID.
        // No row has such an id, so the idle band is tinted instead.
        for (const auto& [id, zoneY] : {std::pair{newVideoTrackID, layout.videoZoneY}, std::pair{newAudioTrackID, layout.audioZoneY}})
            if (targetTracks.count(id))
                painter.fillRect(QRectF(0, c.viewY(zoneY), w, TimelineLayout::bandHeight), withAlpha(Palette::accentColor(), 0.1));
        for (const TimelineLayout::Row& row : layout.rows)
            if (targetTracks.count(row.track.id))
                painter.fillRect(QRectF(0, c.viewY(row.y), w, row.height), Palette::inkColor(0.035));
    }

    // Clips at rest, then those being dragged, then the drop preview.
    drawClipsAtRest(painter, pass);
    // These come after the clips at rest so that they lie on top, and they are translucent so that
    // what they cover can still be seen.
    for (const auto& entry : overrides) drawClip(painter, pass, entry.second, 0.82);
    for (const Clip& ghost : ghosts) drawClip(painter, pass, ghost, 0.55);

    drawTransitions(painter, pass);
    drawOverlays(painter, pass);
    drawRuler(painter, project);
    drawLabels(painter, pass);
    if (clipFaces_) clipFaces_->clear();  // holds no pictures between passes
}

// --- The clips at rest -----------------------------------------------------------------------------------

namespace {

// Helper threads for the clips at rest: a few, kept alive (each keeps its fonts and shape masks).
QThreadPool& paintPool() {
    // Created on first use and never deleted, so the threads are not torn down while static
    // objects are being destroyed at exit.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        // One thread is left for the main thread, within limits of 1 and 3: 4 cores give 3
        // helpers, 16 also give 3, and a single core still gives 1.
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// A clip's share of the work besides its width.
constexpr double perClipWork = 40;

// The groups of rows painted apart, claimed one at a time by whoever is free, the main thread included.
struct GroupClaims {
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t next = 0;
    std::size_t count = 0;
    int painting = 0;  // helpers still painting

    // The next group; `joining`: a helper's first, which counts it as painting until it calls done().
    std::optional<std::size_t> claim(bool joining = false) {
        const std::lock_guard lock(mutex);
        // Returning before the count is raised means that a helper arriving too late never has to
        // call done().
        if (next >= count) return std::nullopt;
        // Raised under the same lock that hands out the group. Otherwise the main thread could
        // find no groups left, see a count of zero and return while this helper was about to
        // paint.
        if (joining) ++painting;
        return next++;
    }
    void done() {
        const std::lock_guard lock(mutex);
        --painting;
        finished.notify_all();
    }
};

}  // namespace

// About as much as 60 narrow clips: less is painted faster than helpers join in.
double TimelineCanvas::rowsApartWork = 2500;

// A clip paints only inside its row: its body is inset 2 points from the row's top and bottom and rows lie
// at least a point apart, so rows can be painted side by side, each group of rows in the clips' order,
// into the same image. Rows whose pixels could meet (with a margin for soft edges) form one group.
void TimelineCanvas::drawClipsAtRest(QPainter& painter, const PassContext& pass) {
    // Made on first use and kept between passes, so that its storage can be used again.
    if (!clipFaces_) clipFaces_ = std::make_unique<ClipFaces>();
    ClipFaces& faces = *clipFaces_;
    faces.clear();
    // All faces are prepared on this thread, in the project's clip order, before any are painted.
    // That order decides which clip lies on top where two overlap.
    for (const Clip& clip : pass.project.clips) {
        if (pass.movingClips.count(clip.id)) continue;
        prepareClip(pass, clip, pass.locked(clip.trackID) ? 0.45 : 1, faces);
    }
    auto paintAll = [&] {
        for (const ClipFace& face : faces.faces) paintClipFace(painter, pass.raster, pass, faces, face);
    };
    const int helpers = paintPool().maxThreadCount();
    double work = 0;
    // Width is counted in device pixels, plus a fixed share per clip: 20 clips showing 50 points
    // each at scale 2 make 20 * (100 + 40) = 2800, which is over the default limit of 2500.
    for (const ClipFace& face : faces.faces) work += face.visible.width() * pass.raster.scale() + perClipWork;
    // Helpers paint without the painter's clip, so a clipped pass stays on this thread.
    if (work < rowsApartWork || helpers < 1 || painter.hasClipping()) return paintAll();

    // The rows by their device pixel extent, top to bottom, then grouped where extents meet.
    struct Extent {
        double top = 0;
        long first = 0;
        long last = 0;  // past the end
        std::size_t group = 0;
    };
    std::vector<Extent> extents;
    for (const ClipFace& face : faces.faces) {
        // One extent is kept per row, known by its top. The exact comparison works because faces
        // of one row carry the same row rectangle, and the lookup further down relies on it too.
        if (std::any_of(extents.begin(), extents.end(), [&](const Extent& e) { return e.top == face.row.top(); })) continue;
        // The body, and its fade handles should it be short, with a pixel more each way for soft edges.
        const QRectF& body = face.body;
        const QRectF device = pass.raster.toDevice(QRectF(body.left(), body.top(), body.width(), std::max(body.height(), 16.0)));
        // Rounded outwards and then widened by a pixel: device edges at 10.4 and 40.2 become first
        // 9 and last 42, where 42 is already past the end.
        extents.push_back({face.row.top(), static_cast<long>(std::floor(device.top())) - 1,
                           static_cast<long>(std::ceil(device.bottom())) + 1, 0});
    }
    // The sweep below compares each extent only with the furthest end so far, which is right only
    // when they come in order of their first pixel.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.first < b.first; });
    std::size_t groups = 0;
    long reach = std::numeric_limits<long>::min();
    for (Extent& e : extents) {
        // Extents 9 to 42, 41 to 80 and 90 to 120 give two groups: 41 lies before 42 and joins the
        // first, while 90 is past 80 and opens the second. The initial `reach` makes the first
        // extent open group 0.
        if (e.first >= reach) ++groups;
        e.group = groups - 1;
        reach = std::max(reach, e.last);
    }
    // With a single group there is nothing to share out, so the plain loop does the work.
    if (groups < 2) return paintAll();
    if (faces.groups.size() < groups) faces.groups.resize(groups);
    // Indices are added in face order, so clips within a group are painted in the same order as on
    // one thread.
    for (std::size_t i = 0; i < faces.faces.size(); ++i) {
        const double top = faces.faces[i].row.top();
        const auto e = std::find_if(extents.begin(), extents.end(), [&](const Extent& x) { return x.top == top; });
        faces.groups[e->group].push_back(i);
    }

    // Shared ownership is needed because a queued helper may start after this method has returned.
    // It then finds no group and touches nothing but the claims. The references inside
    // `paintGroup` are used only after a successful claim, while this method is still waiting.
    auto claims = std::make_shared<GroupClaims>();
    claims->count = groups;
    auto paintGroup = [this, &pass, &faces](QPainter& p, ClipRaster& r, std::size_t group) {
        for (const std::size_t i : faces.groups[group]) paintClipFace(p, r, pass, faces, faces.faces[i]);
    };
    // Helpers paint through their own painter and raster over the same pixels, set as the main painter is.
    const auto& target = static_cast<const QImage&>(*painter.device());
    // Taken through constBits() because bits() may detach a shared image, and the helpers would
    // then paint into a copy. The cast above needs the painter's device to be a QImage.
    uchar* const bits = const_cast<uchar*>(target.constBits());
    const QSize size = target.size();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const qreal ratio = target.devicePixelRatio();
    const QTransform transform = painter.worldTransform();
    const QPainter::RenderHints hints = painter.renderHints();
    // One group is left for this thread: 3 groups start at most 2 helpers, even when the pool has
    // 3.
    const int started = std::min(helpers, static_cast<int>(groups) - 1);
    for (int k = 0; k < started; ++k)
        paintPool().start([=] {
            std::optional<std::size_t> group = claims->claim(true);
            if (!group) return;  // the work was done before this helper started
            {
                // Wraps the existing pixels without copying them, so size, line length and format
                // must describe the target exactly. The image does not own the memory, which must
                // stay alive until done() is called.
                QImage shared(bits, size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied);
                shared.setDevicePixelRatio(ratio);
                QPainter helper(&shared);
                helper.setRenderHints(hints);
                helper.setWorldTransform(transform);
                std::optional<ClipRaster> raster = ClipRaster::over(helper);
                // Only the first claim joined, so a helper that paints several groups is still
                // counted once and leaves once.
                for (; group; group = claims->claim()) paintGroup(helper, *raster, *group);
            }
            // Called after the inner scope, when the helper's painter and raster are gone. Calling
            // it earlier would let the main thread go on while they still used the pixels.
            claims->done();
        });
    // This thread claims groups as well, so the work is finished even if no helper ever starts.
    for (auto group = claims->claim(); group; group = claims->claim()) paintGroup(painter, pass.raster, *group);
    std::unique_lock lock(claims->mutex);
    // Groups claimed by helpers may still be in progress, and they use `pass`, `faces` and the
    // image. The condition is tested before sleeping, so a helper that finished earlier is not
    // waited for in vain.
    claims->finished.wait(lock, [&] { return claims->painting == 0; });
}

// Gives the transition's box in widget coordinates, or nothing when the clip has no transition, no
// clip comes before it, or no span or row is found. It also gives nothing while either of the two
// clips is being moved, since the join between them is then open.
std::optional<QRectF> TimelineCanvas::transitionBox(const PassContext& pass, const Clip& clip) const {
    const Project& project = pass.project;
    if (!clip.transitionIn || pass.movingClips.count(clip.id)) return std::nullopt;
    const Clip* previous = clipBefore(project, clip);
    if (!previous || pass.movingClips.count(previous->id)) return std::nullopt;
    const auto span = transitionSpan(project, *previous, clip);
    if (!span) return std::nullopt;
    const TimelineCoordinates& c = pass.coordinates;
    const auto rect = c.clipRect(clip, layout);
    if (!rect) return std::nullopt;
    const double x0 = c.xForTime(span->start);
    // A very short transition keeps a width of 4 so that it can be seen: a span of 0.02 s at 100
    // points per second would be only 2 wide.
    return QRectF(x0, rect->top() + 3, std::max(4.0, c.xForTime(span->end) - x0), rect->height() - 6);
}

// Hatched boxes over the spans of transitions.
void TimelineCanvas::drawTransitions(QPainter& painter, const PassContext& pass) {
    for (const Clip& clip : pass.project.clips) {
        const auto found = transitionBox(pass, clip);
        if (!found) continue;
        const QRectF& box = *found;
        if (!(box.right() > 0 && box.left() < pass.size.width())) continue;
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        // The rounded clip holds the hatching inside the box. It is undone before the outline is
        // drawn, since it would cut off the outer half of that stroke.
        painter.save();
        painter.setClipPath(path);
        painter.fillRect(box, black(0.35));
        painter.setPen(QPen(white(0.35), 2));
        // Each line rises to the right by the box's height, so the first must start that far to
        // the left. With the left edge at 100 and a height of 40, it runs from x 60 at the bottom
        // to 100 at the top.
        for (double x = box.left() - box.height(); x < box.right(); x += 7)
            painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
        painter.restore();
        painter.setPen(QPen(white(model_.selection().count(clip.id) ? 1.0 : 0.75), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

// Lines, marks and shading over the clips.
void TimelineCanvas::drawOverlays(QPainter& painter, const PassContext& pass) {
    const Project& project = pass.project;
    const TimelineCoordinates& c = pass.coordinates;
    const double w = pass.size.width();
    const double h = pass.size.height();

    if (model_.skimTime)
        painter.fillRect(QRectF(c.xForTime(*model_.skimTime) - 0.5, ruler, 1, h - ruler), Palette::inkColor(0.55));

    // The blade's cut through the hovered clip and its partners.
    if (cutHover) {
        const UuidSet cut = withLinked(project, UuidSet{cutHover->id});
        const double time = cutHover->time;
        for (const Clip& clip : project.clips) {
            // Clips that merely touch the time with an edge get no line, because nothing would be
            // cut there.
            if (!cut.count(clip.id) || !(clip.start < time && time < clip.end())) continue;
            if (const auto row = layout.row(clip.trackID))
                painter.fillRect(QRectF(time * c.pps - c.scrollX - 0.75, c.viewY(row->y), 1.5, row->height), white());
        }
    }

    // The snap line spans the dragged clips and the drop preview.
    if (snapLine) {
        // The limits start inverted, so if no clip has a row, `top` stays above `bottom` in value
        // and `any` is false. The line then runs from the ruler to the lower edge.
        double top = std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
        auto reach = [&](const Clip& clip) {
            if (const auto lane = layout.row(clip.trackID)) {
                top = std::min(top, c.viewY(lane->y));
                bottom = std::max(bottom, c.viewY(lane->y) + lane->height);
            }
        };
        for (const auto& entry : overrides) reach(entry.second);
        for (const Clip& ghost : ghosts) reach(ghost);
        const bool any = top <= bottom;
        drawSnapLine(painter, c.xForTime(*snapLine), any ? std::max(ruler, top - 4) : ruler,
                     any ? std::min(h, bottom + 4) : h);
    }

    // The agent show's snap and cut marks, on the clips they name.
    auto markedRect = [&](const MagicMarks::Line& line) -> std::optional<QRectF> {
        // Marks name clips by id, and one whose clip or row is not found is skipped.
        const Clip* clip = project.clips.find([&](const Clip& x) { return x.id == line.clip; });
        if (!clip) return std::nullopt;
        return c.clipRect(*clip, layout);
    };
    for (const MagicMarks::Line& line : magicMarks_.snaps)
        if (const auto r = markedRect(line))
            drawSnapLine(painter, c.xForTime(line.time), std::max(ruler, r->top() - 4), std::min(h, r->bottom() + 4));
    for (const MagicMarks::Line& line : magicMarks_.cuts)
        if (const auto r = markedRect(line))
            painter.fillRect(QRectF(c.xForTime(line.time) - 0.75, r->top() + 2, 1.5, r->height() - 4), white());

    if (marquee) {
        painter.fillRect(*marquee, withAlpha(Palette::accentColor(), 0.12));
        painter.setPen(QPen(withAlpha(Palette::accentColor(), 0.8), 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a point, so that the 1-point stroke lies inside the filled area instead
        // of straddling its edge.
        painter.drawRect(marquee->adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // Outside the in/out range is shaded.
    if (const auto range = inOutRange(project)) {
        const double xIn = c.xForTime(range->lower);
        const double xOut = c.xForTime(range->upper);
        // Each side is shaded only when that end of the range leaves something of the view outside
        // it; a range starting left of the view needs no shade there.
        if (xIn > 0) painter.fillRect(QRectF(0, ruler, xIn, h - ruler), black(0.32));
        if (w > xOut) painter.fillRect(QRectF(xOut, ruler, w - xOut, h - ruler), black(0.32));
    }

    for (const Marker& marker : sortedMarkers(project)) {
        // Rounded to a whole point, so the 1-point line does not smear over two columns when the
        // scroll position is fractional.
        const double x = rnd(marker.time * c.pps - c.scrollX);
        if (x > -1 && x < w + 1) painter.fillRect(QRectF(x, ruler, 1, h - ruler), withAlpha(markerTint(marker.tint), 0.45));
    }
}

// The drag bubble and the playhead time label, over the ruler.
void TimelineCanvas::drawLabels(QPainter& painter, const PassContext& pass) {
    const TimelineCoordinates& c = pass.coordinates;
    const double w = pass.size.width();
    if (bubble) {
        const QSizeF size = styles::measure(styles::bubble(), bubble->text);
        // Centred on the point with 7 points of padding each side, then kept 4 from the edges. In
        // a view 500 wide, a text 100 wide at x 490 would start at 433 and is pulled back to 382.
        // The right limit is applied last, so it wins when the bubble does not fit.
        double x = std::max(bubble->point.x() - size.width() / 2 - 7, 4.0);
        x = std::min(x, w - (size.width() + 14) - 4);
        const double y = std::max(bubble->point.y() - size.height() / 2 - 3, 28.0);
        const QRectF box(x, y, size.width() + 14, size.height() + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.92f));
        painter.drawRoundedRect(box, 5, 5);
        styles::draw(painter, styles::bubble(), white(), bubble->text, {box.left() + 7, box.top() + 3});
    }

    // A scrub readout takes precedence over the playhead, whose time is shown only if the model
    // asks for it. With neither, no label is drawn.
    std::optional<double> time = scrubReadout;
    if (!time && model_.showPlayheadTime()) time = model_.playhead;
    if (time) {
        const bool simple = ThemeStore::shared().timeStyle() == TimeStyle::simple;
        const QString text = QString::fromStdString(simple ? formatTimeSimple(*time) : formatTimecode(*time, pass.project.fps));
        const QSizeF size = styles::measure(styles::readout(), text);
        const double x = c.xForTime(*time);
        QRectF box(x + 10, 4, size.width() + 12, size.height() + 4);
        // Moves the label to the left of the line when it would cross the right margin: in a view
        // 500 wide, a line at 460 with a text 60 wide would reach 542, so the box starts at 378.
        if (box.right() > w - 4) box.moveLeft(x - 10 - (size.width() + 12));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentColor());
        painter.drawRoundedRect(box, 4, 4);
        styles::draw(painter, styles::readout(), white(), text, {box.left() + 6, 6});
    }
    painter.setBrush(Qt::NoBrush);
}

// --- The caption lane -------------------------------------------------------------------------------------

const std::vector<CaptionBlock>& TimelineCanvas::displayedCaptionBlocks() {
    if (overrides.empty()) return model_.captionBlocks();
    const Project& project = model_.project();
    // Blocks are built again only when something they depend on has changed. The clip lists are
    // compared by shared storage, which avoids comparing them clip by clip on each call.
    if (captionOverrides_ && captionOverrides_->overrides == overrides && captionOverrides_->duplicating == duplicating &&
        captionOverrides_->clips.sharesStorageWith(project.clips) && captionOverrides_->captions == project.captions &&
        captionOverrides_->transcriptVersion == model_.transcriptVersion)
        return captionOverrides_->blocks;

    // The project with the dragged clips in their dragged places (copies added when duplicating).
    Project dragged = project;
    for (const auto& [id, clip] : overrides) {
        if (duplicating) {
            Clip copy = clip;
            // The copy needs an id of its own, since the original with the old id stays in the
            // project.
            copy.id = Uuid::random();
            dragged.clips.push_back(std::move(copy));
        } else if (Clip* placed = dragged.clips.editFirst([&id = id](const Clip& c) { return c.id == id; })) {
            *placed = clip;
        }
    }
    auto cache = std::make_unique<CaptionOverrideCache>();
    cache->overrides = overrides;
    cache->duplicating = duplicating;
    // The undragged project's clips are stored, because the test above compares against those. The
    // drag itself is covered by the stored overrides.
    cache->clips = project.clips;
    cache->captions = project.captions;
    cache->transcriptVersion = model_.transcriptVersion;
    // Without captions or a block maker the list stays empty, and that result is cached like any
    // other.
    if (dragged.captions && model_.captionBlockMaker) cache->blocks = model_.captionBlockMaker(dragged, model_.media());
    captionOverrides_ = std::move(cache);
    // The reference points into the cache, so it is good only until the next rebuild replaces it.
    return captionOverrides_->blocks;
}

QString TimelineCanvas::captionLaneNote() {
    // An empty string means there are blocks to draw, so no note is needed.
    if (!displayedCaptionBlocks().empty()) return QString();
    return model_.captionsTranscribing() ? QStringLiteral("Listening for what's said…")
                                         : QStringLiteral("No speech heard in the captioned clips");
}

void TimelineCanvas::drawCaptionLane(QPainter& painter, bool hidden, const QRectF& laneRect) {
    const std::vector<CaptionBlock>& blocks = displayedCaptionBlocks();
    if (blocks.empty()) {
        const QString text = captionLaneNote();
        const QSizeF size = styles::measure(styles::hint(), text);
        styles::draw(painter, styles::hint(), Palette::hintColor(), text, {12, laneRect.center().y() - size.height() / 2});
        return;
    }
    const TimelineCoordinates c = coordinates();
    const double w = width();
    const bool light = isLight(activeTheme());
    const std::set<std::string>& selected = model_.captionSelection();
    for (const CaptionBlock& block : blocks) {
        const double x = block.start * c.pps - c.scrollX;
        // Very short captions are still 2 points wide, so they do not vanish when zoomed far out.
        const double barWidth = std::max(2.0, (block.end - block.start) * c.pps);
        if (!(x + barWidth > -4 && x < w + 4)) continue;
        const double inset = std::min(barWidth * 0.25, 0.5);
        const QRectF shape = QRectF(x, laneRect.top(), barWidth, TimelineLayout::captionLaneDrawn).adjusted(inset, 3, -inset, -3);
        // Limited to half the width, so a narrow bar gets round ends instead of corners that
        // overlap.
        const double radius = std::min(shape.width() * 0.5, 5.0);
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        painter.save();
        painter.setOpacity(hidden ? 0.45 : 1);
        painter.fillPath(path, Palette::textClipColor());
        if (shape.width() > 18) {
            QString text;
            for (const CaptionBlock::Word& word : block.words) {
                if (!text.isEmpty()) text += QLatin1Char(' ');
                text += QString::fromStdString(word.text);
            }
            // Intersected with any clip already set, so the text stays within both the bar and the
            // area being painted.
            painter.setClipPath(path, Qt::IntersectClip);
            const QSizeF size = styles::measure(styles::caption(), text);
            // The text starts at the view's edge when the bar begins left of it: a bar starting at
            // -200 still shows its text from x 6.
            styles::draw(painter, styles::caption(), white(0.92), text,
                         {std::max(0.0, shape.left()) + 6, shape.center().y() - size.height() / 2});
        }
        // Restores the opacity and the clip, so the outline of a selected caption is drawn at full
        // strength even when captions are hidden.
        painter.restore();
        if (selected.count(block.key())) {
            painter.setPen(QPen(light ? QColor(28, 28, 27) : white(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
}

}  // namespace lumivane
