#pragma once

#include "model/ColorMath.h"

namespace lumivane {

// The hand-built colour functions behind the looks that numbers alone cannot make, and the steps they
// share. Each maps a colour to a colour; the looks' inputs lie in 0...1.

// A soft push of hue, saturation and value on the hues around a centre, strongest at the centre and for
// saturated colours (full effect from saturation 0.4 on); greys pass unchanged.
struct HueBand {
    double centre = 0;            // degrees
    double width = 0;             // degrees either side; the push fades to nothing there
    double hueShift = 0;          // degrees
    double saturationTarget = 1;  // factor at full strength
    double valueTarget = 1;       // factor at full strength
};

RGB applyHueBand(const RGB& c, const HueBand& band);

// Adds a shadow triple weighted by (1 − luma)² and then a highlight triple weighted by luma², clamping
// after each.
RGB splitTone(const RGB& c, const RGB& shadows, const RGB& highlights);

// Blends each channel toward smoothstep by 2 × amount (a negative amount flattens), clamped.
RGB sCurve(const RGB& c, double amount);

// Scales each channel's distance from the luma by k, clamped.
RGB saturate(const RGB& c, double k);

RGB goldenHourPixelFunction(const RGB& c);
RGB filmPrintPixelFunction(const RGB& c);  // output in 0.035...1, not clamped after its final lift
RGB pastelPixelFunction(const RGB& c);
RGB bleachBypassPixelFunction(const RGB& c);

}  // namespace lumivane
