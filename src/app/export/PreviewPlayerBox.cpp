/*
 * Paints the player's frames in a rounded box with a play control, a scrub strip and, when a crop
 * is set, a window that can be dragged over the picture. While the box is shown, a display timer
 * fetches frames from the engine and ticks it during playback. Signals from the player and the
 * hover fade update the scrub bar and repaint. Hit testing, dragging and painting take their
 * geometry from windowIn, so they agree on where the window lies. A press settles whether moving
 * may drag it, and a release without a drag toggles playback.
 */
#include "app/export/PreviewPlayerBox.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/export/PreviewPlayer.h"
#include "app/export/ScrubBar.h"
#include "playback/PlaybackEngine.h"
#include "settings/Glyph.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"
#include "settings/Shadow.h"

namespace lumivane {

// Fits a picture of aspect a into the box, then the largest window of the crop's aspect into that
// picture, centred on the reframe point as far as the edges allow. In a 320 by 180 box with a 16:9
// picture, a 1080 by 1920 crop gives c = 0.5625 and a window of 101.25 by 180; a reframe x of 0
// puts its centre at 50.625. The aspect a must be above 0, as fh divides by it.
PreviewPlayerBox::Window PreviewPlayerBox::windowIn(QSizeF box, double a, QSizeF crop, ExportSettings::Point reframe) {
    const double W = box.width(), H = box.height();
    const double fw = std::min(H * a, W), fh = fw / a;
    const QRectF picture((W - fw) / 2, (H - fh) / 2, fw, fh);
    const double c = crop.width() / std::max(crop.height(), 1.0);
    const QSizeF size = a > c ? QSizeF(c * fh, fh) : QSizeF(fw, fw / c);
    const auto centre = [](double min, double length, double fraction, double extent) {
        const double c = min + length * fraction;
        // The upper bound is applied last. Unlike std::clamp, this stays defined when rounding
        // leaves the lower bound a hair above the upper, as can happen where the window fills the
        // picture.
        return std::min(std::max(c, min + extent / 2), min + length - extent / 2);
    };
    const double cx = centre(picture.left(), fw, reframe.x, size.width());
    const double cy = centre(picture.top(), fh, reframe.y, size.height());
    return {picture, QRectF(QPointF(cx - size.width() / 2, cy - size.height() / 2), size)};
}

ExportSettings::Point PreviewPlayerBox::dragged(const Window& g, ExportSettings::Point start, QPointF translation) {
    const double fw = g.picture.width(), fh = g.picture.height();
    // Half the window as a fraction of the picture, the closest its centre may come to an edge. A
    // window 101.25 wide in a picture 320 wide gives hx = 0.158, so x stays within 0.158 and
    // 0.842; along a side it fills, the half is 0.5 and the centre is pinned to the middle.
    const double hx = g.window.width() / 2 / fw, hy = g.window.height() / 2 / fh;
    const double px = start.x + translation.x() / fw, py = start.y + translation.y() / fh;
    return {std::min(1 - hx, std::max(px, hx)), std::min(1 - hy, std::max(py, hy))};
}

PreviewPlayerBox::PreviewPlayerBox(PreviewPlayer& player, QWidget* parent)
    : QWidget(parent), player_(player), display_(new QTimer(this)), hover_(new HoverFade(this)) {
    // Qt then clears nothing before painting, so paintEvent has to cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a button held, or the open hand would not appear over the window.
    setMouseTracking(true);
    setToolTip(QStringLiteral("Play preview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scrub_ = new ScrubBar([this](double fraction) { player_.seek(fraction); }, this);
    scrub_->hide();
    display_->setTimerType(Qt::PreciseTimer);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen, or one reporting 1 Hz or less, counts as 60 Hz. The interval is in whole
    // milliseconds: 17 at 60 Hz, 8 at 120 Hz.
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    display_->setInterval(static_cast<int>(std::lround(1000 / rate)));
    connect(display_, &QTimer::timeout, this, &PreviewPlayerBox::step);
    connect(&player_, &PreviewPlayer::changed, this, &PreviewPlayerBox::playerChanged);
    // The strip's opacity depends on the hover amount while paused, so each step of the fade has
    // to reach the scrub bar as well.
    connect(hover_, &HoverFade::changed, this, &PreviewPlayerBox::playerChanged);
}

PreviewPlayerBox::~PreviewPlayerBox() = default;

bool PreviewPlayerBox::hovering() const { return hover_->hovering(); }

double PreviewPlayerBox::hoverAmount() const { return hover_->amount(); }

double PreviewPlayerBox::stripOpacity() const { return player_.isPlaying() ? 1 : hover_->amount(); }

// The reverse of the strip: the control is full while paused and, during playback, appears only
// with the pointer over the box.
double PreviewPlayerBox::controlOpacity() const { return player_.isPlaying() ? hover_->amount() : 1; }

void PreviewPlayerBox::paintCastShadow(QPainter& painter, const QRectF& box) {
    paintShadow(painter, box, 10, QColor(0, 0, 0, 77), QPointF(0, 4), QStringLiteral("previewBox"), [box](QPainter& shape) {
        QPainterPath path;
        path.addRoundedRect(box, 9, 9);
        shape.fillPath(path, Qt::black);
    });
}

void PreviewPlayerBox::setShowsVideo(bool showsVideo) {
    if (showsVideo == showsVideo_) return;
    showsVideo_ = showsVideo;
    update();
}

void PreviewPlayerBox::setProjectAspect(double aspect) {
    if (aspect == projectAspect_) return;
    projectAspect_ = aspect;
    update();
}

void PreviewPlayerBox::setCrop(std::optional<QSizeF> crop) {
    if (crop == crop_) return;
    crop_ = crop;
    if (!crop_) unsetCursor();
    update();
}

void PreviewPlayerBox::setReframe(ExportSettings::Point reframe) {
    if (reframe == reframe_) return;
    reframe_ = reframe;
    update();
}

std::optional<QRectF> PreviewPlayerBox::windowRect() const {
    if (!crop_ || !showsVideo_) return std::nullopt;
    return windowIn(size(), projectAspect_, *crop_, reframe_).window;
}

void PreviewPlayerBox::showEvent(QShowEvent*) {
    if (player_.engine().lastFrame()) {
        frame_ = player_.engine().lastFrame();
        // This QImage wraps the pixels without copying them, so frame_ must be kept for as long as
        // image_ is in use, and the two are replaced together.
        image_ = QImage(frame_->pixels->data(), frame_->width, frame_->height, frame_->bytesPerLine,
                        QImage::Format_ARGB32_Premultiplied);
    }
    display_->start();
}

void PreviewPlayerBox::hideEvent(QHideEvent*) { display_->stop(); }

void PreviewPlayerBox::step() {
    PlaybackEngine& engine = player_.engine();
    if (std::optional<av::VideoFrame> next = engine.frameForDisplay()) {
        frame_ = std::move(next);
        image_ = QImage(frame_->pixels->data(), frame_->width, frame_->height, frame_->bytesPerLine,
                        QImage::Format_ARGB32_Premultiplied);
        update();
    } else if (!engine.hasItem() && frame_) {
        frame_.reset();
        // Cleared along with the frame, as it would otherwise point at pixels that may have been
        // freed.
        image_ = QImage();
        update();
    }
    if (player_.isPlaying()) engine.tick();
}

void PreviewPlayerBox::playerChanged() {
    scrub_->setProgress(player_.progress());
    const double strip = stripOpacity();
    scrub_->setOpacity(strip);
    // Hidden rather than just transparent, so that an invisible bar does not catch clicks meant
    // for the box.
    scrub_->setVisible(strip > 0);
    update();
}

void PreviewPlayerBox::placeScrub() { scrub_->setGeometry(10, height() - 6 - 22, std::max(0, width() - 20), 22); }

void PreviewPlayerBox::resizeEvent(QResizeEvent*) { placeScrub(); }

void PreviewPlayerBox::enterEvent(QEnterEvent*) {
    hover_->setHovering(true);
    playerChanged();
}

void PreviewPlayerBox::leaveEvent(QEvent*) {
    hover_->setHovering(false);
    unsetCursor();
    playerChanged();
}

void PreviewPlayerBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressAt_ = event->position();
    const std::optional<QRectF> window = windowRect();
    // Decided once at the press, so a drag goes on when the pointer leaves the window, and one
    // begun outside does not pick it up.
    pressOnWindow_ = window && window->contains(event->position());
    dragStart_.reset();
}

void PreviewPlayerBox::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<QRectF> window = windowRect();
    if (!pressAt_) {
        if (window && window->contains(event->position()))
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
        return;
    }
    // The window is asked for again because the crop or the video may have been switched off since
    // the press; crop_ is dereferenced below.
    if (!pressOnWindow_ || !window) return;
    const QPointF translation = event->position() - *pressAt_;
    if (!dragStart_) {
        // Less than one pixel of movement still counts as a click, so a slight tremble does not
        // keep the release from toggling playback.
        if (std::hypot(translation.x(), translation.y()) < 1) return;
        dragStart_ = reframe_;
    }
    const Window geometry = windowIn(size(), projectAspect_, *crop_, reframe_);
    // The whole way from the press is applied to the reframe at the drag's start, not step by
    // step. A pointer pushed past the edge therefore has to come back the same distance before the
    // window follows. Only the sizes in geometry matter here, so the window's own movement does
    // not feed back.
    reframe_ = dragged(geometry, *dragStart_, translation);
    // reframe_ is already updated, so a listener that hands the same point back to setReframe ends
    // at its equality check.
    if (onReframe) onReframe(reframe_);
    update();
}

void PreviewPlayerBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
    // Read before the reset below, which forgets the drag.
    const bool wasDrag = dragStart_.has_value();
    pressAt_.reset();
    dragStart_.reset();
    // Letting go outside the box abandons the click.
    if (!wasDrag && rect().contains(event->position().toPoint())) player_.togglePlay();
}

void PreviewPlayerBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Behind the rounded corners, what the sheet shows there: its colour and the box's own shadow. The box
    // paints all of itself, so a new frame repaints nothing beneath it.
    painter.fillRect(rect(), Palette::sheetColor());
    paintCastShadow(painter, QRectF(rect()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(rect(), Qt::black);

    if (showsVideo_) {
        if (!image_.isNull()) {
            const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            // The frame is opaque: copied, not blended.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(target, image_);
            // Blending has to return before the shade is drawn, or its translucent black would
            // replace the picture instead of darkening it.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (crop_) {
            const Window geometry = windowIn(size(), projectAspect_, *crop_, reframe_);
            QPainterPath shade;
            // The window lies within the picture and so is covered twice, which the odd-even rule
            // leaves unfilled: only the part cut away is darkened.
            shade.setFillRule(Qt::OddEvenFill);
            shade.addRect(geometry.picture);
            shade.addRect(geometry.window);
            painter.fillPath(shade, QColor(0, 0, 0, 153));
            painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Drawn in by half the pen's width of 1.5, so the outline stays inside the window.
            painter.drawRect(geometry.window.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    } else {
        Glyph::paint(painter, QRectF(rect()), "waveform", 30, QFont::Light, Palette::textFaintColor());
    }

    const double hover = hover_->amount();
    if (const double strip = stripOpacity(); strip > 0) {
        // Behind the strip's whole stack, whose flexible space fills the box above the bar.
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.55f));
        painter.setOpacity(strip);
        painter.fillRect(rect(), fade);
        painter.setOpacity(1);
    }
    if (const double control = controlOpacity(); control > 0) {
        const char* symbol = player_.isPlaying() ? "pause.fill" : "play.fill";
        const double scale = 1 + 0.08 * hover;
        painter.save();
        // With the origin at the centre, the symbol grows evenly in all directions: from 52 to
        // 56.16 at full hover.
        painter.translate(QRectF(rect()).center());
        painter.scale(scale, scale);
        painter.setOpacity(control);
        const QRectF box(-26, -26, 52, 52);
        paintShadow(painter, box, 6, QColor(0, 0, 0, 128), QPointF(), QStringLiteral("previewControl|") + QLatin1String(symbol),
                    [&](QPainter& shadow) { Glyph::paint(shadow, box, symbol, 26, QFont::Bold, Qt::black); });
        Glyph::paint(painter, box, symbol, 26, QFont::Bold, Qt::white);
        painter.restore();
    }
    // Lifts the rounded clip, which would otherwise cut into the border's outer edge.
    painter.restore();

    painter.setPen(QPen(Palette::inkColor(0.14 + 0.14 * hover), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset lays the line of width 1 along whole pixels, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
}

}  // namespace lumivane
