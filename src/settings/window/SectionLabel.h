#pragma once

#include "settings/window/SettingsText.h"

namespace lumivane {

// A group caption of the settings tabs: the text upper-cased, 10 semibold, letter spacing `spacing`
// (1.4 for the tabs' groups, 1.5 for a section card's title), in the faint text colour.
class SectionLabel : public SettingsText {
    Q_OBJECT

public:
    explicit SectionLabel(const QString& text, double spacing = 1.4, QWidget* parent = nullptr);
};

}  // namespace lumivane
