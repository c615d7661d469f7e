#include "settings/Palette.h"

#include <array>

namespace lumivane {

namespace {

// Field order as declared: bg, panel, lane, laneAlt, raised, field, ink, strokeAlpha, hoverAlpha, text, …
constexpr std::array<Palette, 4> palettes{{
    // dark
    {0x0A0A0A, 0x111111, 0x0D0D0D, 0x0A0A0A, 0x1A1A1A, 0x181818, 0xFFFFFF, 0.085, 0.07, 0xF2F2F0, 0x9A9A96,
     0x5C5C59, 0x0A0A0A, 0xFF4A1C, 0x1E1E1E, 0x151515, 0x1B1B1B, 0x2C2C2C, 0x5A1F1F, 0x3E3E3C, 0x262626,
     0x3A3A3A, 0x242424, 0x2E2E2E, 0x161616, 0x2C2C2C, 0xD9D9D6, 0xC9C9C5, 0x141414, 0x1E1E1E, 0x262626,
     0x2E2E2E, 0xA8A8A4},
    // grey
    {0x1C1C1C, 0x232323, 0x1F1F1F, 0x1C1C1C, 0x2D2D2D, 0x2A2A2A, 0xFFFFFF, 0.09, 0.07, 0xF2F2F0, 0xA6A6A2,
     0x6F6F6C, 0x1C1C1C, 0xFF4A1C, 0x333333, 0x2A2A2A, 0x303030, 0x444444, 0x6A2A2A, 0x585856, 0x383838,
     0x4C4C4C, 0x363636, 0x404040, 0x2A2A2A, 0x444444, 0xD9D9D6, 0xCFCFCB, 0x262626, 0x303030, 0x383838,
     0x424242, 0xAEAEAA},
    // amber
    {0x100B06, 0x18120A, 0x130E08, 0x100B06, 0x261C10, 0x22190E, 0xFFE8CC, 0.09, 0.075, 0xF7E7CF, 0xB39B7C,
     0x76634C, 0x140E07, 0xFFA43A, 0x2E2316, 0x21180D, 0x2A1F13, 0x45341F, 0x5E2414, 0x5A4830, 0x352816,
     0x523F27, 0x33261A, 0x403021, 0x21190F, 0x3E3022, 0xE6D6BD, 0xD8C6AA, 0x1A140C, 0x261D13, 0x30251A,
     0x3A2D1F, 0xB8A182},
    // light
    {0xE3E3E0, 0xF4F4F2, 0xEAEAE7, 0xE3E3E0, 0xFFFFFF, 0xFFFFFF, 0x000000, 0.11, 0.055, 0x1C1C1B, 0x5F5F5B,
     0x98988F, 0xFFFFFF, 0xF0451A, 0x6A6A67, 0x73736F, 0x6A6A67, 0x5A5A57, 0x9A3A30, 0x9E9E99, 0xD5D5D1,
     0xC6C6C1, 0xE4E4E1, 0xDADAD6, 0xE6E6E3, 0xC4C4BF, 0x8C8C87, 0x3A3A38, 0xF4F4F2, 0xFFFFFF, 0xF8F8F6,
     0xD3D3CE, 0x5F5F5B},
}};

const Palette& paletteOf(AppTheme resolved) {
    switch (resolved) {
    case AppTheme::grey: return palettes[1];
    case AppTheme::amber: return palettes[2];
    case AppTheme::light: return palettes[3];
    default: return palettes[0];
    }
}

}  // namespace

const Palette& Palette::forTheme(AppTheme theme) { return paletteOf(resolvedTheme(theme)); }

const Palette& Palette::current() { return paletteOf(activeTheme()); }

QColor Palette::color(std::uint32_t rgb, double alpha) {
    QColor c(static_cast<QRgb>(rgb));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor Palette::bgColor() { return color(current().bg); }
QColor Palette::panelColor() { return color(current().panel); }
QColor Palette::laneColor() { return color(current().lane); }
QColor Palette::laneAltColor() { return color(current().laneAlt); }
QColor Palette::raisedColor() { return color(current().raised); }
QColor Palette::fieldColor() { return color(current().field); }
QColor Palette::inkColor(double alpha) { return color(current().ink, alpha); }
QColor Palette::textColor() { return color(current().text); }
QColor Palette::textDimColor() { return color(current().textDim); }
QColor Palette::textFaintColor() { return color(current().textFaint); }
QColor Palette::onTextColor() { return color(current().onText); }
QColor Palette::accentColor() { return color(current().accent); }
QColor Palette::videoColor() { return color(current().video); }
QColor Palette::audioColor() { return color(current().audio); }
QColor Palette::textClipColor() { return color(current().textClip); }
QColor Palette::clipStrokeColor() { return color(current().clipStroke); }
QColor Palette::offlineColor() { return color(current().offline); }
QColor Palette::hintColor() { return color(current().hint); }
QColor Palette::wellColor() { return color(current().well); }
QColor Palette::controlColor() { return color(current().control); }
QColor Palette::buttonColor() { return color(current().button); }
QColor Palette::buttonHoverColor() { return color(current().buttonHover); }
QColor Palette::transportColor() { return color(current().transport); }
QColor Palette::outlineColor() { return color(current().outline); }
QColor Palette::meterLowColor() { return color(current().meterLow); }
QColor Palette::chipColor() { return color(current().chip); }
QColor Palette::sheetColor() { return color(current().sheet); }
QColor Palette::sheetFieldColor() { return color(current().sheetField); }
QColor Palette::sheetFieldHoverColor() { return color(current().sheetFieldHover); }
QColor Palette::sheetFieldStrokeColor() { return color(current().sheetFieldStroke); }
QColor Palette::sheetLabelColor() { return color(current().sheetLabel); }

QColor Palette::meterHotColor() { return color(0xFF4A1C); }
QColor Palette::meterWarmColor() { return color(0xF2C14E); }

QColor Palette::clipKindColor(ClipKind kind) {
    switch (kind) {
    case ClipKind::audio: return color(0x2F6A47);
    case ClipKind::solid: return color(0x7A6428);
    case ClipKind::text: return color(0x664675);
    case ClipKind::video:
    case ClipKind::image: break;
    }
    return color(0x3A5A80);
}

QColor Palette::hairlineSolidColor() {
    const AppTheme theme = activeTheme();
    if (theme == AppTheme::dark) return color(0x1F1F1F);
    return mixColors(panelColor(), inkColor(), theme == AppTheme::light ? 0.0792 : 0.0648);
}

QColor mixColors(const QColor& from, const QColor& to, double fraction) {
    const auto mix = [fraction](float a, float b) { return static_cast<float>(a * (1 - fraction) + b * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

RGBA rgbaComponents(const QColor& color) {
    if (!color.isValid()) return {1, 1, 1, 1};
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

}  // namespace lumivane
