#pragma once

#include "timeline/ThumbBar.h"

namespace lumivane {

class EditorModel;

// The vertical bar at the right edge of the timeline canvas: its scroll bar, and through its grips the
// row-height control. The top 26 points lie beside the ruler; the track runs below. Dragging the body
// scrolls the rows; dragging a grip picks the whole row height (30…110) whose thumb is nearest the wanted
// length, keeping the content at the middle of the visible rows in place; a press outside the thumb
// centres the thumb there first and then scrolls. Changes go through EditorModel::setViewport.
//
// Thread contract: main thread only.
class RowScaleBar : public ThumbBar {
    Q_OBJECT

public:
    static constexpr double topInset = 26;
    static constexpr double thumbThickness = 11;
    static constexpr double minimumThumb = 28;

    explicit RowScaleBar(EditorModel& model, QWidget* parent = nullptr);

    // What the bar draws now; positions along the track (0 is 26 points below the top).
    struct Geometry {
        double track = 1;        // T
        double visible = 40;     // V
        double middle = 0;       // D
        double canvas = 1;       // K
        double trueLength = 28;  // T × V ÷ K
        double length = 28;      // as drawn
        double start = 0;        // drawn start
    };
    Geometry metrics() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    double along(QPointF point) const override { return point.y(); }
    std::optional<BarZone> zoneAt(double position) const override;
    BarDrag begin(double pressY) override;
    void dragTo(double translation) override;

private:
    EditorModel& model_;
};

}  // namespace lumivane
