#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace lumivane {

// A child of a window over its whole client area, raised over the window's views, that never takes a
// click or the focus: clicks reach the views underneath. It paints nothing but what `paint` draws,
// clipped to the region being repainted, antialiased. Whoever moves what it paints updates only the
// region that changed. Main thread only.
class WindowOverlay : public QWidget {
public:
    WindowOverlay(QWidget* window, std::function<void(QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace lumivane
