#pragma once

#include <functional>

#include "settings/AppTheme.h"
#include "settings/ChromeButton.h"

namespace lumivane {

// One tile of the theme chooser: a miniature of the main window in the theme's palette (Auto shows the
// light palette on its left half and the dark one on its right), 56 high and as wide as the tile,
// rounded (radius 8) with an ink outline at 0.12; around it 3 of padding and a 2-wide ring (radius 10)
// in the accent colour when selected, ink at 0.25 while hovered, none otherwise; under it, 7 apart, the
// theme's title at 11.5 (semibold in the text colour when selected, regular and dim otherwise).
//
// A click runs `pick` (also on the selected tile: choosing the current theme again changes nothing in
// the store). The tile reports itself checked when selected; Tab reaches it and Space picks it.
//
// Thread contract: main thread only.
class ThemeChoice : public ChromeButton {
    Q_OBJECT

public:
    static constexpr double pictureHeight = 56;
    static constexpr double padding = 3;
    static constexpr double spacing = 7;

    ThemeChoice(AppTheme theme, bool selected, std::function<void()> pick, QWidget* parent = nullptr);

    AppTheme theme() const { return theme_; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);

    // The miniature's rectangle inside the tile.
    QRectF pictureRect() const;
    // The ring's colour now (transparent when there is none).
    QColor ringColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}  // selection comes from the store, not from clicks

private:
    QFont titleFont() const;

    AppTheme theme_;
};

}  // namespace lumivane
