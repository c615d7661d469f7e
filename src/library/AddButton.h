#pragma once

#include <QPoint>

#include "editor/DragPayload.h"
#include "settings/ChromeButton.h"

namespace lumivane {

class EditorModel;

// A 26-point square in the library's header that adds a text title or a solid at the playhead when
// clicked and carries one to the timeline when dragged ("lumivane:text" / "lumivane:solid"). Registered
// with the agent show as "addText" or "addSolid". Main thread.
class AddButton : public ChromeButton {
    Q_OBJECT

public:
    AddButton(EditorModel& editor, QString symbol, DragPayload payload, QString help, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    EditorModel& editor_;
    QString symbol_;
    DragPayload payload_;
    QPoint pressAt_;
};

}  // namespace lumivane
