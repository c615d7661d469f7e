#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>

namespace lumivane {

// A label of the settings tabs: the interface font at `size` and `weight`, its colour read from the
// active palette through `color` each time it paints, so a theme change needs no rebuild of it.
class SettingsText : public QLabel {
    Q_OBJECT

public:
    SettingsText(QString text, double size, QFont::Weight weight, std::function<QColor()> color,
                 QWidget* parent = nullptr);

    void setColor(std::function<QColor()> color);
    // Wraps onto as many lines as it needs.
    void setWrapping(bool wrap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> color_;
};

}  // namespace lumivane
