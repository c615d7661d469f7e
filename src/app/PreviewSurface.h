#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "platform/av/MediaReader.h"

namespace lumivane {

class EditorModel;

// The viewer's picture and the heartbeat of playback. While it is shown in a window a precise timer
// steps once per refresh of its screen: each step takes the playback engine's newest frame, shows it
// when its shape matches the surface's (within 2 %; otherwise black, never stretched), clears to black
// when nothing comes and no timeline is loaded, and then ticks the editor, which moves the playhead, the
// clock and the meters. A hidden surface does not step, so nothing ticks; shown again it draws the
// engine's last frame at once.
//
// The frame's pixels are wrapped, not copied (the shared buffer is kept alive with the frame), and drawn
// into the surface, which is opaque: only it repaints per frame. The surface tells the editor its size in
// device pixels once it has kept it for a quarter of a second (a window being dragged larger asks for no
// new timeline at every step), and the timeline is then drawn at that size: a frame of the surface's own
// size (within two pixels, the render size's even sides) is copied as it is, any other is scaled.
//
// Thread contract: main thread only.
class PreviewSurface : public QWidget {
    Q_OBJECT

public:
    explicit PreviewSurface(EditorModel& editor, QWidget* parent = nullptr);

    // One refresh: the engine's frame, then the editor's tick.
    void step();
    bool stepping() const { return timer_.isActive(); }
    // The picture drawn now; null when the surface is black.
    const QImage& shownImage() const { return shown_; }
    const std::optional<av::VideoFrame>& currentFrame() const { return current_; }
    // How long the surface keeps a size before the editor hears of it (ms).
    static constexpr int sizeSettleMs = 250;
    // Shows this frame (or black for none) until the next one.
    void showFrame(std::optional<av::VideoFrame> frame);
    // Without a frame, paint the theme's background in place of black (the empty edit's prompt, in the
    // theme's colours, lies on it).
    void setEmptyShowsBackground(bool shows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshShown();
    // Tells the editor the surface's size in device pixels.
    void reportSize();

    EditorModel& editor_;
    QTimer timer_;
    QTimer sizeTimer_;  // runs while a new size settles
    std::optional<av::VideoFrame> current_;
    QImage image_;  // wraps current_'s pixels
    QImage shown_;  // image_ when it matches the surface's shape, else null
    bool emptyShowsBackground_ = false;
};

// Wraps the frame's pixels in an image without copying; the image keeps the pixel buffer alive.
QImage wrapFrame(const av::VideoFrame& frame);

}  // namespace lumivane
