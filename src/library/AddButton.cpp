/*
 * Paints a small library button that adds its payload at the playhead when clicked and starts a
 * system drag once the pointer has travelled far enough. mousePressEvent stores where the press
 * began, and mouseMoveEvent measures the distance from there, so both must see the gesture.
 */
#include "library/AddButton.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/DragMimeData.h"
#include "editor/EditorModel.h"
#include "settings/Glyph.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"

namespace lumivane {

AddButton::AddButton(EditorModel& editor, QString symbol, DragPayload payload, QString help, QWidget* parent)
    : ChromeButton([&editor, payload] { editor.addAtPlayhead(payload); }, parent),
      editor_(editor),
      symbol_(std::move(symbol)),
      payload_(payload) {
    setToolTip(help);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    MagicAnchors::put(payload.kind == DragPayload::Kind::text ? QStringLiteral("addText") : QStringLiteral("addSolid"),
                      this);
}

void AddButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backing;
    backing.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(backing, hoverBlend(Qt::transparent, Palette::inkColor(Palette::current().hoverAlpha)));
    Glyph::paint(painter, QRectF(rect()), symbol_.toStdString(), 12, QFont::Medium,
                 hoverBlend(Palette::textDimColor(), Palette::textColor()));
}

void AddButton::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position().toPoint();
    ChromeButton::mousePressEvent(event);
}

void AddButton::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) {
        ChromeButton::mouseMoveEvent(event);
        return;
    }
    // The press has become a drag, so the button must not stay down while exec below waits for the
    // drop.
    setDown(false);
    editor_.beginDrag(payload_);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, hence the release. Qt deletes the QDrag itself
    // once the drag is over, so it must not be deleted here.
    drag->setMimeData(dragMimeData(dragString(payload_)).release());
    drag->exec(Qt::CopyAction);
}

}  // namespace lumivane
