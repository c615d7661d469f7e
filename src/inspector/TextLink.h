#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A button that is only a word of text (a section header's action, such as "Reset"): 11.5 points,
// medium weight, the accent colour while hovered and the dim text colour otherwise (fading over
// 0.12 s). A click, or Space while it has the keyboard focus, runs `action`.
//
// Thread contract: main thread only.
class TextLink : public ChromeButton {
    Q_OBJECT

public:
    TextLink(QString title, std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Replaces what a click runs.
    void setAction(std::function<void()> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> action_;
};

}  // namespace lumivane
