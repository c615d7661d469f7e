#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A square button showing one symbol (a Glyph at 0.46 of the side, medium weight, moved down by
// `nudge`). The symbol is the theme's text colour when active or hovered, else the dim text colour;
// behind it a rounded square (radius 7) is ink at 0.1 when active, ink at the theme's hover opacity
// while hovered, and nothing otherwise. Hover changes fade over 0.12 s. Disabled, the whole button is
// drawn at 35 % and ignores clicks. `help` is the tooltip: name the shortcut in it when there is one.
//
// It takes no keyboard focus: keys belong to the shortcuts, and every icon button's command has one.
//
// Thread contract: main thread only.
class IconButton : public ChromeButton {
    Q_OBJECT

public:
    static constexpr double disabledOpacity = 0.35;

    IconButton(QString symbol, double size, QString help, std::function<void()> action = {},
               QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(QString symbol);
    bool active() const { return active_; }
    void setActive(bool active);
    double nudge() const { return nudge_; }
    void setNudge(double nudge);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    bool active_ = false;
    double nudge_ = 0;
};

}  // namespace lumivane
