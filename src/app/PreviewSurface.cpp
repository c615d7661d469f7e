/*
 * Shows the playback engine's frames, polled by a timer that runs at the screen's refresh rate
 * while the surface is visible. Each step fetches a frame, wraps its pixels without copying them
 * and lets the editor tick. A frame is painted only while its shape matches the surface; otherwise
 * a plain fill is shown. Size changes are reported to the editor once resizing has settled.
 */
#include "app/PreviewSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <memory>

#include "app/ViewerGeometry.h"
#include "editor/EditorModel.h"
#include "playback/PlaybackEngine.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// In hertz, for when there is no screen or it reports a rate of 1 or less.
constexpr double fallbackRefreshRate = 60;

void releasePixels(void* holder) { delete static_cast<std::shared_ptr<std::vector<std::uint8_t>>*>(holder); }

}  // namespace

// An opaque frame wraps as RGB32, which Qt copies row by row where it lands 1:1; premultiplied ARGB goes
// through its blending, spread over its thread pool.
QImage wrapFrame(const av::VideoFrame& frame) {
    // Rejects a frame whose buffer is too small for its stated size, since QImage would read past
    // the end. At 1920 × 1080 with 7680 bytes per line it must hold 8,294,400 bytes; the product
    // is taken in size_t to avoid int overflow.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.bytesPerLine < frame.width * 4 ||
        frame.pixels->size() < std::size_t(frame.bytesPerLine) * std::size_t(frame.height))
        return {};
    // QImage does not own the pixels it is given. This extra shared_ptr keeps them alive until the
    // last QImage sharing them is gone, when releasePixels deletes it.
    auto* holder = new std::shared_ptr<std::vector<std::uint8_t>>(frame.pixels);
    return QImage(frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine,
                  frame.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied, &releasePixels, holder);
}

PreviewSurface::PreviewSurface(EditorModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("viewerSurface"));
    // Qt no longer clears the background first, so paintEvent has to cover the whole area on every
    // path.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PreviewSurface::step);
    sizeTimer_.setSingleShot(true);
    sizeTimer_.setInterval(sizeSettleMs);
    connect(&sizeTimer_, &QTimer::timeout, this, &PreviewSurface::reportSize);
}

void PreviewSurface::reportSize() {
    // Rounded up to whole device pixels: 801 wide at a scale of 1.25 is 1001.25 and is reported as
    // 1002.
    const double scale = devicePixelRatioF();
    editor_.setViewerPixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
}

void PreviewSurface::step() {
    PlaybackEngine& engine = editor_.engine();
    // With no new frame the current one stays up as long as the engine has an item. Once the item
    // is gone the surface is cleared a single time, as current_ is empty from then on.
    if (auto frame = engine.frameForDisplay()) {
        showFrame(std::move(frame));
    } else if (!engine.hasItem() && current_) {
        showFrame(std::nullopt);
    }
    editor_.tick();
}

void PreviewSurface::showFrame(std::optional<av::VideoFrame> frame) {
    current_ = std::move(frame);
    image_ = current_ ? wrapFrame(*current_) : QImage();
    refreshShown();
}

void PreviewSurface::setEmptyShowsBackground(bool shows) {
    if (shows == emptyShowsBackground_) return;
    emptyShowsBackground_ = shows;
    update();
}

void PreviewSurface::refreshShown() {
    // image_ is kept even when its shape does not fit, so a later resize can bring it back without
    // a new frame.
    const bool matches = !image_.isNull() &&
                         viewer_geometry::matchesAspect(image_.width(), image_.height(), width(), height());
    QImage next = matches ? image_ : QImage();
    if (next.isNull() && shown_.isNull()) return;
    shown_ = std::move(next);
    update();
}

void PreviewSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (shown_.isNull()) {
        painter.fillRect(rect(), emptyShowsBackground_ ? Palette::bgColor() : QColor(Qt::black));
        return;
    }
    const double scale = devicePixelRatioF();
    const double pixelsWide = width() * scale, pixelsHigh = height() * scale;
    // At a scale of 1.5 a surface 1000 wide has 1500 pixels, so frames 1498 to 1502 wide count as
    // exact and are not resampled.
    if (std::abs(shown_.width() - pixelsWide) <= 2 && std::abs(shown_.height() - pixelsHigh) <= 2) {
        // Drawn at the surface's size: copied pixel for pixel, and a strip it leaves is black.
        QImage exact = shown_;
        exact.setDevicePixelRatio(scale);
        // RGB32 has no transparency, so drawing over gives the same pixels as replacing them.
        if (exact.format() == QImage::Format_RGB32) painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(0, 0), exact);
        // A frame 1498 wide at 1.5 ends at about 998.7, and the strip up to 1000 is filled.
        const double right = shown_.width() / scale, bottom = shown_.height() / scale;
        if (right < width()) painter.fillRect(QRectF(right, 0, width() - right, height()), Qt::black);
        if (bottom < height()) painter.fillRect(QRectF(0, bottom, width(), height() - bottom), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), shown_);
}

void PreviewSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Puts up the engine's last frame at once instead of waiting for the next step.
    if (!current_ && editor_.engine().lastFrame()) showFrame(editor_.engine().lastFrame());
    const QScreen* screen = this->screen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : fallbackRefreshRate;
    // 60 Hz gives 17 ms and 144 Hz gives 7; the lower bound of 1 keeps the timer from running
    // without a pause.
    timer_.start(std::max(1, int(std::lround(1000 / rate))));
}

void PreviewSurface::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // This also ends the editor ticks that step drives.
    timer_.stop();
}

void PreviewSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Restarts the wait on every resize, so a drag leads to one report at its end, while the shape
    // is checked again immediately.
    sizeTimer_.start();
    refreshShown();
}

}  // namespace lumivane
