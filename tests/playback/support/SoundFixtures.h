#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/av/Composition.h"
#include "platform/av/MediaFile.h"
#include "playback/CompositionAudioReader.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// The sound tests' name for a suite sharing one folder of media fixtures.
using SoundFixtureSuite = MediaFixtureSuite;

// A float WAV at 48 kHz made from an ffmpeg sound expression per channel, e.g. "0.25|0.25".
inline Arguments soundExpression(const std::string& channels, double seconds) {
    return joined(lavfiInput("aevalsrc=" + channels + ":s=48000:d=" + std::to_string(seconds)),
                  Arguments{"-c:a", "pcm_f32le"});
}

// The file's first audio track, as a composition source.
inline av::CompositionSource soundSource(const std::filesystem::path& path) {
    auto info = av::probeMediaFile(path.string());
    if (!info) {
        ADD_FAILURE() << info.error().message;
        return {};
    }
    auto file = std::make_shared<av::MediaFileInfo>(std::move(info).value());
    for (const av::TrackInfo& track : file->tracks)
        if (track.type == av::TrackType::audio) return {file, track};
    ADD_FAILURE() << "no sound in " << path;
    return {};
}

// Places source seconds [from, from + length) at `at`, played over `over` seconds.
inline void place(av::CompositionTrack& track, const av::CompositionSource& source, double from, double length,
                  double at, double over) {
    const auto start = av::MediaTime::fromSeconds(at);
    const auto range = av::MediaTimeRange{av::MediaTime::fromSeconds(from), av::MediaTime::fromSeconds(length)};
    ASSERT_TRUE(track.insertTimeRange(range, source, start).ok());
    if (std::abs(over - length) > 1e-9) track.scaleTimeRange({start, range.duration}, av::MediaTime::fromSeconds(over));
}

// Everything the reader gives, read `chunk` frames at a time.
inline std::vector<float> readAll(CompositionAudioReader& reader, std::size_t chunk = 1000) {
    std::vector<float> all, buffer(chunk * 2);
    for (;;) {
        auto got = reader.read(buffer.data(), chunk);
        if (!got) {
            ADD_FAILURE() << got.error().message;
            return all;
        }
        if (*got == 0) return all;
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(*got * 2));
    }
}

}  // namespace lumivane::testsupport
