#include "app/MagicPopoverWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "settings/Palette.h"

namespace lumivane {

namespace {

QPointer<MagicPopoverWindow>& shown() {
    static QPointer<MagicPopoverWindow> popover;
    return popover;
}

}  // namespace

MagicPopoverWindow::MagicPopoverWindow() : QWidget(nullptr, Qt::Popup) {
    setObjectName(QStringLiteral("magicPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
}

MagicPopoverWindow* MagicPopoverWindow::current() { return shown(); }

MagicPopoverWindow* MagicPopoverWindow::openBelow(QWidget* anchor) {
    if (!shown()) shown() = new MagicPopoverWindow;
    MagicPopoverWindow* popover = shown();
    popover->resize(popover->sizeHint());
    if (anchor) {
        // Centred under the button, kept on the button's screen.
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        QRect frame(QPoint(below.x() - popover->width() / 2, below.y()), popover->size());
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        }
        popover->move(frame.topLeft());
    }
    popover->show();
    popover->activateWindow();
    popover->setFocus();
    return popover;
}

QSize MagicPopoverWindow::sizeHint() const { return {panelWidth, 2 * padding + 26}; }

void MagicPopoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    painter.setPen(Palette::inkColor(0.1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace lumivane
