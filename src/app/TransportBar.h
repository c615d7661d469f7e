#pragma once

#include <QWidget>

#include <functional>
#include <optional>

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

    void previousEdit();
    void nextEdit();

protected:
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
};

}  // namespace lumivane
