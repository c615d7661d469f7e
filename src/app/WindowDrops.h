#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace lumivane {

class EditorModel;
class TimelineCanvas;

// What the window's drop catcher asks of the timeline canvas when a drag is over it. Points are in the
// canvas's own coordinates.
class TimelineDropTarget {
public:
    virtual ~TimelineDropTarget() = default;
    // The canvas widget; its window and geometry decide whether a drag is over the timeline.
    virtual QWidget* canvasWidget() const = 0;
    // Shows where the dragged items would land; the action the canvas allows (Qt::IgnoreAction: none).
    // fromThisProgram: the drag started in this program (its payload may be the editor's own).
    virtual Qt::DropAction updateDropPreview(const QMimeData* data, QPointF point, bool fromThisProgram) = 0;
    virtual bool performDrop(const QMimeData* data, QPointF point, bool fromThisProgram) = 0;
    virtual void clearDropPreview() = 0;
};

// The program's timeline canvas as the catcher's drop target.
class CanvasDropTarget final : public TimelineDropTarget {
public:
    QPointer<TimelineCanvas> canvas;

    QWidget* canvasWidget() const override;
    Qt::DropAction updateDropPreview(const QMimeData* data, QPointF point, bool fromThisProgram) override;
    bool performDrop(const QMimeData* data, QPointF point, bool fromThisProgram) override;
    void clearDropPreview() override;
};

// The main window's drop handling for everything that no view under the pointer takes itself. Over the
// timeline canvas, and over the 177-pixel strip of track headers left of it, the drag is handed to the
// canvas; anywhere else a drag of files shows the library's drop overlay (importDropHover) and a drop
// receives promised files or opens the files (EditorModel::openFiles: a project opens, media imports).
// A drag of anything else (a library item's text) is refused outside the timeline.
//
// The host (the window's content, which accepts drops) hands it its drag events, so ordinary clicks,
// drags and scrolling never meet it.
//
// Thread contract: main thread only.
class WindowDropCatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int headerStripWidth = 177;  // the track headers and their hairline

    WindowDropCatcher(EditorModel* model, QWidget* host);

    // The live timeline canvas; none while there is none (every drag then counts as outside).
    std::function<TimelineDropTarget*()> canvas;

    bool onTimeline() const { return onTimeline_; }
    // The canvas under a point of the host, or none: over the canvas itself or the strip left of it, in
    // the same window.
    TimelineDropTarget* timelineCanvasUnderDrag(QPoint hostPoint) const;

    // The host's drag events.
    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);

private:
    enum class Route { offTimeline, onTimeline };
    Route routeOverTimeline(QDragMoveEvent* event, bool entering);
    void dragMoved(QDragMoveEvent* event, bool entering);
    void leaveTimeline();
    void setImportDropHover(bool value);

    QPointer<EditorModel> model_;
    QWidget* host_;
    bool onTimeline_ = false;
};

}  // namespace lumivane
