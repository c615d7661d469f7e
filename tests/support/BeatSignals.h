#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// Music whose beats are known: clicks, a kick drum, or a drum loop, at a steady tempo from `first` on.
enum class BeatKind {
    clicks,  // 30 ms bursts of 1.5 kHz, the first of every four twice as loud, over a quiet 220 Hz tone
    kick,    // a kick drum (a sweep from about 165 Hz down to 45 Hz, decaying) on every beat
    loop,    // the kick on every beat, a hi-hat on every off-beat and a snare on the second and fourth
};

struct BeatSignal {
    BeatKind kind = BeatKind::clicks;
    double bpm = 120;
    double first = 0;  // seconds of silence before the first beat
    double seconds = 24;
};

inline std::string describe(const BeatSignal& signal) {
    const char* kinds[] = {"clicks", "kick", "loop"};
    return std::string(kinds[static_cast<int>(signal.kind)]) + " at " + std::to_string(signal.bpm) + " bpm from " +
           std::to_string(signal.first) + " s";
}

// The seconds the beats start at.
inline std::vector<double> trueBeats(const BeatSignal& signal) {
    std::vector<double> beats;
    for (int i = 0; signal.first + i * 60.0 / signal.bpm < signal.seconds; ++i) beats.push_back(signal.first + i * 60.0 / signal.bpm);
    return beats;
}

// One channel of the signal at `rate`.
inline std::vector<float> beatSamples(const BeatSignal& signal, int rate) {
    const double period = 60.0 / signal.bpm;
    std::vector<float> out(static_cast<std::size_t>(signal.seconds * rate));
    std::vector<float> noise(out.size());
    std::uint32_t seed = 7;
    for (float& n : noise) {
        seed = seed * 1664525u + 1013904223u;
        n = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    const auto kick = [](double tau) {
        return tau < 0.35 ? std::sin(2 * M_PI * (45 * tau + 120.0 / 25 * (1 - std::exp(-25 * tau)))) * std::exp(-9 * tau) : 0.0;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = signal.kind == BeatKind::clicks ? 0.03 * std::sin(2 * M_PI * 220 * t) : 0.0;
        if (t >= signal.first) {
            const double since = t - signal.first;
            const long beat = static_cast<long>(since / period);
            const double tau = since - static_cast<double>(beat) * period;
            switch (signal.kind) {
            case BeatKind::clicks:
                if (tau < 0.03) v += (beat % 4 == 0 ? 0.8 : 0.4) * std::sin(2 * M_PI * 1500 * tau);
                break;
            case BeatKind::kick: v += 0.8 * kick(tau); break;
            case BeatKind::loop: {
                v += 0.7 * kick(tau);
                const double offBeat = tau - period / 2;
                if (offBeat >= 0 && offBeat < 0.06 && i > 0) v += 0.5 * (noise[i] - noise[i - 1]) * std::exp(-70 * offBeat);
                if (beat % 2 == 1 && tau < 0.25)
                    v += 0.35 * noise[i] * std::exp(-18 * tau) + 0.3 * std::sin(2 * M_PI * 185 * tau) * std::exp(-20 * tau);
                break;
            }
            }
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// The signal as a 44.1 kHz stereo file called `name` (its extension says the kind: ".wav" holds 16-bit
// PCM, ".m4a" AAC), made with ffmpeg from the samples.
inline std::filesystem::path makeBeatFile(const TempFolder& folder, const std::string& name, const BeatSignal& signal) {
    const std::vector<float> samples = beatSamples(signal, 44100);
    const std::filesystem::path raw = folder.path() / (name + ".f32");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    const bool aac = name.ends_with(".m4a");
    return makeMediaFile(folder, name,
                         {"-f", "f32le", "-ar", "44100", "-ac", "1", "-i", raw.string(), "-ac", "2", "-c:a",
                          aac ? "aac" : "pcm_s16le"});
}

}  // namespace lumivane::testsupport
