#pragma once

#include <array>
#include <memory>

#include "platform/color/PackedCube.h"

namespace lumivane {

// How high-dynamic-range pictures (HLG or PQ) become the editor's standard-dynamic-range BT.709, the
// usual mapping for it (ITU-R BT.2408):
//
// 1. The signal to display light: PQ by its own curve (absolute, in cd/m²); HLG by its inverse OETF and
//    its OOTF for a 1,000 cd/m² display (system gamma 1.2, on the luminance of the source's primaries).
// 2. HDR reference white, 203 cd/m² (HLG 75 %, PQ 58 %), becomes SDR white: light is counted in units
//    of it.
// 3. BT.2020 primaries to BT.709 with the gamut matrix; colours the matrix leaves outside BT.709 (a
//    channel below 0) are soft-clipped towards the grey of their own luminance: saturation (1 − min ÷
//    luminance, 1 at the gamut's edge) is kept up to 0.96 and rolled off smoothly above (k + (1 − k) ×
//    x ÷ (1 + x)), so no channel is cut or wraps and more saturated stays more saturated.
// 4. Highlights: reference white takes SDR white, so nothing brighter has any room left in level; what
//    rolls off between reference white and the stream's peak (HLG nominally 1,000 cd/m²; PQ its
//    mastering display's peak, else 1,000) is colour. Above reference white a colour keeps its hue and
//    saturation with its largest channel at white, then loses saturation smoothly (smoothstep over the
//    stops between reference white and the peak) until the peak shows white. Channels are never cut one
//    by one, which would turn bright skin and skies yellow. Colours below reference white are kept.
// 5. BT.709 display light to its signal with BT.1886's gamma (2.4).
//
// The mapping is applied to pictures as a colour cube over the source's R'G'B' signal, built once per
// distinct mapping (cube()), whose grid has a node at reference white's signal.
struct HdrToSdr {
    enum class Transfer { hlg, pq };

    Transfer transfer = Transfer::hlg;
    bool wideGamut = true;  // BT.2020 primaries; false for BT.709 ones
    double peak = 1000;     // cd/m²: the brightest the stream holds

    static constexpr double referenceWhite = 203;  // cd/m²
    static constexpr double hlgDisplayPeak = 1000;  // cd/m², the display HLG's OOTF is taken for
    static constexpr int cubeSize = 65;

    // The signal of reference white: HLG 0.75, PQ 0.5807.
    double referenceSignal() const;

    // One colour: the source's R'G'B' signal (0...1) to BT.709 R'G'B' (0...1).
    std::array<double, 3> toBT709(const std::array<double, 3>& signal) const;

    // The mapping as a cube over the signal, cubeSize³ entries. Made once per distinct mapping (the peak
    // taken to the nearest cd/m²) and kept; any thread.
    std::shared_ptr<const PackedCube> cube() const;
};

}  // namespace lumivane
