#pragma once

#include <QWidget>

namespace lumivane {

// The assistant's popover: a panel 380 points wide in the theme's panel colour that opens under the
// Magic button, its top edge on the button's bottom edge, and closes when the person clicks elsewhere or
// presses Escape. Until the assistant's own content lands it holds nothing but its padding.
//
// Thread contract: main thread only.
class MagicPopoverWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 380;
    static constexpr int padding = 14;

    // Opens the one popover under `anchor` (or brings it back there); returns it.
    static MagicPopoverWindow* openBelow(QWidget* anchor);
    // The open popover, or none.
    static MagicPopoverWindow* current();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MagicPopoverWindow();
};

}  // namespace lumivane
