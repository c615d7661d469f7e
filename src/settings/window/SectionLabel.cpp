/*
 * Upper-cases the text before SettingsText gets it, then adds letter spacing in pixels to the font
 * the base has set.
 */
#include "settings/window/SectionLabel.h"

#include "settings/Palette.h"

namespace lumivane {

SectionLabel::SectionLabel(const QString& text, double spacing, QWidget* parent)
    : SettingsText(text.toUpper(), 10, QFont::DemiBold, &Palette::textFaintColor, parent) {
    QFont face = font();
    face.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(face);
}

}  // namespace lumivane
