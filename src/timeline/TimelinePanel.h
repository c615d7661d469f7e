#pragma once

#include <QWidget>

namespace lumivane {

class EditorModel;
class RowScaleBar;
class ThemeStore;
class TimelineCanvas;
class TimelineToolbar;
class TrackHeaders;
class ZoomScrollBar;

// The whole timeline area of the main window (object name "timeline"): the toolbar on top (44), the track
// header column on the left (176), the canvas with the row scale bar at its right edge (15), and the zoom
// bar along the bottom (15) ending in a 15 × 15 corner square under the row bar. Those sizes hold however
// small the panel gets; the canvas takes the rest. The panel only arranges its parts and paints the
// background; its parts observe the editor and call its commands. Everything is made once.
//
// Thread contract: main thread only.
class TimelinePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int barThickness = 15;

    explicit TimelinePanel(EditorModel& model, QWidget* parent = nullptr);
    TimelinePanel(EditorModel& model, ThemeStore& themes, QWidget* parent = nullptr);

    TimelineToolbar& toolbar() const { return *toolbar_; }
    TrackHeaders& headers() const { return *headers_; }
    TimelineCanvas& canvas() const { return *canvas_; }
    RowScaleBar& rowScaleBar() const { return *rowBar_; }
    ZoomScrollBar& zoomBar() const { return *zoomBar_; }
    QWidget& corner() const { return *corner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineToolbar* toolbar_;
    TrackHeaders* headers_;
    TimelineCanvas* canvas_;
    RowScaleBar* rowBar_;
    ZoomScrollBar* zoomBar_;
    QWidget* corner_;
};

}  // namespace lumivane
