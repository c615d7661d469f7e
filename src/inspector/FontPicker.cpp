/*
 * Opens a FontList in a popup below the field in place of the menu that MenuField would show. Each
 * opening builds a new popup from `selection_`, so an open list does not follow a later
 * `setSelection`. A pick goes only to `onPick_`; the label and `selection_` change when the owner
 * calls `setSelection`.
 */
#include "inspector/FontPicker.h"

#include <QVBoxLayout>

#include <utility>

#include "inspector/FontList.h"

namespace lumivane {

namespace {

QString shownName(const QString& family) { return family.isEmpty() ? QStringLiteral("System") : family; }

}  // namespace

FontPicker::FontPicker(QString selection, std::function<void(const QString&)> onPick, QWidget* parent)
    : MenuField(shownName(selection), 28, std::nullopt, parent), selection_(std::move(selection)),
      onPick_(std::move(onPick)) {
    // A popup of its own in place of the field's menu.
    setMenu(nullptr);
    setPopupMode(QToolButton::DelayedPopup);
    setToolTip("Font");
    connect(this, &QToolButton::clicked, this, &FontPicker::open);
}

FontPicker::~FontPicker() {
    if (popup_) popup_->deleteLater();
}

void FontPicker::setSelection(const QString& family) {
    selection_ = family;
    setLabel(shownName(family));
}

FontList* FontPicker::list() const { return popup_ ? popup_->findChild<FontList*>() : nullptr; }

void FontPicker::open() {
    // A popup left from an earlier click is discarded first, so that `popup_` refers to the newest
    // one.
    if (popup_) popup_->deleteLater();
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<FontPicker> self(this);
    auto* list = new FontList(selection_, [self, popup](const QString& family) {
        if (self && self->onPick_) self->onPick_(family);
        popup->close();
    }, popup);
    column->addWidget(list);
    popup_ = popup;
    // The popup's top left corner goes 4 below the field's lower edge, in screen coordinates
    // because a popup is a window.
    popup->move(mapToGlobal(QPoint(0, height() + 4)));
    popup->show();
}

}  // namespace lumivane
