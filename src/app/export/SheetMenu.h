#pragma once

#include <QString>

#include "settings/ChromeButton.h"

class QMenu;

namespace lumivane {

// A full-width pop-up menu drawn like a sheet field: an optional accent symbol, the label on one line
// (cut short when long), and a chevron at the trailing edge. A click, Space or Return opens its menu
// below it; the menu's actions set the sheet's state themselves.
//
// Thread contract: main thread only.
class SheetMenu : public ChromeButton {
    Q_OBJECT

public:
    SheetMenu(QString label, QString symbol = {}, double height = 28, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    void setLabel(QString label);
    const QString& symbol() const { return symbol_; }
    void setSymbol(QString symbol);
    // The menu shown on a click; the owner fills it (again) before it opens through aboutToShow.
    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString symbol_;
    double height_;
    QMenu* menu_;
};

}  // namespace lumivane
