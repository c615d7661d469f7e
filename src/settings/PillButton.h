#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// The program's rounded text button (toolbar, export sheet, assistant popover, settings): the title in
// the interface font, 11.5 semibold, on a capsule 28 high, padded 15 left and right (18 when large).
//
//   prominent   a capsule in the text colour with the title in onText (light on dark themes, dark on
//               the light one), no outline; hovering darkens it a little
//   large       button colour, buttonHover while hovered, ink outline at 5 %
//   otherwise   ink at 8 %, 14 % while hovered, ink outline at 5 %
//
// Hover changes fade over 0.12 s. Disabled, it is drawn at 40 % and ignores clicks and its shortcut
// (setShortcut, as on any button). Tab reaches it and Space presses it; focus from Tab shows as an accent ring.
//
// Thread contract: main thread only.
class PillButton : public ChromeButton {
    Q_OBJECT

public:
    static constexpr double capsuleHeight = 28;
    static constexpr double disabledOpacity = 0.4;

    PillButton(QString title, bool prominent = false, bool large = false, std::function<void()> action = {},
               QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }
    bool large() const { return large_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule's fill at rest and hovered, for the current theme.
    QColor restingFill() const;
    QColor hoveredFill() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QFont titleFont() const;

    bool prominent_;
    bool large_;
    QStaticText title_;
    QFont titleLaidOutIn_;
};

}  // namespace lumivane
