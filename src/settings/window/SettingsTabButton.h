#pragma once

#include "settings/ChromeButton.h"

namespace lumivane {

// A tab of the settings window's bar: its symbol (20, in a 28 × 26 frame) over its title (13), padded
// 10 and 5, the text colour when selected and dim otherwise, on a rounded tile (radius 8) of ink at 0.1
// when selected, at 0.05 while hovered, else clear. The pointer's coming and going is reported through
// `hover` (true on enter, false on leave), since the window decides which tab is hovered.
class SettingsTabButton : public ChromeButton {
    Q_OBJECT

public:
    SettingsTabButton(QString title, QString symbol, std::function<void()> pick, std::function<void(bool)> hover,
                      QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    void setHovered(bool hovered);
    bool hoveredTab() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    QString symbol_;
    std::function<void(bool)> hover_;
    bool hovered_ = false;
};

}  // namespace lumivane
