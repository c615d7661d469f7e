#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app/TransportMath.h"

namespace lumivane {

class EditorModel;
class IconButton;
class TimecodeField;

// The 76-point strip under the viewer's picture. On the left the playhead time as an editable field and
// the edit's duration; on the right the loop toggle, the output level meters (left and right), the
// viewer zoom menu and the full-screen toggle; centred over the whole width previous edit, back one frame,
// play/pause, forward one frame and next edit. Everything it shows follows the editor; the time field
// redraws only when the clock's frame changes.
//
// The two sides never run into the centre group: in a narrow bar the duration moves under the time, the
// centre group moves off the middle into the room left between the sides, and then the meters, the zoom
// menu, the time, the loop toggle and the full-screen toggle are left out in that order
// (transport::planBar).
//
// Thread contract: main thread only.
class TransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 76;

    // `zoom` and `setZoom` are the viewer's zoom (none is Fit): the menu reads and sets it.
    TransportBar(EditorModel& editor, std::function<std::optional<double>()> zoom,
                 std::function<void(std::optional<double>)> setZoom, QWidget* parent = nullptr);

    TimecodeField* timeField() const { return time_; }
    QWidget* playButton() const { return play_; }
    IconButton* loopButton() const { return loop_; }
    IconButton* fullScreenButton() const { return fullScreen_; }
    QWidget* zoomButton() const { return zoomButton_; }
    QString zoomText() const;
    QString durationText() const;
    // Where the duration text is drawn; empty while it is left out. Beside the time it stands on the
    // time's baseline (durationBaseline, in the bar); under it, on its own line.
    QRect durationRect() const { return durationRect_; }
    double durationBaseline() const { return durationBaseline_; }
    const transport::BarPlan& plan() const { return plan_; }

    void previousEdit();
    void nextEdit();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutControls();
    void followProject();
    void followViewerOnly();
    void stepFrames(int frames);
    void chooseZoom();

    EditorModel& editor_;
    std::function<std::optional<double>()> zoom_;
    std::function<void(std::optional<double>)> setZoom_;
    TimecodeField* time_;
    QWidget* play_;
    IconButton* previous_;
    IconButton* back_;
    IconButton* forward_;
    IconButton* next_;
    IconButton* loop_;
    IconButton* fullScreen_;
    QWidget* meters_;
    QWidget* zoomButton_;
    transport::BarPlan plan_;
    QRect durationRect_;
    double durationBaseline_ = 0;
};

}  // namespace lumivane
