#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// Music whose beats are known: clicks, beeps, a kick drum, or a drum pattern, at a steady tempo from
// `first` on.
enum class BeatKind {
    clicks,   // 30 ms bursts of 1.5 kHz, the first of every four twice as loud, over a quiet 220 Hz tone
    beeps,    // 80 ms beeps of 1 kHz, all alike, over a quiet 220 Hz tone
    kick,     // a kick drum (a sweep from about 165 Hz down to 45 Hz, decaying) on every beat
    loop,     // the kick on every beat, a hi-hat on every off-beat and a snare on the second and fourth
    rock,     // the kick on the first and third beat, the snare on the second and fourth, a hat every sixteenth
    swing,    // kick and snare as in rock, a hat on every beat and on its swung "and", two thirds of a beat on
    swungAnd, // kick and snare as in rock, a hat on the swung "and" alone
    shuffle,  // kick and snare as in rock, a hat on every third of a beat (triplet eighths)
};

struct BeatSignal {
    BeatKind kind = BeatKind::clicks;
    double bpm = 120;
    double first = 0;  // seconds of silence (or of the quiet tone alone) before the first beat
    double seconds = 24;
    double silenceAfter = 0;  // seconds of silence that end the signal, after its last beat
    bool inverted = false;    // the file's second channel is the first one upside down
};

inline std::string describe(const BeatSignal& signal) {
    const char* kinds[] = {"clicks", "beeps", "kick", "loop", "rock", "swing", "swung and", "shuffle"};
    std::string text = std::string(kinds[static_cast<int>(signal.kind)]) + " at " + std::to_string(signal.bpm) +
                       " bpm from " + std::to_string(signal.first) + " s for " + std::to_string(signal.seconds) + " s";
    if (signal.silenceAfter > 0) text += ", the last " + std::to_string(signal.silenceAfter) + " s silent";
    if (signal.inverted) text += ", one channel inverted";
    return text;
}

// Where the music stops: after this, silence.
inline double musicEnd(const BeatSignal& signal) { return signal.seconds - signal.silenceAfter; }

// The seconds the beats start at.
inline std::vector<double> trueBeats(const BeatSignal& signal) {
    std::vector<double> beats;
    for (int i = 0; signal.first + i * 60.0 / signal.bpm < musicEnd(signal); ++i)
        beats.push_back(signal.first + i * 60.0 / signal.bpm);
    return beats;
}

// How far a second lies from the nearest beat or off-beat of the signal.
inline double offTheBeats(const BeatSignal& signal, double second) {
    double nearest = 1e9;
    for (double beat : trueBeats(signal))
        for (double at : {beat, beat + 30 / signal.bpm}) nearest = std::min(nearest, std::abs(second - at));
    return nearest;
}

// Whether a second lies while the music plays, to within 70 ms: not in the silence before or after it.
inline bool whileItPlays(const BeatSignal& signal, double second) {
    return second >= signal.first - 0.07 && second <= musicEnd(signal) + 0.07;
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
    const auto snare = [&noise](std::size_t i, double tau) {
        return tau < 0.25 ? 0.35 * noise[i] * std::exp(-18 * tau) + 0.3 * std::sin(2 * M_PI * 185 * tau) * std::exp(-20 * tau)
                          : 0.0;
    };
    // A hi-hat struck `since` seconds ago (high-passed noise, 60 ms).
    const auto hat = [&noise](std::size_t i, double since, double loudness) {
        return since >= 0 && since < 0.06 && i > 0 ? loudness * (noise[i] - noise[i - 1]) * std::exp(-70 * since) : 0.0;
    };
    // The strokes of the hats, as parts of a beat.
    std::vector<double> hats;
    switch (signal.kind) {
    case BeatKind::loop: hats = {0.5}; break;
    case BeatKind::rock: hats = {0, 0.25, 0.5, 0.75}; break;
    case BeatKind::swing: hats = {0, 2.0 / 3}; break;
    case BeatKind::swungAnd: hats = {2.0 / 3}; break;
    case BeatKind::shuffle: hats = {0, 1.0 / 3, 2.0 / 3}; break;
    default: break;
    }
    const bool tone = signal.kind == BeatKind::clicks || signal.kind == BeatKind::beeps;
    const double end = musicEnd(signal);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t >= end) break;
        double v = tone ? 0.03 * std::sin(2 * M_PI * 220 * t) : 0.0;
        if (t >= signal.first) {
            const double since = t - signal.first;
            const long beat = static_cast<long>(since / period);
            const double tau = since - static_cast<double>(beat) * period;
            switch (signal.kind) {
            case BeatKind::clicks:
                if (tau < 0.03) v += (beat % 4 == 0 ? 0.8 : 0.4) * std::sin(2 * M_PI * 1500 * tau);
                break;
            case BeatKind::beeps:
                if (tau < 0.08) v += 0.5 * std::sin(2 * M_PI * 1000 * tau);
                break;
            case BeatKind::kick: v += 0.8 * kick(tau); break;
            case BeatKind::loop:
                v += 0.7 * kick(tau);
                if (beat % 2 == 1) v += snare(i, tau);
                break;
            default:
                v += beat % 2 == 0 ? 0.7 * kick(tau) : snare(i, tau);
                break;
            }
            for (std::size_t h = 0; h < hats.size(); ++h)
                v += hat(i, tau - hats[h] * period, signal.kind == BeatKind::rock && h % 2 == 1 ? 0.3 : 0.5);
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// The signal as a 44.1 kHz stereo file called `name` (its extension says the kind: ".wav" holds 16-bit
// PCM, ".m4a" AAC, ".mp3" MP3), made with ffmpeg from the samples.
inline std::filesystem::path makeBeatFile(const TempFolder& folder, const std::string& name, const BeatSignal& signal) {
    const std::vector<float> samples = beatSamples(signal, 44100);
    const std::filesystem::path raw = folder.path() / (name + ".f32");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    const char* codec = name.ends_with(".m4a") ? "aac" : name.ends_with(".mp3") ? "libmp3lame" : "pcm_s16le";
    Arguments arguments{"-f", "f32le", "-ar", "44100", "-ac", "1", "-i", raw.string()};
    if (signal.inverted)
        arguments.insert(arguments.end(), {"-af", "pan=stereo|c0=c0|c1=-1*c0"});
    else
        arguments.insert(arguments.end(), {"-ac", "2"});
    arguments.insert(arguments.end(), {"-c:a", codec});
    return makeMediaFile(folder, name, arguments);
}

}  // namespace lumivane::testsupport
