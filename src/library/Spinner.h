#pragma once

#include <QObject>

#include <functional>

class QColor;
class QPainter;
class QPointF;
class QVariantAnimation;

namespace lumivane {

// The library's small indeterminate progress mark: twelve spokes round a circle, fading from the head
// back, that step round clockwise one spoke at a time, a whole turn each 0.96 s. Its time is a looping
// Qt animation, so the mark turns only while it runs and a test drives it through the animation
// driver. Each move of the spokes calls `stepped`. Main thread only.
class Spinner : public QObject {
public:
    static constexpr int spokes = 12;
    static constexpr int turnMilliseconds = 960;

    explicit Spinner(QObject* parent = nullptr);

    std::function<void()> stepped;

    void setRunning(bool running);
    bool running() const;
    // The spoke the head is on, 0 … spokes − 1.
    int step() const { return step_; }
    // The mark as it stands now, `radius` from its centre to the spokes' outer ends.
    void paint(QPainter& painter, QPointF centre, double radius, const QColor& colour) const;

private:
    QVariantAnimation* turn_;
    int step_ = 0;
};

}  // namespace lumivane
