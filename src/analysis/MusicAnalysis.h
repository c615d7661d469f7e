#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// The tempo, beats, bar phase and per-beat loudness of a piece of music, computed from its sound alone.
// Obtained through load(), which keeps one cached copy per version of the file.
struct MusicAnalysis {
    static constexpr int sampleRate = 22050;
    // Sound of this many seconds or less is too short to analyse.
    static constexpr double shortestSeconds = 6;

    double duration = 0;         // seconds of sound analysed
    double bpm = 0;              // from the final beat grid
    std::vector<double> beats;   // seconds of the file (from load; of the sound read, from analyzeMusic), ascending
    int barPhase = 0;            // beats whose index % 4 equals this open a bar
    std::vector<float> energy;   // one per beat, 0…1: mean frame loudness to the next beat ÷ the largest

    friend bool operator==(const MusicAnalysis&, const MusicAnalysis&) = default;

    // The analysis of the file: from its cache file when that decodes, else read and computed (and cached
    // unless a value is not finite; the cache counts from the sound's first sample, the beats handed out
    // the file's seconds). None when the sound can't be read or is 6 seconds or shorter.
    // Blocks while the sound is read (on the reading queue, behind its gate); any thread but the main one.
    static std::optional<MusicAnalysis> load(const std::string& path);

    // Compact JSON with the keys "duration", "bpm", "beats", "barPhase" and "energy"; none when a number
    // is not finite (such an analysis is never cached).
    std::optional<std::string> toJson() const;
    // None unless all five keys hold values of the right type.
    static std::optional<MusicAnalysis> fromJson(const std::string& bytes);
};

// The sound of the file's first audio track as one channel of 32-bit floats at `rate`: the mean of its two
// channels (of their stereo mix, for more), or the louder one where the two cancel in the mean. None when the file
// or its sound can't be read, no sample arrives, or the read stalls for 15 seconds (a stall gives nothing
// even after samples arrived); a read that fails midway gives the samples it delivered. Runs through
// ReadingQueue and blocks the caller until it is done; any thread but the main one.
std::optional<std::vector<float>> loadMonoSamples(const std::string& path, int rate);

// The analysis of mono samples at `rate`: none for 8,192 samples or fewer, for 6 seconds or less, or when
// the transform can't be set up. Beats lie only where the music sounds: none in silence (below about
// -60 dBFS) before or after it, nor before its first onset or after its last. Pure; any thread.
std::optional<MusicAnalysis> analyzeMusic(const std::vector<float>& samples, int rate);

}  // namespace lumivane
