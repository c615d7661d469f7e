#pragma once

namespace lumivane {

// One level meter's reading in decibels, −60 (silence) to about 0 (full scale).
struct MeterReading {
    double level = -60;
    double peak = -60;  // held, then falling
    bool clipped = false;  // the newest level reached −0.1 dB

    static MeterReading silent() { return {}; }
    friend bool operator==(const MeterReading&, const MeterReading&) = default;
};

}  // namespace lumivane
