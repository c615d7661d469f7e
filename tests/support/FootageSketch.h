#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"

namespace lumivane::testsupport {

// Analyses written as plain numbers, for the planners' tests: no media is read.

// A measured frame: mid-grey, fairly sharp and colourful, steady, no faces.
inline ClipAnalysis::Sample sampleAt(double time, double luma = 0.45, double sharpness = 100, double color = 0.5,
                                     double motion = 0.01, int faces = 0) {
    ClipAnalysis::Sample s;
    s.time = time;
    s.luma = luma;
    s.sharpness = sharpness;
    s.color = color;
    s.motion = motion;
    s.faces = faces;
    return s;
}

// A video analysed as the analyser samples one (ClipAnalysis::sampleTimes). Sharpness wanders a little
// from sample to sample so that no two windows tie by accident; `vary` may change any sample further
// (it gets the sample and its index).
inline ClipAnalysis footage(double duration, std::optional<double> created = std::nullopt,
                            const std::function<void(ClipAnalysis::Sample&, std::size_t)>& vary = {}) {
    ClipAnalysis a;
    a.endSecond = duration;
    a.created = created;
    const auto times = ClipAnalysis::sampleTimes(duration);
    for (std::size_t i = 0; i < times.size(); ++i) {
        auto s = sampleAt(times[i], 0.45, 60 + 40 * std::sin(0.7 * static_cast<double>(i) + duration));
        if (vary) vary(s, i);
        a.samples.push_back(s);
    }
    return a;
}

// A still picture: five seconds analysed, one sample at 0.
inline ClipAnalysis stillPicture(const ClipAnalysis::Sample& sample, std::optional<double> created = std::nullopt) {
    ClipAnalysis a;
    a.endSecond = ClipAnalysis::stillDuration;
    a.created = created;
    a.samples = {sample};
    a.samples.front().time = 0;
    return a;
}

// A song of `count` beats at `bpm` from `first`, analysed for `tail` seconds past its last beat, with a
// bar phase and a loudness per beat (`energy` of the beat's index; 0.5 throughout when none is given).
inline MusicAnalysis song(double bpm, std::size_t count, double tail = 5, int barPhase = 0, double first = 0,
                          const std::function<float(std::size_t)>& energy = {}) {
    MusicAnalysis m;
    m.bpm = bpm;
    m.barPhase = barPhase;
    for (std::size_t i = 0; i < count; ++i) {
        m.beats.push_back(first + static_cast<double>(i) * 60 / bpm);
        m.energy.push_back(energy ? energy(i) : 0.5f);
    }
    m.duration = (m.beats.empty() ? first : m.beats.back()) + tail;
    return m;
}

}  // namespace lumivane::testsupport
