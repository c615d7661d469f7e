#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A text command of the toolbar, 24 high with 9 points either side of its title: the dim text colour, the
// text colour and the hover wash under the pointer. Disabled it is drawn at 40 % and ignores clicks.
// Takes no focus.
//
// Thread contract: main thread only.
class TextAction : public ChromeButton {
    Q_OBJECT

public:
    static constexpr double disabledOpacity = 0.4;

    TextAction(QString title, QString help, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

}  // namespace lumivane
