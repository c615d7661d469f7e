#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A text toggle of the toolbar, 24 high with 10 points either side of its title. On, the title is the dim
// text colour (the text colour under the pointer); off, the dim text colour at 20 % (60 % under the
// pointer). The pointer shows the hover wash behind it. Takes no focus.
//
// Thread contract: main thread only.
class ToggleChip : public ChromeButton {
    Q_OBJECT

public:
    ToggleChip(QString title, QString help, std::function<void()> action, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool on_ = false;
};

}  // namespace lumivane
