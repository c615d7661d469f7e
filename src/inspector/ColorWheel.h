#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "model/ColorGrade.h"

namespace lumivane {

class DragEscape;
class HoverFade;

// One tint wheel of the Grade section: a 78 × 78 wheel (field-colour disc, a 3-point hue ring running
// clockwise from red at the right, a faint cross, and a dot 11 across, 13 while dragged, at the point:
// accent while tinted, else white) with the title under it, 7 apart, across the width it is given. The
// title is the text colour while tinted, else dim. Tooltip "Drag to tint shadows. Double-click to reset."
//
// A drag (from 2 points of movement) reports a point for every move: the pointer's offset from the
// centre over the radius (31), kept on the rim beyond it, (0, 0) within 6 % of the centre, else in
// hundredths; y grows downwards. Its end calls `onEnd`; Escape during it calls `onCancel` and ends it.
// A double click reports (0, 0) and then ends, once each. From the keyboard: the arrows move the point by
// 0.01 (0.1 with Shift), Delete resets it; each key is a change and an end.
//
// Thread contract: main thread only.
class ColorWheel : public QWidget {
    Q_OBJECT

public:
    static constexpr double wheelSize = 78;
    static constexpr double radius = wheelSize / 2 - 8;

    explicit ColorWheel(QString title, QWidget* parent = nullptr);
    ~ColorWheel() override;

    std::function<void(WheelPoint)> onChange;
    std::function<void()> onEnd;
    std::function<void()> onCancel;

    const QString& title() const { return title_; }
    WheelPoint point() const { return point_; }
    void setPoint(WheelPoint point);
    bool active() const { return point_ != WheelPoint{}; }
    bool dragging() const { return dragging_; }
    // The wheel's square inside the view.
    QRectF wheelRect() const;

    // The point for a pointer at `at` in the wheel's own square.
    static WheelPoint pointAt(QPointF at);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void report(WheelPoint point);
    void end();
    void cancel();

    QString title_;
    WheelPoint point_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool cancelled_ = false;
    QPointF pressAt_;
    HoverFade* hover_;
    std::unique_ptr<DragEscape> escape_;
};

}  // namespace lumivane
