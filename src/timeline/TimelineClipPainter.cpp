// TimelineCanvas: the face of one clip (body, pictures or sound, label and badges, fades, gain line,
// highlights, outline and fade handles) and the content painters under it. Painters never wait: what the
// media store doesn't hold yet is asked for and left out, and its arrival repaints the canvas.
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "media/MediaStore.h"
#include "model/Transitions.h"
#include "settings/Palette.h"
#include "timeline/ClipLabel.h"
#include "timeline/ClipRaster.h"
#include "timeline/FilmstripPlan.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineGlyphs.h"
#include "timeline/TimelinePassContext.h"
#include "timeline/TimelineTextStyles.h"
#include "timeline/WaveformProfile.h"

namespace lumivane {

namespace styles = TimelineTextStyles;

namespace {

// Whether the set holds the id; an empty set (as most are while nothing is marked) is not hashed into.
bool holds(const UuidSet& set, const Uuid& id) { return !set.empty() && set.count(id); }

QColor white(double alpha = 1) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor black(double alpha = 1) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }

// The label in white with a dark copy half a point under it, standing in for a soft shadow.
void drawLabelText(QPainter& painter, const QString& text, QPointF topLeft) {
    styles::draw(painter, styles::clipLabel(), black(0.8), text, topLeft + QPointF(0, 0.5));
    styles::draw(painter, styles::clipLabel(), white(0.95), text, topLeft);
}

}  // namespace

std::optional<ClipZone> TimelineCanvas::magicZone(const Clip& clip) const {
    if (holds(magicMarks_.left, clip.id)) return ClipZone::left;
    if (holds(magicMarks_.right, clip.id)) return ClipZone::right;
    if (holds(magicMarks_.gain, clip.id)) return ClipZone::gain;
    if (holds(magicMarks_.fadeIn, clip.id)) return ClipZone::fadeIn;
    if (holds(magicMarks_.fadeOut, clip.id)) return ClipZone::fadeOut;
    return std::nullopt;
}

void TimelineCanvas::drawClip(QPainter& painter, const PassContext& pass, const Clip& clip, double opacity) {
    if (!clipFaces_) clipFaces_ = std::make_unique<ClipFaces>();
    if (prepareClip(pass, clip, opacity, *clipFaces_))
        paintClipFace(painter, pass.raster, pass, *clipFaces_, clipFaces_->faces.back());
}

bool TimelineCanvas::prepareClip(const PassContext& pass, const Clip& clip, double opacity, ClipFaces& faces) {
    const auto rect = pass.coordinates.clipRect(clip, layout);
    if (!rect) return false;
    const double w = pass.size.width();
    const double h = pass.size.height();
    if (!(rect->right() > -4 && rect->left() < w + 4 && rect->bottom() > rulerHeight && rect->top() < h)) return false;
    ClipFace face;
    face.clip = &clip;
    face.opacity = opacity;
    face.row = *rect;
    const double sideInset = std::min(rect->width() * 0.25, 0.5);
    face.body = rect->adjusted(sideInset, 2, -sideInset, -2);
    face.radius = std::min(face.body.width() * 0.5, 7.0);
    face.visible = face.body.intersected(QRectF(-2, -2, w + 4, h + 4));

    // What decides the look.
    face.selected = holds(model_.selection(), clip.id) || holds(magicMarks_.selected, clip.id);
    if (hover && hover->id == clip.id) {
        face.zone = hover->zone;
        face.hovered = true;
    } else {
        face.zone = magicZone(clip);
        // An edge under the pointer shows on every selected clip it would trim.
        if (hover && (hover->zone == ClipZone::left || hover->zone == ClipZone::right) &&
            model_.selection().count(hover->id) && model_.selection().count(clip.id) && !pass.locked(clip.trackID))
            face.zone = hover->zone;
    }
    if (const auto* trim = drag.as<TimelineDrag::Trim>())
        if (std::any_of(trim->originals.begin(), trim->originals.end(), [&](const Clip& c) { return c.id == clip.id; }))
            face.zone = trim->left ? ClipZone::left : ClipZone::right;
    if (const auto box = transitionBox(pass, clip); box && box->right() > face.body.left())
        face.transitionCoverEnd = box->right();
    const MediaAsset* asset = pass.asset(clip.assetID);
    face.ghost = holds(pass.ghostIDs, clip.id);
    const bool timed = clip.kind == ClipKind::video || clip.kind == ClipKind::audio || clip.kind == ClipKind::image;
    face.offline = timed && !asset;
    if (timed && asset) {
        auto [known, added] = pass.offline.try_emplace(asset->id, false);
        if (added) {
            const MediaStore& media = model_.media();
            known->second = media.isOffline(*asset) && !media.opening.count(asset->id);
        }
        face.offline = known->second;
    }
    // Nothing of the body within the image (as the shape clip the face is painted in finds).
    if (pass.raster.devicePixels(face.body).isEmpty()) return false;

    // What the clip holds.
    face.picturesBegin = face.picturesEnd = faces.pictures.size();
    switch (clip.kind) {
    case ClipKind::audio:
        prepareWaveform(face);
        break;
    case ClipKind::image:
        if (pass.thumbnails) prepareStillTiles(face, faces);
        break;
    case ClipKind::video:
        if (pass.thumbnails && asset) prepareFilmstrip(face, faces, *asset);
        break;
    case ClipKind::solid:
    case ClipKind::text:
        break;
    }
    faces.faces.push_back(face);
    return true;
}

void TimelineCanvas::paintClipFace(QPainter& painter, ClipRaster& raster, const PassContext& pass,
                                   const ClipFaces& faces, const ClipFace& face) {
    const Clip& clip = *face.clip;
    const QRectF& body = face.body;
    const double radius = face.radius;
    const double opacity = face.opacity;
    const std::optional<ClipZone> zone = face.zone;
    const double pps = pass.coordinates.pps;
    const auto kind = static_cast<std::size_t>(clip.kind);

    // Everything up to the edge highlight is cut to the rounded body.
    const QRect pixels = raster.beginShapeClip(body, radius);
    if (pixels.isEmpty()) return;
    // Held for a filmstrip's first picture where no label is drawn before it.
    const bool labelled = body.width() > 26 && body.height() > 20;
    raster.fillPixels(pixels, ClipRaster::faded(face.offline && !face.ghost ? pass.offlinePaint : pass.kindPaints[kind], opacity),
                      !labelled);

    // What the clip holds.
    switch (clip.kind) {
    case ClipKind::audio:
        if (face.waveform) drawWaveform(raster, face, ClipRaster::faded(pass.waveformPaint, opacity));
        break;
    case ClipKind::image:
    case ClipKind::video:
        for (std::size_t i = face.picturesBegin; i < face.picturesEnd; ++i)
            drawPicture(raster, pixels, faces.pictures[i].graded, faces.pictures[i].tile, face.pictureOpacity);
        break;
    case ClipKind::solid:
        raster.fillRect(QRectF(body.left(), body.bottom() - 5, body.width(), 5),
                        QColor::fromRgbF(static_cast<float>(clip.color.r), static_cast<float>(clip.color.g),
                                         static_cast<float>(clip.color.b), static_cast<float>(clip.color.a)),
                        opacity);
        break;
    case ClipKind::text:
        break;
    }

    // The label, with the grade's wheel and look after it.
    if (labelled) {
        if (pass.thumbnails && (clip.kind == ClipKind::video || clip.kind == ClipKind::image))
            raster.fillRect(QRectF(body.left(), body.top(), body.width(), 17), black(0.45), opacity);
        const QString text = QString::fromStdString(ClipLabel::name(pass.project, clip, face.ghost, fileGhostLabel) +
                                                    ClipLabel::suffixes(clip));
        double x = std::max(body.left(), 0.0) + 8;
        if (body.width() > 36 && clip.fadeIn > 0) x = std::max(x, lumivane::fadeHandleX(clip, true, body, pps) + 10);
        // Clear of a transition's hatching that reaches over the clip's start.
        if (face.transitionCoverEnd) x = std::max(x, *face.transitionCoverEnd + 8);
        painter.save();
        painter.setOpacity(opacity);
        painter.setClipRect(QRectF(body.left(), body.top(), std::max(body.width() - 16, 0.0), 18));
        drawLabelText(painter, text, {x, body.top() + 2.5});
        if (clip.grade && clip.kind != ClipKind::audio && !clip.grade->isIdentity()) {
            const double bx = x + styles::measure(styles::clipLabel(), text).width() + 9;
            drawGradeWheel(painter, {bx + 4.5, body.top() + 9.5}, 4.5);
            drawLabelText(painter, QString::fromStdString(ClipLabel::lookName(*clip.grade)), {bx + 13, body.top() + 2.5});
        }
        painter.restore();
    }

    // Fades: the faded part above each curve is darkened, then the curve drawn over it whole.
    for (const bool in : {true, false}) {
        const double px = (in ? clip.fadeIn : clip.fadeOut) * pps;
        if (!(px > 0.5)) continue;
        const std::optional<FadeCurve> curve = in ? clip.fadeInCurve : clip.fadeOutCurve;
        const double x0 = in ? body.left() : body.right();
        const double direction = in ? 1 : -1;
        thread_local std::vector<QPointF> line;
        line.assign(1, QPointF(x0, body.bottom()));
        for (int i = 1; i <= 24; ++i) {
            const double t = i / 24.0;
            line.emplace_back(x0 + direction * t * px, body.bottom() - body.height() * fadeShape(curve, t));
        }
        if (!in) std::reverse(line.begin(), line.end());  // by x
        raster.fillAbove(line, body.top(), ClipRaster::paint(black(0.55), opacity));
        raster.strokeCurve(line, 1, ClipRaster::paint(white(0.85), opacity));
    }

    // The gain line of sound.
    if (clip.kind == ClipKind::audio && body.width() > 8) {
        const double y = std::round(body.top() + body.height() * gainPosition(clip.gainDB)) + 0.5;
        const bool active = zone == ClipZone::gain;
        const double thickness = active ? 2 : 1;
        raster.fillRect(QRectF(body.left(), y - thickness / 2, body.width(), thickness), white(active ? 1.0 : 0.5), opacity);
    }

    if (zone == ClipZone::left) raster.fillRect(QRectF(body.left(), body.top(), 3.5, body.height()), white(), opacity);
    if (zone == ClipZone::right) raster.fillRect(QRectF(body.right() - 3.5, body.top(), 3.5, body.height()), white(), opacity);

    // The clip's edge ends the clip to the body, with the outline over it: selection, hover, or the clip's
    // own edge.
    const QRectF edge = body.adjusted(0.5, 0.5, -0.5, -0.5);
    if (face.selected)
        raster.endShapeClip(edge, radius, 1.5, ClipRaster::faded(pass.selectedPaint, opacity));
    else if (face.hovered)
        raster.endShapeClip(edge, radius, 1, ClipRaster::paint(white(0.6), opacity));
    else
        raster.endShapeClip(edge, radius, 1, ClipRaster::faded(pass.edgePaints[kind], opacity));

    // Fade handles, the longer fade on top (the fade out when equal).
    if (body.width() > 36 && opacity == 1 && (clip.fadeIn > 0 || clip.fadeOut > 0)) {
        const bool inLast = clip.fadeIn > clip.fadeOut;
        for (const bool in : {!inLast, inLast}) {
            if (!((in ? clip.fadeIn : clip.fadeOut) > 0)) continue;
            const bool active = zone == (in ? ClipZone::fadeIn : ClipZone::fadeOut);
            const double r = active ? 5.5 : 4;
            const QPointF centre(lumivane::fadeHandleX(clip, in, body, pps), body.top() + 8);
            painter.setPen(QPen(black(0.55), 1));
            painter.setBrush(active ? pass.accent : white());
            painter.drawEllipse(centre, r, r);
        }
        painter.setBrush(Qt::NoBrush);
    }
}

// --- Pictures ---------------------------------------------------------------------------------------------------

QImage TimelineCanvas::gradedImage(const QImage& source, const std::optional<ColorGrade>& grade) {
    return gradedThumbs.image(source, grade);
}

// The picture fills the tile, centred, its overflow cut off; placed pixel for pixel from a copy made to
// the tile's size.
void TimelineCanvas::drawPicture(ClipRaster& raster, const QRect& pixels, const QImage& graded, const QRectF& tile,
                                 double opacity) {
    const QRectF device = raster.toDevice(tile);
    const QSize size(static_cast<int>(ClipRaster::nearest(device.width())), static_cast<int>(ClipRaster::nearest(device.height())));
    const QImage fitted = tilePictures_.fitted(graded, size);
    if (fitted.isNull()) return;
    const QPoint at(static_cast<int>(ClipRaster::nearest(device.left())), static_cast<int>(ClipRaster::nearest(device.top())));
    const QRect area = QRect(at, fitted.size()).intersected(pixels);
    if (area.isEmpty()) return;
    if (opacity >= 1 && fitted.format() == QImage::Format_RGB32) return raster.blit(fitted, at, pixels, opacity);
    // Blended over what is there, mostly the clip's even fill: that part is made once and kept.
    const QRgb under = raster.under(area.topLeft());
    raster.blitOver(fitted, tilePictures_.fittedOver(graded, size, opacity, under), under, at, pixels, opacity);
}

double TimelineCanvas::sourceTimeAtX(double x, const Clip& clip, const QRectF& body) const {
    return clip.sourceTime((x - body.left()) / model_.view().pps() + clip.start);
}

std::optional<QImage> TimelineCanvas::rampThumbnail(double q, const Clip& clip, const MediaAsset& asset,
                                                    double sourceTime) {
    MediaStore& media = model_.media();
    const bool reversed = clip.reversed.value_or(false);
    const double n = std::round(sourceTime / q);
    const SourceBounds content = sourceBounds(asset, false);
    auto gridTime = [&](double k) { return FilmstripPlan::frameTime(k * q, reversed, content); };
    if (auto picture = media.thumbnail(asset.id, gridTime(n))) return picture;
    // Not there yet (now asked for): a cached neighbour on the grid stands in, without asking.
    for (const double d : {1.0, -1.0, 2.0, -2.0}) {
        const auto key = ThumbKey::at(asset.id, gridTime(n + d));
        if (!key) continue;
        if (const auto found = media.thumbs.find(*key); found != media.thumbs.end()) return found->second;
    }
    return std::nullopt;
}

void TimelineCanvas::prepareFilmstrip(ClipFace& face, ClipFaces& faces, const MediaAsset& asset) {
    const Clip& clip = *face.clip;
    const FilmstripPlan plan = FilmstripPlan::make(clip, static_cast<double>(asset.width),
                                                   static_cast<double>(asset.height), sourceBounds(asset, false), face.body,
                                                   face.visible, model_.view().pps());
    MediaStore& media = model_.media();
    // At 0.88 in place of the clip's opacity, for ghosts and dragged clips too.
    face.pictureOpacity = 0.88;
    for (const FilmstripPlan::Tile& tile : plan.tiles) {
        const std::optional<QImage> picture = plan.ramped ? rampThumbnail(plan.step, clip, asset, tile.sourceTime)
                                                          : media.thumbnail(asset.id, tile.sourceTime);
        if (picture && picture->width() != 0 && picture->height() != 0 && !tile.rect.isEmpty())
            faces.pictures.push_back({gradedImage(*picture, clip.grade), tile.rect});
    }
    face.picturesEnd = faces.pictures.size();
}

void TimelineCanvas::prepareStillTiles(ClipFace& face, ClipFaces& faces) {
    const Clip& clip = *face.clip;
    const std::optional<QImage> still = model_.media().still(clip.assetID);
    if (!still || still->isNull()) return;
    const QRectF& body = face.body;
    const double tile = std::max(still->width() * body.height() / std::max(still->height(), 1), 20.0);
    double x = body.left() + std::floor(std::max(face.visible.left() - body.left(), 0.0) / tile) * tile;
    face.pictureOpacity = face.opacity * 0.85;
    for (; x < face.visible.right(); x += tile) {
        const QRectF rect(x, body.top(), tile, body.height());
        if (still->width() != 0 && still->height() != 0 && !rect.isEmpty())
            faces.pictures.push_back({gradedImage(*still, clip.grade), rect});
    }
    face.picturesEnd = faces.pictures.size();
}

void TimelineCanvas::prepareWaveform(ClipFace& face) {
    std::shared_ptr<const Waveform> waveform = model_.media().clipWaveform(*face.clip);
    if (!waveform || face.visible.width() <= 0 || waveform->peaks.empty()) return;
    face.waveform = std::move(waveform);
}

void TimelineCanvas::drawWaveform(ClipRaster& raster, const ClipFace& face, ClipRaster::Paint paint) {
    const Clip& clip = *face.clip;
    const QRectF& body = face.body;
    const QRectF& visible = face.visible;
    const Waveform& waveform = *face.waveform;
    const double top = body.top() + 2;
    const double bottom = body.bottom() - 1;
    if (bottom - top <= 4) return;

    const double pps = model_.view().pps();
    WaveformProfile::Input in;
    const bool useRms = !waveform.rms.empty();
    in.levels = useRms ? std::span<const float>(waveform.rms) : std::span<const float>(waveform.peaks);
    in.halved = !useRms;
    in.rate = waveform.peaksPerSecond;
    in.spp = clip.speed / pps;
    const bool ramped = clip.hasRamp();
    // Seconds of the levels, which begin where the sound's first sample is heard.
    const double levelsStart = model_.media().clipWaveformStart(clip);
    in.origin = ramped ? body.left() : body.left() - (clip.sourceStart - levelsStart) / in.spp;
    if (ramped)
        for (double x = visible.left() - 16; x <= visible.right() + 24; x += 4)
            in.rampSamples.push_back(sourceTimeAtX(x, clip, body) - levelsStart);
    in.visibleLeft = visible.left();
    in.visibleRight = visible.right();
    in.amplitude = clip.gainDB <= -59.5 ? 0 : std::pow(10.0, clip.gainDB / 20);
    in.height = bottom - top;
    thread_local std::vector<QPointF> outline;
    waveformOutlines_.points(clip.id, face.waveform, in, outline);
    if (outline.size() < 2) return;
    for (QPointF& p : outline) p.setY(bottom - p.y());
    raster.fillUnder(outline, bottom, paint);
}

}  // namespace lumivane
