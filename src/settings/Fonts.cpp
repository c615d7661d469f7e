#include "settings/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace lumivane {

namespace {

QFont sized(QFont font, double size, QFont::Weight weight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont interfaceFont(double size, QFont::Weight weight) { return sized(QGuiApplication::font(), size, weight); }

QFont monospacedDigitFont(double size, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    return sized(font, size, weight);
}

QFont monospacedFont(double size, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

}  // namespace lumivane
