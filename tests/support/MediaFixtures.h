#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane::testsupport {

// Media files for tests, made with the ffmpeg program from its generated sources (lavfi testsrc,
// testsrc2, color, sine), small and short. Nothing binary is kept in the repository.
//
// ffmpeg always runs with an argument list (never through a shell). A failure is reported as a test
// failure with ffmpeg's own message and gives an empty path.

using Arguments = std::vector<std::string>;

// Runs ffmpeg with `arguments` (inputs, then output options; not the output) to make `name` in `folder`.
std::filesystem::path makeMediaFile(const TempFolder& folder, const std::string& name, const Arguments& arguments);
std::filesystem::path makeMediaFile(const std::filesystem::path& folder, const std::string& name,
                                    const Arguments& arguments);

// The bytes of a file (empty when it can't be read), to patch a fixture or hand it on as data.
std::string fileBytes(const std::filesystem::path& path);

// Argument lists one after the other.
template <class... Lists>
Arguments joined(const Arguments& first, const Lists&... rest) {
    Arguments all = first;
    (all.insert(all.end(), rest.begin(), rest.end()), ...);
    return all;
}

// {"-f", "lavfi", "-i", graph}: one generated input.
Arguments lavfiInput(const std::string& graph);
// A generated picture input: `source` is a lavfi video source with its own options, e.g. "testsrc2" or
// "color=c=red".
Arguments videoInput(const std::string& source, int width, int height, int rate, double seconds);
// A generated sine tone input (amplitude 1/8, mono).
Arguments sineInput(int sampleRate, double seconds, int frequency = 440);

// Output options: H.264 in yuv420p, with a keyframe exactly every `keyframeInterval` pictures.
Arguments h264Options(int keyframeInterval = 25);
// Output options: AAC sound with `channels` channels.
Arguments aacOptions(int channels = 2);

// Arguments for a copy of the video file `source`, with its pictures left as they are and a display
// matrix asking players to turn them `clockwiseDegrees` (90, 180 or 270) for display, like a phone clip.
// (FFmpeg 5.1 takes the "rotate" tag as counter-clockwise degrees and ffprobe reports it back as the
// display matrix "rotation": a clip turned 90° clockwise for display shows "rotation=-90".)
Arguments turnedForDisplay(const std::filesystem::path& source, int clockwiseDegrees);

// A WAV file (16 kHz mono) of the text read by flite's "slt" voice, which speech recognisers hear well.
// flite runs with an argument list; a failure is a test failure and gives an empty path.
std::filesystem::path makeSpokenFile(const TempFolder& folder, const std::string& name, const std::string& text);

// One stretch of a speech fixture: `silence` seconds of silence, then `text` spoken (either may be empty).
struct SpeechPart {
    double silence = 0;
    std::string text;
};
// The stretches one after another in a WAV file (16 kHz mono); the spoken stretches' own files are made
// beside it, named after it.
std::filesystem::path makeSpeechSound(const TempFolder& folder, const std::string& name,
                                      const std::vector<SpeechPart>& parts);
// The stretches one after another as AAC sound (16 kHz mono) in an MP4 with a 160 × 120 test picture of the
// same length, or without a picture in an M4A file when `picture` is false.
std::filesystem::path makeSpeechMovie(const TempFolder& folder, const std::string& name,
                                      const std::vector<SpeechPart>& parts, bool picture = true);

// A folder of fixtures, each made once, on first use, and removed with the folder. Keep one per test
// suite (made in SetUpTestSuite) so a fixture is made at most once per process and only when needed.
class MediaFixtures {
public:
    // The fixture called `name`, made with `arguments` the first time it is asked for.
    const std::filesystem::path& get(const std::string& name, const Arguments& arguments);
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    std::map<std::string, std::filesystem::path> made_;
};

// A test suite sharing one folder of media fixtures, made when the suite starts and removed when it ends.
class MediaFixtureSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures = new MediaFixtures; }
    static void TearDownTestSuite() {
        delete fixtures;
        fixtures = nullptr;
    }
    static inline MediaFixtures* fixtures = nullptr;
};

}  // namespace lumivane::testsupport
