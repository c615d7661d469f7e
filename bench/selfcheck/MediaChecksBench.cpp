// The media checks' costly steps: an exact full-size frame grab, the scrub sound of the self-test's
// project, and the test song written and analysed.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

#include "analysis/MusicAnalysis.h"
#include "media/MediaStore.h"
#include "platform/av/SoundFileWriter.h"
#include "playback/AudioScrubber.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/LooksShapesGroups.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/BenchFolder.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

// A full-size grab with no tolerance at a random time of a 6 s 1280 × 720 H.264 file with a keyframe
// every 25 frames, from one grabber: each grab seeks to the keyframe before its time and decodes forward.
// Target: under 40 ms a grab.
void BM_ExactFrameGrab(benchmark::State& state) {
    const std::string& file =
        benchsupport::benchMedia("exact720.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=6",
                                                  "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const auto grabber = exactMovieGrabber(file, 0, 0);
    if (!grabber) {
        state.SkipWithError("no video track");
        return;
    }
    std::mt19937 random(6);
    std::uniform_real_distribution<double> time(0, 5.9);
    for (auto _ : state) {
        const FrameBytes bytes = grabFrameBytes(grabber, time(random));
        if (bytes.size() != 1280u * 720 * 4) state.SkipWithError("no 1280 x 720 frame");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ExactFrameGrab)->Unit(benchmark::kMillisecond);

// The self-test's project over its fixture media (a 6 s video with sound, a 3 s tone): a new scrubber
// asked to rebuild, until its sound is ready.
// Target: under 500 ms.
void BM_ScrubRebuild(benchmark::State& state) {
    const std::string& video = benchsupport::benchMedia(
        "a_main.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=44100:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", "-shortest"});
    const std::string& tone = benchsupport::benchMedia(
        "b_tone.wav", {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=44100:duration=3", "-c:a", "pcm_s16le"});
    if (video.empty() || tone.empty()) {
        state.SkipWithError("ffmpeg could not make the media");
        return;
    }
    MediaStore media;
    Project project;
    for (const std::string& file : {video, tone}) {
        const auto imported = importInTime(media, file, std::chrono::minutes(1));
        if (!imported || !*imported) {
            state.SkipWithError("the media did not import");
            return;
        }
        project.assets.push_back(**imported);
    }
    if (!buildSelfTestEdit(project)) {
        state.SkipWithError("no video with sound");
        return;
    }
    for (auto _ : state) {
        AudioScrubber scrubber({}, selfTestOutput());
        scrubber.rebuild(project, media);
        while (!scrubber.ready()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(scrubber.peak(1.5, 0.05));
    }
}
BENCHMARK(BM_ScrubRebuild)->Unit(benchmark::kMillisecond);

// "beat128.caf": its 882,000 samples made and written, then read back and analysed as a music analysis
// does when nothing is cached.
// Target: under 1.5 s together.
void BM_TestSong(benchmark::State& state) {
    benchsupport::BenchFolder folder("lumivane-song");
    const auto file = folder.path() / "beat128.caf";
    for (auto _ : state) {
        if (!av::writeMonoFloatCaf(file, testSongSamples(), testSongRate)) state.SkipWithError("not written");
        const auto samples = loadMonoSamples(file.string(), MusicAnalysis::sampleRate);
        const auto analysis = samples ? analyzeMusic(*samples, MusicAnalysis::sampleRate) : std::nullopt;
        if (!analysis) state.SkipWithError("not analysed");
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_TestSong)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
