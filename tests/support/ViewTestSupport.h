#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>

#include "settings/AppTheme.h"
#include "settings/ThemeStore.h"

// Helpers for tests of views (executables linking lumivane_settings and Qt Widgets): the theme to draw
// in, pictures of a widget alone, and the pointer coming and going (offscreen there is no real pointer,
// so QTest's moves produce no enter or leave events).

namespace lumivane::testsupport {

// Draws every view in `theme` from now on (the palette accessors and Qt's own palette).
inline void useTheme(AppTheme theme) {
    setActiveTheme(theme);
    QApplication::setPalette(ThemeStore::qtPalette(theme));
}

// The widget drawn on nothing (transparent where it paints nothing), at 1:1.
inline QImage renderAlone(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The highest opacity anywhere in the picture, 0 to 255.
inline int strongestAlpha(const QImage& image) {
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

// The pointer comes onto / leaves the widget.
inline void enter(QWidget& widget, QPointF at = {2, 2}) {
    QEnterEvent event(at, widget.mapTo(widget.window(), at), widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
}
inline void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace lumivane::testsupport
