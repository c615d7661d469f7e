#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "settings/ChromeButton.h"

namespace lumivane {

// The small toggle inside the Speed field (the speed ramp) and the Scale field (the zoom move): 18 × 18,
// a rounded square (radius 4) of the accent at 0.16 when on, else ink at 0.12 while hovered and 0.06
// at rest, with the RampGlyph (11 × 8) stroked 1.4 wide, round caps and joins, in the accent when on and
// the dim text colour when off. Tooltip: `help` when given, else "Remove the speed ramp" when on and
// "Speed ramp: ease into and out of the speed" when off. A click runs the action.
//
// Thread contract: main thread only.
class RampButton : public ChromeButton {
    Q_OBJECT

public:
    static constexpr double lineWidth = 1.4;

    RampButton(bool on, std::optional<QString> help, std::function<void()> action, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    // A tooltip that replaces the two default ones; none gives them back.
    void setHelp(std::optional<QString> help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();

    bool on_;
    std::optional<QString> help_;
};

}  // namespace lumivane
