#pragma once

#include <QColor>

#include <cstdint>

#include "model/Enums.h"
#include "model/Rgba.h"
#include "settings/AppTheme.h"

namespace lumivane {

// The colours of one theme: 31 opaque sRGB colours (0xRRGGBB) and two opacities.
//
// Views never keep a colour: they call the accessors below each time they paint, so that a theme
// change shows at the next repaint. Thin lines and hover fills are `ink` at `strokeAlpha` and
// `hoverAlpha`. `bg` and `laneAlt` are equal in every theme. Clips drawn in the theme's colours are
// filled `video` (video and image), `audio` (sound) or `textClip` (text and solid); `sheet` is the export
// sheet's background; level meters light `meterLow` below the warning range over unlit `well`.
//
// Thread contract: main thread only, except forTheme() of dark, grey, amber or light and the fixed
// colours, which may be read anywhere.
struct Palette {
    std::uint32_t bg;
    std::uint32_t panel;
    std::uint32_t lane;
    std::uint32_t laneAlt;
    std::uint32_t raised;
    std::uint32_t field;
    std::uint32_t ink;
    double strokeAlpha;
    double hoverAlpha;
    std::uint32_t text;
    std::uint32_t textDim;
    std::uint32_t textFaint;
    std::uint32_t onText;
    std::uint32_t accent;
    std::uint32_t video;
    std::uint32_t audio;
    std::uint32_t textClip;
    std::uint32_t clipStroke;
    std::uint32_t offline;
    std::uint32_t hint;
    std::uint32_t well;
    std::uint32_t control;
    std::uint32_t button;
    std::uint32_t buttonHover;
    std::uint32_t transport;
    std::uint32_t outline;
    std::uint32_t meterLow;
    std::uint32_t chip;
    std::uint32_t sheet;
    std::uint32_t sheetField;
    std::uint32_t sheetFieldHover;
    std::uint32_t sheetFieldStroke;
    std::uint32_t sheetLabel;

    // The palette of dark, grey, amber or light (auto gives the palette it resolves to now).
    static const Palette& forTheme(AppTheme theme);
    // The palette of activeTheme().
    static const Palette& current();

    // An sRGB colour of 0xRRGGBB with the given opacity.
    static QColor color(std::uint32_t rgb, double alpha = 1);

    // One accessor per colour of the active theme.
    static QColor bgColor();
    static QColor panelColor();
    static QColor laneColor();
    static QColor laneAltColor();
    static QColor raisedColor();
    static QColor fieldColor();
    static QColor inkColor(double alpha = 1);  // ink at that opacity
    static QColor textColor();
    static QColor textDimColor();
    static QColor textFaintColor();
    static QColor onTextColor();
    static QColor accentColor();
    static QColor videoColor();
    static QColor audioColor();
    static QColor textClipColor();
    static QColor clipStrokeColor();
    static QColor offlineColor();
    static QColor hintColor();
    static QColor wellColor();
    static QColor controlColor();
    static QColor buttonColor();
    static QColor buttonHoverColor();
    static QColor transportColor();
    static QColor outlineColor();
    static QColor meterLowColor();
    static QColor chipColor();
    static QColor sheetColor();
    static QColor sheetFieldColor();
    static QColor sheetFieldHoverColor();
    static QColor sheetFieldStrokeColor();
    static QColor sheetLabelColor();

    // Fixed colours that do not follow the theme: the level meter's segments above -3 dB (hot) and above
    // -12 dB (warm), and the clip fills for when the timeline does not draw in the theme's colours.
    static QColor meterHotColor();   // #FF4A1C
    static QColor meterWarmColor();  // #F2C14E
    static QColor clipKindColor(ClipKind kind);  // audio #2F6A47, solid #7A6428, text #664675, video and image #3A5A80

    // The opaque colour of a solid hairline: #1F1F1F in the dark theme, otherwise `panel` blended
    // toward `ink` by 0.0648 (grey, amber) or 0.0792 (light).
    static QColor hairlineSolidColor();
};

// `from` moved toward `to` by `fraction` (0 gives from, 1 gives to), alpha included.
QColor mixColors(const QColor& from, const QColor& to, double fraction);

// The red, green, blue and alpha of a colour in sRGB, each from 0 to 1; white for an invalid colour.
RGBA rgbaComponents(const QColor& color);

}  // namespace lumivane
