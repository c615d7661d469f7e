#pragma once

#include <QWidget>

#include "settings/window/SettingsCard.h"

namespace lumivane {

// A titled card of the General tab: the title as a caption (upper-cased, 10 semibold, spacing 1.5,
// faint, 2 in from the leading side), 7 above an outlined card of radius 10 holding the content.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    SettingsCard* card() const { return card_; }

private:
    SettingsCard* card_;
};

}  // namespace lumivane
