#pragma once

#include <QObject>

namespace lumivane {

// The timeline's zoom, scroll positions, row height and visible size, in points. Views bind to the
// signals; every change of zoom and scroll goes through EditorModel::setViewport, which applies the
// limits. The canvas writes viewWidth and viewHeight when its size changes.
//
// Thread contract: main thread only.
class TimelineViewState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    double pps() const { return pps_; }  // points per second of timeline
    double scrollX() const { return scrollX_; }
    double scrollY() const { return scrollY_; }  // top of the view in row coordinates
    double rowHeight() const { return rowHeight_; }
    double viewWidth() const { return viewWidth_; }
    double viewHeight() const { return viewHeight_; }

    // Each setter publishes only when the value differs.
    void setPps(double value);
    void setScrollX(double value);
    void setScrollY(double value);
    void setRowHeight(double value);
    void setViewWidth(double value);
    void setViewHeight(double value);

    // The rows have not been fitted to the view yet (cleared by the canvas on its first layout).
    bool needsInitialCentering = true;

signals:
    void ppsChanged();
    void scrollXChanged();
    void scrollYChanged();
    void rowHeightChanged();
    void viewWidthChanged();
    void viewHeightChanged();

private:
    double pps_ = 80;
    double scrollX_ = 0;
    double scrollY_ = 0;
    double rowHeight_ = 62;
    double viewWidth_ = 900;
    double viewHeight_ = 300;
};

}  // namespace lumivane
