#pragma once

#include <QWidget>

#include <functional>

namespace lumivane {

class HoverFade;

// The preview's thin progress bar: a white track at 25 %, the played part in white and an accent
// playhead, each a little taller while hovered (growing over 0.12 s) or dragged. A press seeks at once and
// a drag keeps seeking: onSeek gets x / width, unclamped (the player clamps). The box it lies in fades
// it with its strip (setOpacity).
//
// Thread contract: main thread only.
class ScrubBar : public QWidget {
    Q_OBJECT

public:
    explicit ScrubBar(std::function<void(double)> onSeek, QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    bool dragging() const { return dragging_; }
    bool hovering() const;
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void seekAt(double x);

    std::function<void(double)> onSeek_;
    double progress_ = 0;
    bool dragging_ = false;
    double opacity_ = 1;
    HoverFade* hover_;
};

}  // namespace lumivane
