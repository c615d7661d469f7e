#pragma once

#include <QWidget>

namespace lumivane {

class SettingsText;
class SwitchToggle;

// A switch with its title (13 semibold) and note (11.5 dim, wrapping) at the left, padded 14; on its own
// card when `boxed`.
class ToggleRow : public QWidget {
    Q_OBJECT

public:
    ToggleRow(const QString& title, const QString& note, bool on, bool boxed, QWidget* parent = nullptr);

    SwitchToggle* toggle() const { return toggle_; }
    SettingsText* note() const { return note_; }
    // Disabled and drawn at 40 % when `on` is false.
    void setActive(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool boxed_;
    SettingsText* note_;
    SwitchToggle* toggle_;
};

}  // namespace lumivane
