#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "inspector/MenuField.h"

namespace lumivane {

class FontList;

// The Text section's font button: drawn as a MenuField (28 tall) labelled with the family, "System" for
// the empty one. A click (or Space) opens a popup holding a new FontList (empty query) under the button,
// its leading edge on the button's. A pick calls `onPick` with the family and then closes the popup;
// closing it any other way picks nothing.
//
// Thread contract: main thread only.
class FontPicker : public MenuField {
    Q_OBJECT

public:
    FontPicker(QString selection, std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
    ~FontPicker() override;

    const QString& selection() const { return selection_; }
    void setSelection(const QString& family);

    void open();
    // The list while the popup is open, else null.
    FontList* list() const;
    QWidget* popup() const { return popup_; }

private:
    QString selection_;
    std::function<void(const QString&)> onPick_;
    QPointer<QWidget> popup_;
};

}  // namespace lumivane
