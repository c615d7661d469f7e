#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace lumivane {

// Paints what `draw` paints into a frame of `size` (in its own coordinates, origin at the top left)
// at `topLeft`, from a picture kept under `key` and made on first use. Antialiased curves are costly to
// draw again on every repaint (a theme switch repaints every control at once); a kept picture is a
// copy. The key must name everything the drawing depends on (colours included); the device pixel
// ratio is added here. The picture lands on whole device pixels. Under a painter that scales or rotates,
// it draws directly instead.
//
// Thread contract: main thread only.
void paintCached(QPainter& painter, const QPointF& topLeft, const QSizeF& size, const QString& key,
                 const std::function<void(QPainter&)>& draw);

}  // namespace lumivane
