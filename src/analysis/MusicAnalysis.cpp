#include "analysis/MusicAnalysis.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "analysis/AnalysisCache.h"
#include "analysis/FrameSampling.h"
#include "media/MediaRuntime.h"
#include "media/ReadingQueue.h"
#include "media/StallGuard.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "platform/dsp/RealFFT.h"
#include "platform/json/OutsideJson.h"

namespace lumivane {

namespace {

constexpr int frameSize = 1024;
constexpr int hop = 512;
constexpr int bins = frameSize / 2;

// Each value less the mean of its neighbourhood (h frames either side), floored at 0.
std::vector<float> subtractLocalMean(const std::vector<float>& x, int h) {
    const std::size_t count = x.size();
    std::vector<float> sums(count + 1, 0.0f);
    for (std::size_t i = 0; i < count; ++i) sums[i + 1] = sums[i] + x[i];
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t lo = i >= static_cast<std::size_t>(h) ? i - static_cast<std::size_t>(h) : 0;
        const std::size_t hi = std::min(count, i + static_cast<std::size_t>(h) + 1);
        const float mean = (sums[hi] - sums[lo]) / static_cast<float>(hi - lo);
        out[i] = std::max(0.0f, x[i] - mean);
    }
    return out;
}

// The beats on which the tempo search compares the onsets with themselves, and the parts of a beat that
// straight, swung and triplet eighths fall on.
constexpr double tempoMultiples[] = {1, 2, 3, 4};
constexpr double subdivisions[] = {0.5, 1.0 / 3};

// The envelope's agreement with itself `lag` frames later, per pair of frames compared: the sum of each
// value times the value a lag on (read between the two frames around it), over the pairs inside it.
double selfAgreement(const std::vector<float>& x, double lag) {
    const std::size_t whole = static_cast<std::size_t>(lag);
    const float f = static_cast<float>(lag - static_cast<double>(whole));
    const std::size_t c = x.size() > whole + 1 ? x.size() - whole - 1 : 0;
    float acc = 0.0f;
    for (std::size_t i = 0; i < c; ++i) acc += x[i] * ((1.0f - f) * x[whole + i] + f * x[whole + i + 1]);
    return acc / std::max<double>(1.0, static_cast<double>(c));
}

// Each value spread a frame either side (¼, ½, ¼); the end values stay.
std::vector<float> smoothed(const std::vector<float>& x) {
    std::vector<float> out = x;
    for (std::size_t i = 1; i + 1 < x.size(); ++i) out[i] = 0.25f * x[i - 1] + 0.5f * x[i] + 0.25f * x[i + 1];
    return out;
}

// The onset below which a beat meets nothing: the onsets are scaled to their peaks, and the flicker of a
// steady tone or of hiss lies far under this.
constexpr float faintOnset = 0.02f;

// Beats from `from` on, a period apart, to the envelope's `end`: each predicted beat moved halfway to the
// strongest onset within 0.08 of a period of it (the frames as far either side of it), and the next
// predicted from the moved one. The beats before the first and after the last that meet an onset are
// left out, so the track holds to where the music plays. `caught` sums the `strength` each beat met: at
// the onset it moved to and the frames either side, as a sharp onset spreads over two.
std::vector<double> trackBeats(const std::vector<float>& onset, const std::vector<float>& strength,
                               std::size_t end, double from, double period, float& caught) {
    std::vector<double> beats;
    caught = 0.0f;
    end = std::min(end, onset.size());
    if (end == 0 || !(period > 0)) return {from};
    std::optional<std::size_t> firstMet, lastMet;
    const double r = 0.08 * period;
    for (double t = from; static_cast<std::size_t>(t) < end - 1;) {
        const std::size_t lo = t - r > 0 ? static_cast<std::size_t>(std::ceil(t - r)) : 0;
        const std::size_t hi = std::min(end - 1, static_cast<std::size_t>(std::floor(t + r)));
        float peakValue = 0.0f;
        std::optional<std::size_t> peak;
        for (std::size_t i = lo; i <= hi; ++i)
            if (onset[i] > peakValue) {
                peakValue = onset[i];
                peak = i;
            }
        if (peak) t += (static_cast<double>(*peak) - t) * 0.5;
        if (peakValue > faintOnset) {
            if (!firstMet) firstMet = beats.size();
            lastMet = beats.size();
            caught += strength[*peak] + (*peak > 0 ? strength[*peak - 1] : 0.0f) +
                      (*peak + 1 < strength.size() ? strength[*peak + 1] : 0.0f);
        }
        beats.push_back(t);
        t += period;
    }
    if (!firstMet) return beats.empty() ? std::vector<double>{from} : beats;
    return {beats.begin() + static_cast<std::ptrdiff_t>(*firstMet),
            beats.begin() + static_cast<std::ptrdiff_t>(*lastMet) + 1};
}

// Frames from the first whose loudness is above −60 dBFS to the last; all of them when none is, so that
// silence keeps an even grid.
std::pair<std::size_t, std::size_t> soundingFrames(const std::vector<float>& rms) {
    constexpr float quiet = 0.001f;
    const auto loud = [](float v) { return v > quiet; };
    const auto first = std::find_if(rms.begin(), rms.end(), loud);
    if (first == rms.end()) return {0, rms.size()};
    const auto last = std::find_if(rms.rbegin(), rms.rend(), loud);
    return {static_cast<std::size_t>(first - rms.begin()), static_cast<std::size_t>(rms.rend() - last)};
}

float largest(const std::vector<float>& values) {
    if (values.empty()) return 1.0f;
    return *std::max_element(values.begin(), values.end());
}

std::size_t nearestIndex(double position, std::size_t length) {
    const double rounded = std::round(position);
    if (!(rounded > 0)) return 0;
    return std::min(length - 1, static_cast<std::size_t>(rounded));
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Two interleaved channels as one: their mean, unless that is far quieter than the louder channel (one
// channel upside down, as surround panning leaves it, cancels the other in the mean), and then that one.
std::vector<float> downMixed(const std::vector<float>& pairs) {
    const std::size_t count = pairs.size() / 2;
    double leftSquares = 0, rightSquares = 0, mixSquares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double l = pairs[2 * i], r = pairs[2 * i + 1], m = 0.5 * (l + r);
        leftSquares += l * l;
        rightSquares += r * r;
        mixSquares += m * m;
    }
    // Channels alike keep all their power in the mean, unrelated ones half, one channel alone a quarter.
    constexpr double cancelled = 0.1;
    const std::size_t taken =
        mixSquares < cancelled * std::max(leftSquares, rightSquares) ? (rightSquares > leftSquares ? 1 : 0) : 2;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = taken == 2 ? 0.5f * (pairs[2 * i] + pairs[2 * i + 1]) : pairs[2 * i + taken];
    return out;
}

// The file's first audio track, which the analysis reads; none when the file can't be probed or has none.
std::optional<av::TrackInfo> firstSound(const std::string& path) {
    auto probed = av::probeMediaFile(path);
    if (!probed) return std::nullopt;
    for (const av::TrackInfo& track : probed->tracks)
        if (track.type == av::TrackType::audio) return track;
    return std::nullopt;
}

}  // namespace

std::optional<MusicAnalysis> analyzeMusic(const std::vector<float>& samples, int rate) {
    const std::size_t n = samples.size();
    const double sr = rate;
    if (rate <= 0 || n <= 8192 || !(static_cast<double>(n) > MusicAnalysis::shortestSeconds * sr))
        return std::nullopt;
    auto fft = RealFFT::make(frameSize);
    if (!fft) return std::nullopt;
    const double fps = sr / hop;

    // A normalised Hann window.
    std::vector<float> window(frameSize);
    for (int i = 0; i < frameSize; ++i)
        window[i] = static_cast<float>(0.8165 * (1.0 - std::cos(2.0 * M_PI * i / frameSize)));
    const int lowBins = std::max(2, static_cast<int>(150.0 / (sr / frameSize)));
    // Up to about 3 kHz: the band of the kick's click and of the snare, under the hats' hiss.
    const int midBins = std::clamp(static_cast<int>(3000.0 / (sr / frameSize)), lowBins + 1, bins);

    // Spectral flux (all bins, the low band and the middle band) and loudness per frame of 1,024 samples,
    // 512 apart.
    const std::size_t frames = (n - frameSize) / hop;
    std::vector<float> flux(frames, 0.0f), low(frames, 0.0f), mid(frames, 0.0f), rms(frames, 0.0f);
    std::vector<float> previous(bins, 0.0f), buffer(frameSize), magnitude(bins);
    for (std::size_t j = 0; j < frames; ++j) {
        const float* frame = samples.data() + j * hop;
        float squares = 0.0f;
        for (int i = 0; i < frameSize; ++i) {
            buffer[i] = frame[i] * window[i];
            squares += buffer[i] * buffer[i];
        }
        rms[j] = std::sqrt(squares / frameSize);
        fft->magnitudes(buffer.data(), magnitude.data());
        for (int k = 1; k < bins; ++k) {
            const float v = std::log1p(100.0f * magnitude[k]);
            const float d = v - previous[k];
            if (d > 0 && j > 0) {  // the first frame has none before it: sound from the start is no onset
                flux[j] += d;
                if (k < lowBins) low[j] += d;
                else if (k < midBins) mid[j] += d;
            }
            previous[k] = v;
        }
    }

    const int h = std::max(1, static_cast<int>(0.25 * fps));
    const std::vector<float> fluxPrime = subtractLocalMean(flux, h);
    const std::vector<float> lowPrime = subtractLocalMean(low, h);

    // The rise of loudness from frame to frame: a sound that starts gets louder, while one cut off
    // spreads over the whole spectrum as the flux sees it but falls quiet.
    std::vector<float> rise(frames, 0.0f);
    for (std::size_t j = 1; j < frames; ++j) rise[j] = std::max(0.0f, rms[j] - rms[j - 1]);

    // Onsets of both bands and the rise, each scaled to its peak.
    const float mf = std::max(1e-6f, largest(fluxPrime));
    const float ml = std::max(1e-6f, largest(lowPrime));
    const float mr = std::max(1e-6f, largest(rise));
    const std::size_t onsetLength = std::min(fluxPrime.size(), lowPrime.size());
    std::vector<float> onset(onsetLength);
    for (std::size_t i = 0; i < onsetLength; ++i) onset[i] = fluxPrime[i] / mf + lowPrime[i] / ml + rise[i] / mr;

    // What a beat weighs in the choice of phase: the onsets below the hats' band and the rise. Where
    // eighths are swung, the hats on the "and" carry much of the flux, while the beat itself, the kick and
    // the snare, carries most of the low and middle band.
    const std::vector<float> midPrime = subtractLocalMean(mid, h);
    const float mm = std::max(1e-6f, largest(midPrime));
    std::vector<float> strength(onsetLength);
    for (std::size_t i = 0; i < onsetLength; ++i) strength[i] = lowPrime[i] / ml + midPrime[i] / mm + rise[i] / mr;

    // Only the frames that sound are searched and tracked: no beat is laid in silence before or after.
    const auto [soundBegin, soundEnd] = soundingFrames(rms);

    // Tempo: the candidate whose beat agrees best with the onsets and with the low band one to four beats
    // on, and with the onsets at the part of its beat that agrees best, with a preference around 120 bpm;
    // each agreement is a share of the envelope's agreement with itself. Sharp onsets fall on whole
    // frames, so at one beat alone a lag of whole frames agrees better than the true one, and a tempo of
    // two thirds agrees with every third beat (and, where eighths sound, with every third of them). The
    // multiples of the true beat all line up, and its half beat with straight eighths or its third with
    // swung and triplet ones, while a wrong beat's drift apart. Loud hats agree with themselves at a wrong
    // beat as much as at the right one; the kick, in the low band, does not. A light smoothing keeps a
    // fraction of a frame from deciding.
    const auto sounding = [soundBegin = soundBegin, soundEnd = soundEnd](const std::vector<float>& x, float scale) {
        const std::size_t from = std::min(soundBegin, x.size()), to = std::max(from, std::min(soundEnd, x.size()));
        std::vector<float> part(x.begin() + static_cast<std::ptrdiff_t>(from),
                                x.begin() + static_cast<std::ptrdiff_t>(to));
        for (float& v : part) v /= scale;
        return smoothed(part);
    };
    const std::vector<float> smoothOnset = sounding(onset, 1.0f), smoothLow = sounding(lowPrime, ml);
    const double onsetPower = std::max(1e-9, selfAgreement(smoothOnset, 0));
    const double lowPower = std::max(1e-9, selfAgreement(smoothLow, 0));
    double bestBpm = 120, bestScore = -std::numeric_limits<double>::infinity();
    for (int tenths = 700; tenths <= 1800; tenths += 2) {
        const double b = tenths / 10.0;
        const double lag = 60.0 / b * fps;
        double agreement = 0;
        for (double beatsOn : tempoMultiples)
            agreement += selfAgreement(smoothOnset, beatsOn * lag) / onsetPower +
                         selfAgreement(smoothLow, beatsOn * lag) / lowPower;
        double subdivision = 0;
        for (double part : subdivisions)
            subdivision = std::max(subdivision, selfAgreement(smoothOnset, part * lag) / onsetPower);
        const double w = std::log2(b / 120.0);
        const double prior = std::exp(-0.5 * w * w / 0.81);
        const double score = prior * (agreement + subdivision);
        if (score > bestScore) {
            bestScore = score;
            bestBpm = b;
        }
    }
    const double period = fps * 60.0 / bestBpm;

    // Phase and tracking: from each half-frame offset within a beat of the first sounding frame, the
    // beats tracked through the music; the track that catches the most onset wins, the earliest among
    // equals. A track follows the music where a grid of the chosen tempo, off by a part of its 0.2 bpm
    // step, would drift off the beats.
    std::vector<double> beats;
    float mostCaught = -1.0f;
    for (int k = 0; k == 0 || k * 0.5 < period; ++k) {
        float caught = 0.0f;
        std::vector<double> track =
            trackBeats(onset, strength, soundEnd, static_cast<double>(soundBegin) + k * 0.5, period, caught);
        if (caught > mostCaught) {
            mostCaught = caught;
            beats = std::move(track);
        }
    }

    // Regularising: a straight grid when the beats sit close to one, else each beat smoothed with its
    // neighbours.
    const std::size_t count = beats.size();
    if (count >= 9) {
        const double xMean = (static_cast<double>(count) - 1) / 2;
        double yMean = 0;
        for (double y : beats) yMean += y;
        yMean /= static_cast<double>(count);
        double sxy = 0, sxx = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sxy += (static_cast<double>(i) - xMean) * (beats[i] - yMean);
            sxx += (static_cast<double>(i) - xMean) * (static_cast<double>(i) - xMean);
        }
        const double a = sxy / sxx, b = yMean - a * xMean;
        double squares = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double e = beats[i] - (a * static_cast<double>(i) + b);
            squares += e * e;
        }
        const double residual = std::sqrt(squares / static_cast<double>(count)) / fps;
        std::vector<double> regular;
        if (residual < 0.03) {
            for (std::size_t i = 0; i < count; ++i) {
                const double fitted = a * static_cast<double>(i) + b;
                if (fitted >= 0) regular.push_back(fitted);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t from = i > 0 ? i - 1 : 0, to = std::min(count - 1, i + 1);
                double sum = 0;
                for (std::size_t k = from; k <= to; ++k) sum += beats[k];
                regular.push_back(sum / static_cast<double>(to - from + 1));
            }
        }
        beats = std::move(regular);
    }

    MusicAnalysis analysis;
    const double beatSeconds = beats.size() >= 2
                                   ? (beats.back() - beats.front()) / static_cast<double>(beats.size() - 1) / fps
                                   : 60.0 / bestBpm;
    analysis.bpm = 60.0 / beatSeconds;

    // Bar phase: the beat of four whose beats carry the most low-band onset (and some of the rest).
    float bestBar = -1.0f;
    for (int k = 0; k < 4 && !beats.empty(); ++k) {
        float sum = 0.0f;
        for (std::size_t i = static_cast<std::size_t>(k); i < beats.size(); i += 4)
            sum += lowPrime[nearestIndex(beats[i], lowPrime.size())] +
                   0.25f * fluxPrime[nearestIndex(beats[i], fluxPrime.size())];
        if (sum > bestBar) {
            bestBar = sum;
            analysis.barPhase = k;
        }
    }

    // Loudness from each beat to the next, scaled to the loudest.
    analysis.energy.assign(beats.size(), 0.0f);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const std::size_t start = beats[i] > 0 ? static_cast<std::size_t>(beats[i]) : 0;
        const double next = i + 1 < beats.size() ? beats[i + 1] : beats[i] + period;
        const std::size_t end = std::min(frames, next > 0 ? static_cast<std::size_t>(next) : 0);
        if (end <= start) continue;
        float sum = 0.0f;
        for (std::size_t k = start; k < end; ++k) sum += rms[k];
        analysis.energy[i] = sum / static_cast<float>(end - start);
    }
    const float loudest = analysis.energy.empty() ? 0.0f : largest(analysis.energy);
    if (loudest > 0)
        for (float& e : analysis.energy) e /= loudest;

    analysis.beats.reserve(beats.size());
    for (double y : beats) analysis.beats.push_back(y / fps + hop / sr);
    analysis.duration = static_cast<double>(n) / sr;
    return analysis;
}

std::optional<std::vector<float>> loadMonoSamples(const std::string& path, int rate) {
    std::promise<std::optional<std::vector<float>>> handed;
    auto result = handed.get_future();
    ReadingQueue::run<std::optional<std::vector<float>>>(
        [path, rate]() -> std::optional<std::vector<float>> {
            const std::optional<av::TrackInfo> sound = firstSound(path);
            if (!sound) return std::nullopt;
            auto opened = av::MediaReader::openAudio(path, sound->streamIndex, sound->range, {rate, 2});
            if (!opened) return std::nullopt;
            std::shared_ptr<av::MediaReader> reader = std::move(*opened);
            auto guard = StallGuard::watch(reader, StallGuard::readTimeout);
            std::vector<float> pairs;  // the two channels, interleaved
            for (;;) {
                auto buffer = reader->nextAudio();
                if (!buffer || !*buffer) break;  // the end, a failure or a cancel by the guard
                if (backgroundAnalysesStopped()) return std::nullopt;
                guard->touch();
                const av::AudioBuffer& read = **buffer;
                const std::size_t frames = static_cast<std::size_t>(std::max(0, read.frames));
                if (read.channels == 2) {
                    pairs.insert(pairs.end(), read.samples.begin(),
                                 read.samples.begin() + static_cast<std::ptrdiff_t>(2 * frames));
                } else {
                    const std::size_t channels = static_cast<std::size_t>(std::max(1, read.channels));
                    for (std::size_t i = 0; i < frames; ++i) {
                        pairs.push_back(read.samples[i * channels]);
                        pairs.push_back(read.samples[i * channels + (channels > 1 ? 1 : 0)]);
                    }
                }
            }
            guard->stop();
            if (guard->stalled() || pairs.empty()) return std::nullopt;
            return downMixed(pairs);
        },
        [&handed](std::optional<std::vector<float>> samples) { handed.set_value(std::move(samples)); });
    return result.get();
}

std::optional<std::string> MusicAnalysis::toJson() const {
    if (!std::isfinite(duration) || !std::isfinite(bpm) || !allFinite(beats) ||
        !std::all_of(energy.begin(), energy.end(), [](float e) { return std::isfinite(e); }))
        return std::nullopt;
    const nlohmann::json file{
        {"duration", duration}, {"bpm", bpm}, {"beats", beats}, {"barPhase", barPhase}, {"energy", energy}};
    return file.dump();
}

std::optional<MusicAnalysis> MusicAnalysis::fromJson(const std::string& bytes) {
    const nlohmann::json file = parseOutsideJson(bytes);
    if (!file.is_object()) return std::nullopt;
    const auto duration = file.find("duration"), bpm = file.find("bpm"), beats = file.find("beats"),
               barPhase = file.find("barPhase"), energy = file.find("energy");
    if (duration == file.end() || !duration->is_number() || bpm == file.end() || !bpm->is_number() ||
        beats == file.end() || !beats->is_array() || barPhase == file.end() || !barPhase->is_number_integer() ||
        energy == file.end() || !energy->is_array())
        return std::nullopt;
    MusicAnalysis analysis;
    analysis.duration = duration->get<double>();
    analysis.bpm = bpm->get<double>();
    analysis.barPhase = barPhase->get<int>();
    for (const nlohmann::json& beat : *beats) {
        if (!beat.is_number()) return std::nullopt;
        analysis.beats.push_back(beat.get<double>());
    }
    for (const nlohmann::json& value : *energy) {
        if (!value.is_number()) return std::nullopt;
        analysis.energy.push_back(value.get<float>());
    }
    return analysis;
}

std::optional<MusicAnalysis> MusicAnalysis::load(const std::string& path) {
    // The analysis counts from the sound's first sample, as it is cached; the beats handed out count the
    // file's seconds, as a clip's source start does: they lie where that sample is heard, as the file's
    // opened form places it (MediaRuntime::soundLevelsStart).
    const auto inFileSeconds = [&path](MusicAnalysis analysis) {
        const std::optional<OpenedMedia> opened = openMedia(path);
        const double start = opened ? opened->runtime->soundLevelsStart(false) : 0;
        if (start != 0)
            for (double& beat : analysis.beats) beat += start;
        return analysis;
    };
    const std::filesystem::path cache = analysisCacheURL(path, "beat");
    if (auto bytes = readAnalysisFile(cache))
        if (auto cached = fromJson(*bytes)) return inFileSeconds(std::move(*cached));
    auto samples = loadMonoSamples(path, sampleRate);
    if (!samples) return std::nullopt;
    auto analysis = analyzeMusic(*samples, sampleRate);
    if (!analysis) return std::nullopt;
    if (auto json = analysis->toJson()) writeAnalysisFile(cache, *json);
    return inFileSeconds(std::move(*analysis));
}

}  // namespace lumivane
