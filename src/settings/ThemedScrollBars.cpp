/*
 * Writes the palette's ink colours into a Qt style sheet and sets it on both scroll bars of an
 * area. The colours go in as fixed numbers, so a sheet does not follow the theme by itself: the
 * first call for an area also connects it to the store's redrawNeeded, which builds and sets both
 * sheets again.
 */
#include "settings/ThemedScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "settings/Palette.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// Alpha is written as a fraction with three decimals: opaque black gives "rgba(0, 0, 0, 1.000)".
QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

// The style sheet of one bar: `along` is "vertical" or "horizontal".
QString barStyle(const QString& along) {
    const bool vertical = along == QLatin1String("vertical");
    const QString thickness = vertical ? QStringLiteral("width") : QStringLiteral("height");
    const QString length = vertical ? QStringLiteral("min-height") : QStringLiteral("min-width");
    const QString inset = vertical ? QStringLiteral("2px 3px 2px 3px") : QStringLiteral("3px 2px 3px 2px");
    // The handle's margin comes out of the 11px thickness: 3px on either side leaves a handle 5px
    // thick.
    return QStringLiteral(
               "QScrollBar:%1 { background: transparent; border: none; margin: 0; %2: 11px; }"
               "QScrollBar::handle:%1 { background: %3; border-radius: 2px; margin: %4; %5: 28px; }"
               "QScrollBar::handle:%1:hover, QScrollBar::handle:%1:pressed { background: %6; }"
               "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { border: none; background: none; %2: 0; }"
               "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
        .arg(along, thickness, rgba(Palette::inkColor(0.2)), inset, length, rgba(Palette::inkColor(0.34)));
}

void styleBars(QAbstractScrollArea& area) {
    area.verticalScrollBar()->setStyleSheet(barStyle(QStringLiteral("vertical")));
    area.horizontalScrollBar()->setStyleSheet(barStyle(QStringLiteral("horizontal")));
}

}  // namespace

void themeScrollBars(QAbstractScrollArea& area) {
    styleBars(area);
    // Once an area: its bars follow each later change of theme by themselves.
    static const char* const following = "lumivaneBarsFollowTheTheme";
    // The mark sits on the area itself, so a repeated call restyles the bars without adding a
    // second connection.
    if (area.property(following).toBool()) return;
    area.setProperty(following, true);
    // The area is the context object, so Qt drops the connection with it and the captured pointer
    // is not used after its end.
    QObject::connect(&ThemeStore::shared(), &ThemeStore::redrawNeeded, &area, [bars = &area] { styleBars(*bars); });
}

}  // namespace lumivane
