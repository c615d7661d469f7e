#pragma once

#include <QWidget>

class QLineEdit;

namespace lumivane {

class Preferences;
class SettingsText;
class SwitchToggle;

// "Model on this computer": the address and model name of an OpenAI-compatible server on loopback
// ("localModelURL", "localModelName") and whether it reads pictures ("localModelImages"). An address
// off this computer is refused (nothing stored, a warning shown); an empty one removes the setting.
class LocalModelRow : public QWidget {
    Q_OBJECT

public:
    static constexpr auto noneText =
        "None set. Describing what you want, and keywords for what pictures show, need an OpenAI-compatible "
        "server on this computer (such as http://127.0.0.1:8080/v1).";
    static constexpr auto refusedText =
        "Only an address on this computer works here (127.0.0.0/8, ::1 or localhost).";

    explicit LocalModelRow(Preferences& preferences, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return address_; }
    QLineEdit* nameField() const { return name_; }
    SwitchToggle* imagesSwitch() const { return images_; }
    SettingsText* status() const { return status_; }
    bool refused() const { return refused_; }

    // Stores what the fields hold (run when either field's editing ends).
    void commit();

private:
    void showStatus();

    Preferences& preferences_;
    QLineEdit* address_;
    QLineEdit* name_;
    SwitchToggle* images_;
    SettingsText* status_;
    bool refused_ = false;
};

}  // namespace lumivane
