#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

#include "export/ExportSettings.h"
#include "platform/av/MediaReader.h"

class QPainter;
class QTimer;

namespace lumivane {

class HoverFade;
class PreviewPlayer;
class ScrubBar;

// The export sheet's framed preview: the preview player's picture fitted on black (or the "waveform"
// symbol for a sound-only export), a play control while paused or hovered, a scrub strip while playing
// or hovered, and, when the export cuts another shape out of the picture, the reframing window: the
// picture outside it darkened, the window outlined and dragged to move the crop's centre.
//
// What hovering changes eases out over 0.12 s: the play control grows by 8 % (and shows while playing),
// the edge darkens, the scrub strip fades in. The strip's gradient runs down the whole box, clear at the
// top to black at 55 % at the bottom. The box casts a soft shadow (black at 30 %, radius 10, 4 down):
// what falls outside the box is painted by the sheet it lies on (paintCastShadow), what falls into its
// corners by the box itself.
//
// A click plays or pauses; a press on the window or on the scrub bar is theirs. Each display frame the
// box takes the engine's frame to show and, while playing, lets the engine keep time (tick).
//
// Thread contract: main thread only.
class PreviewPlayerBox : public QWidget {
    Q_OBJECT

public:
    // Where the picture and the crop's window lie in a box of that size, for a picture of that aspect,
    // an output of that size and a crop centre (normalised to the picture).
    struct Window {
        QRectF picture;
        QRectF window;
    };
    static Window windowIn(QSizeF box, double projectAspect, QSizeF crop, ExportSettings::Point reframe);
    // The crop centre after a drag by `translation` from `start`, held inside the picture.
    static ExportSettings::Point dragged(const Window& geometry, ExportSettings::Point start, QPointF translation);

    PreviewPlayerBox(PreviewPlayer& player, QWidget* parent = nullptr);
    ~PreviewPlayerBox() override;

    void setShowsVideo(bool showsVideo);
    void setProjectAspect(double aspect);
    void setCrop(std::optional<QSizeF> crop);
    void setReframe(ExportSettings::Point reframe);
    // Called with each new crop centre while the window is dragged.
    std::function<void(ExportSettings::Point)> onReframe;

    bool showsVideo() const { return showsVideo_; }
    const std::optional<QSizeF>& crop() const { return crop_; }
    ExportSettings::Point reframe() const { return reframe_; }
    bool hovering() const;
    // How far the hover's changes have come, 0 to 1.
    double hoverAmount() const;
    // How strongly the scrub strip and the play control show now, 0 to 1.
    double stripOpacity() const;
    double controlOpacity() const;
    // The shadow a box cast in `box` (its rectangle in the painter's coordinates).
    static void paintCastShadow(QPainter& painter, const QRectF& box);
    ScrubBar& scrubBar() const { return *scrub_; }
    // The window's rectangle now; none without a crop.
    std::optional<QRectF> windowRect() const;

    QSize sizeHint() const override { return {388, 218}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void step();
    void playerChanged();
    void placeScrub();

    PreviewPlayer& player_;
    ScrubBar* scrub_;
    QTimer* display_;
    bool showsVideo_ = true;
    double projectAspect_ = 16.0 / 9;
    std::optional<QSizeF> crop_;
    ExportSettings::Point reframe_;
    HoverFade* hover_;
    std::optional<av::VideoFrame> frame_;
    QImage image_;  // wraps frame_'s pixels
    // A press: where, and whether it is on the window; dragStart once it has moved 1 pt.
    std::optional<QPointF> pressAt_;
    bool pressOnWindow_ = false;
    std::optional<ExportSettings::Point> dragStart_;
};

}  // namespace lumivane
