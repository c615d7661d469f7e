/*
 * Turns mouse events into a begin, drag and finish sequence that subclasses fill in. The drag
 * state lives in the subclass and is read through dragging(), so a successful beginDrag must make
 * it true and finishDrag must make it false. Otherwise later moves would be taken for the wrong
 * kind, or a drag would be finished twice.
 */
#include "inspector/GraphPlot.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace lumivane {

GraphPlot::GraphPlot(QWidget* parent) : QWidget(parent) {
    setFixedHeight(static_cast<int>(plotHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the hover cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void GraphPlot::layOut(QWidget& editor, GraphPlot* plot, QWidget* leading, QWidget* trailing) {
    // The layout is installed on the editor, which must not have one yet, and makes the three
    // widgets its children.
    auto* column = new QVBoxLayout(&editor);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(5);
    column->addWidget(plot);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(leading);
    bottom->addStretch(1);
    bottom->addWidget(trailing);
    column->addLayout(bottom);
}

void GraphPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A left press during a drag continues it instead of starting another.
    if (!dragging() && !beginDrag(event->position())) return;
    dragTo(event->position());
}

void GraphPlot::mouseMoveEvent(QMouseEvent* event) {
    if (dragging()) {
        if (event->buttons() & Qt::LeftButton) dragTo(event->position());
        // Returning here keeps the cursor as it was for the whole drag.
        return;
    }
    setCursor(cursorAt(event->position()));
}

void GraphPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging()) finishDrag();
}

void GraphPlot::leaveEvent(QEvent* event) {
    if (!dragging()) setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void GraphPlot::hideEvent(QHideEvent* event) {
    // A plot taken off screen mid-drag still ends its drag once.
    if (dragging()) finishDrag();
    QWidget::hideEvent(event);
}

}  // namespace lumivane
