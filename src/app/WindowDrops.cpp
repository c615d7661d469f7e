/*
 * Routes drags over the main window either to the timeline canvas or to the import of files. Each
 * enter, move and drop event first asks timelineCanvasUnderDrag where the pointer is; a hit hands
 * the payload to the TimelineDropTarget in canvas coordinates, and a miss falls back to the file
 * check. Two pieces of state follow the drag: onTimeline_, which says a canvas preview may need
 * clearing, and the model's importDropHover. Whichever route takes over switches the other's
 * display off, so the overlay and the preview do not show together.
 */
#include "app/WindowDrops.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "editor/EditorModel.h"
#include "platform/files/DroppedFiles.h"
#include "platform/files/FilePromise.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

WindowDropCatcher::WindowDropCatcher(EditorModel* model, QWidget* host) : QObject(host), model_(model), host_(host) {
    host_->setAcceptDrops(true);
}

QWidget* CanvasDropTarget::canvasWidget() const { return canvas; }

// `canvas` is a QPointer and turns null when the widget is destroyed, so a drag that outlives the
// canvas is refused here and in performDrop.
Qt::DropAction CanvasDropTarget::updateDropPreview(const QMimeData* data, QPointF point, bool fromThisProgram) {
    return canvas ? canvas->updateDropPreview(point, data, fromThisProgram) : Qt::IgnoreAction;
}

bool CanvasDropTarget::performDrop(const QMimeData* data, QPointF point, bool fromThisProgram) {
    return canvas && canvas->performDrop(point, data, fromThisProgram);
}

void CanvasDropTarget::clearDropPreview() {
    if (canvas) canvas->clearDropPreview();
}

TimelineDropTarget* WindowDropCatcher::timelineCanvasUnderDrag(QPoint hostPoint) const {
    TimelineDropTarget* target = canvas ? canvas() : nullptr;
    QWidget* widget = target ? target->canvasWidget() : nullptr;
    // Both positions below are mapped to the shared window, and mapTo needs that window to be an
    // ancestor, so a canvas in another window has to be turned away first.
    if (!widget || widget->window() != host_->window() || !widget->isVisible()) return nullptr;
    const QRect rect(widget->mapTo(host_->window(), QPoint(0, 0)), widget->size());
    const QPoint point = host_->mapTo(host_->window(), hostPoint);
    if (rect.contains(point)) return target;
    // With the canvas starting at x = 300, the strip covers 123 to 299. A point there maps to a
    // negative x in the canvas, which the target has to accept.
    const QRect strip(rect.left() - headerStripWidth, rect.top(), headerStripWidth, rect.height());
    return strip.contains(point) ? target : nullptr;
}

void WindowDropCatcher::dragEnter(QDragEnterEvent* event) { dragMoved(event, true); }

void WindowDropCatcher::dragMove(QDragMoveEvent* event) { dragMoved(event, false); }

void WindowDropCatcher::dragLeave() {
    leaveTimeline();
    setImportDropHover(false);
}

WindowDropCatcher::Route WindowDropCatcher::routeOverTimeline(QDragMoveEvent* event, bool entering) {
    // An entering drag is a new one, so a flag left by an earlier drag must not count for it.
    if (entering) onTimeline_ = false;
    const QPoint point = event->position().toPoint();
    if (TimelineDropTarget* target = timelineCanvasUnderDrag(point)) {
        setImportDropHover(false);
        onTimeline_ = true;
        QWidget* widget = target->canvasWidget();
        // source() is null when the drag began in another program.
        const Qt::DropAction action = target->updateDropPreview(event->mimeData(), widget->mapFrom(host_, event->position()),
                                                                    event->source() != nullptr);
        // The canvas's answer is both the action shown at the pointer and the acceptance, so a
        // refused payload over the timeline is not offered to the import route.
        event->setDropAction(action);
        event->setAccepted(action != Qt::IgnoreAction);
        return Route::onTimeline;
    }
    // Called on every move outside the canvas; it does work just on the first one after leaving.
    leaveTimeline();
    return Route::offTimeline;
}

void WindowDropCatcher::dragMoved(QDragMoveEvent* event, bool entering) {
    if (routeOverTimeline(event, entering) == Route::onTimeline) return;
    const QMimeData* data = event->mimeData();
    if (!carriesDroppedFiles(data)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    setImportDropHover(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void WindowDropCatcher::drop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (TimelineDropTarget* target = timelineCanvasUnderDrag(event->position().toPoint())) {
        // The flag is reset without clearDropPreview, so on this path ending the preview is left
        // to the target's performDrop.
        onTimeline_ = false;
        setImportDropHover(false);
        const bool done =
            target->performDrop(data, target->canvasWidget()->mapFrom(host_, event->position()), event->source() != nullptr);
        event->setDropAction(done ? Qt::CopyAction : Qt::IgnoreAction);
        event->setAccepted(done);
        return;
    }
    onTimeline_ = false;
    // Promises win over plain files; on this platform a local file and its picture never ride together.
    auto promises = droppedFilePromises(data);
    std::vector<std::filesystem::path> files;
    if (promises.empty()) files = loadDroppedFileURLs(data);
    // Cleared ahead of the early returns below, so the overlay goes whether or not the drop held
    // anything usable.
    setImportDropHover(false);
    if (promises.empty() && files.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!model_) return;
    if (!promises.empty())
        model_->receivePromisedFiles(std::move(promises));
    else
        model_->openFiles(files);
}

void WindowDropCatcher::leaveTimeline() {
    // The flag limits clearing to one call per departure. It is reset first, and the canvas may
    // already be gone by now.
    if (!onTimeline_) return;
    onTimeline_ = false;
    if (TimelineDropTarget* target = canvas ? canvas() : nullptr) target->clearDropPreview();
}

void WindowDropCatcher::setImportDropHover(bool value) {
    // Move events come in a stream; comparing first keeps them from setting the same value again
    // and again.
    if (model_ && model_->importDropHover() != value) model_->setImportDropHover(value);
}

}  // namespace lumivane
