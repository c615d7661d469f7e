#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#ifdef QT_WIDGETS_LIB
#include <QWidget>
#endif

#include <filesystem>
#include <string>

namespace lumivane::testsupport {

// Pictures of views, for a person to look at: build/test-screens/ in the build folder, made by the test
// run (every test executable gets its path as LUMIVANE_TEST_SCREENS). Name each picture after the view
// and its state ("splitter-dragging-light"); a later run overwrites it. The widget helpers are there
// for test executables that link Qt Widgets.

inline std::filesystem::path testScreensFolder() {
#ifdef LUMIVANE_TEST_SCREENS
    const std::filesystem::path folder = LUMIVANE_TEST_SCREENS;
#else
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumivane-test-screens";
#endif
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Writes `image` as "<name>.png" into the folder; returns the file's path, or an empty path when the
// picture could not be written.
inline std::filesystem::path saveScreen(const QImage& image, const std::string& name) {
    const std::filesystem::path file = testScreensFolder() / (name + ".png");
    return image.save(QString::fromStdString(file.string()), "PNG") ? file : std::filesystem::path();
}

#ifdef QT_WIDGETS_LIB
// The widget as it is drawn now, children included, `scale` times larger; transparent where nothing
// paints.
inline QImage renderScaled(QWidget& widget, double scale = 2) {
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    widget.render(&painter);
    return image;
}

// The widget as it is drawn now, at twice the scale (small chrome is easier to judge), written as
// "<name>.png".
inline std::filesystem::path saveScreen(QWidget& widget, const std::string& name, double scale = 2) {
    return saveScreen(renderScaled(widget, scale), name);
}

// The widget as it shows in its window: the window drawn and cut to the widget's place, so that what
// the widget leaves unpainted shows the panel behind it, as on screen.
inline std::filesystem::path saveScreenInPlace(QWidget& widget, const std::string& name, double scale = 2) {
    QWidget& window = *widget.window();
    const QRect place(widget.mapTo(&window, QPoint()), widget.size());
    const QImage whole = renderScaled(window, scale);
    return saveScreen(whole.copy(QRectF(QPointF(place.topLeft()) * scale, QSizeF(place.size()) * scale).toRect()), name);
}
#endif

}  // namespace lumivane::testsupport
