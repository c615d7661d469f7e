#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A small text button that can show an active state (the Text section's "Bold"): the label in 10
// points, medium weight, 10 points of padding either side, 26 tall, on a rounded rectangle (radius 7).
// Active: accent text on the accent at 0.16, whatever the hover. Otherwise the text colour on ink at
// the theme's hover opacity while hovered, and the dim text colour on the field colour at rest. A
// click runs the action.
//
// Thread contract: main thread only.
class Chip : public ChromeButton {
    Q_OBJECT

public:
    Chip(QString label, bool active, std::function<void()> action, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    void setLabel(const QString& label);

    // The text and fill colours drawn now.
    QColor textColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_;
};

}  // namespace lumivane
