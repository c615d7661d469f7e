#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include "export/ExportJob.h"
#include "media/MediaStore.h"
#include "platform/av/MediaWriter.h"
#include "render/BuiltTimeline.h"
#include "support/AddVideo.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

using benchsupport::benchMedia;

constexpr double seconds = 20;

// Two 20-second 1080p30 sources made once per run: a.mp4 (test pattern with a tone), b.mp4.
std::string source(const std::string& name, const std::string& graph, bool sound) {
    std::vector<std::string> args{"-f", "lavfi", "-i", graph + "=size=1920x1080:rate=30:duration=20"};
    if (sound) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=20"});
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"});
    if (sound) args.insert(args.end(), {"-c:a", "aac", "-ac", "2"});
    return benchMedia(name, args);
}

// The timeline: V1 plays a (graded) to 10 s, then b with a one-second dissolve before the cut; V2 holds a
// title from 2 s to 18 s; A1 plays a's tone throughout.
struct Timeline {
    MediaStore media;
    Project project;
    std::optional<BuiltTimeline> built;
};

bool makeTimeline(Timeline& t, const std::string& a, const std::string& b) {
    Project& p = t.project;
    p.width = 1920;
    p.height = 1080;
    p.fps = 30;
    const auto idA = benchsupport::addVideo(p, t.media, a), idB = benchsupport::addVideo(p, t.media, b);
    if (!idA || !idB) return false;
    auto clip = [&](ClipKind kind, const Uuid& track, double start, double duration) {
        Clip c;
        c.id = Uuid::random();
        c.kind = kind;
        c.trackID = track;
        c.start = start;
        c.duration = duration;
        c.sourceStart = start;
        return c;
    };
    Clip first = clip(ClipKind::video, p.videoTracks[0].id, 0, 10);
    first.assetID = *idA;
    first.grade = ColorGrade{std::nullopt, 1, 0.3, 0.1, 0.2, 8, 0, {}, {}, {}};
    Clip second = clip(ClipKind::video, p.videoTracks[0].id, 10, 10);
    second.assetID = *idB;
    second.transitionIn = Transition{TransitionKind::dissolve, 1};
    Clip title = clip(ClipKind::text, p.videoTracks[1].id, 2, 16);
    title.text.string = "Export benchmark";
    title.text.y = 0.8;
    Clip sound = clip(ClipKind::audio, p.audioTracks[0].id, 0, seconds);
    sound.assetID = *idA;
    p.clips.push_back(first);
    p.clips.push_back(second);
    p.clips.push_back(title);
    p.clips.push_back(sound);
    BuiltTimeline::Parameters parameters;
    parameters.video = true;
    parameters.audio = true;
    parameters.renderWidth = 1920;
    parameters.renderHeight = 1080;
    parameters.upscale = true;
    t.built = BuiltTimeline::build(p, t.media, parameters);
    return t.built.has_value();
}

// Seconds the ffmpeg program takes for the same file from the same sources: a's first 10 s dissolving
// into b from 9 s on, a translucent band laid over from 2 s to 18 s, a's sound, libx264 High at the
// same bit rate, preset and key interval, AAC 256 kbit/s, the index at the front.
double ffmpegSeconds(const std::string& a, const std::string& b, std::int64_t bitRate, const std::string& out) {
    const QString graph =
        "[0:v]settb=AVTB[a];[1:v]setpts=PTS-STARTPTS,settb=AVTB[b];"
        "[a][b]xfade=transition=fade:duration=1:offset=9[d];[3:v]format=rgba[t];"
        "[d][t]overlay=x=360:y=820:enable='between(t,2,18)':shortest=1,format=yuv420p[v]";
    const QStringList arguments{
        "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-t", "10", "-i", QString::fromStdString(a),
        "-ss", "9", "-i", QString::fromStdString(b),
        "-i", QString::fromStdString(a),
        "-f", "lavfi", "-i", "color=c=white@0.6:size=1200x160:rate=30:duration=20",
        "-filter_complex", graph, "-map", "[v]", "-map", "2:a",
        "-c:v", "libx264", "-preset", "fast", "-profile:v", "high", "-b:v", QString::number(bitRate), "-g", "60",
        "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
        "-c:a", "aac", "-b:a", "256k", "-ar", "48000", "-ac", "2", "-movflags", "+faststart",
        QString::fromStdString(out)};
    QProcess ffmpeg;
    const auto start = std::chrono::steady_clock::now();
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(600'000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds our export takes, from making the job to its completion on the main thread.
double oursSeconds(const Timeline& t, const ExportSettings& settings, const std::filesystem::path& out) {
    const auto start = std::chrono::steady_clock::now();
    auto job = ExportJob::make(*t.built, settings, out, 1920, 1080, t.project.fps);
    if (!job) {
        std::fprintf(stderr, "export: %s\n", job.error().message.c_str());
        return 0;
    }
    std::optional<Result<void>> outcome;
    QEventLoop loop;
    (*job)->run([](double) {}, [&](Result<void> result) {
        outcome = result;
        loop.quit();
    });
    loop.exec();
    if (!*outcome) {
        std::fprintf(stderr, "export: %s\n", outcome->error().message.c_str());
        return 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds (user and system) used so far by this process, or by its finished children.
double processorSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// 20 s of a two-track 1080p30 timeline (dissolve, grade, title, sound) to H.264 High, against the ffmpeg
// program making the same file. Target: ours / ffmpeg ≤ 1.10.
void BM_Export1080(benchmark::State& state) {
    const std::string a = source("a1080.mp4", "testsrc2", true), b = source("b1080.mp4", "testsrc", false);
    Timeline timeline;
    if (a.empty() || b.empty() || !makeTimeline(timeline, a, b)) {
        state.SkipWithError("no fixtures");
        return;
    }
    const ExportSettings settings;
    const std::int64_t bitRate = settings.videoBitRate(1920, 1080, 30);
    const auto folder = std::filesystem::path(a).parent_path();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double selfBefore = processorSeconds(RUSAGE_SELF);
        const double o = oursSeconds(timeline, settings, folder / "ours.mp4");
        const double oursCPU = processorSeconds(RUSAGE_SELF) - selfBefore;
        const double childrenBefore = processorSeconds(RUSAGE_CHILDREN);
        const double f = ffmpegSeconds(a, b, bitRate, (folder / "ffmpeg.mp4").string());
        const double ffmpegCPU = processorSeconds(RUSAGE_CHILDREN) - childrenBefore;
        if (o <= 0 || f <= 0) {
            state.SkipWithError("an export failed");
            return;
        }
        ours += o;
        theirs += f;
        state.SetIterationTime(o);
        std::fprintf(stderr,
                     "BM_Export1080: ours %.2f s (processor %.1f s), ffmpeg %.2f s (processor %.1f s), ratio %.3f "
                     "(load %s)\n",
                     o, oursCPU, f, ffmpegCPU, o / f, loadAverage().c_str());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["ffmpeg_s"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["xRealTime"] = seconds / (ours / n);
}
BENCHMARK(BM_Export1080)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Converting one composed 1080p picture (BGRA) to BT.709 Y'CbCr 4:2:0 for the encoder.
void BM_ConvertForEncoder1080(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / ("lumivane-convert-" + std::to_string(getpid()) + ".mp4");
    auto writer = av::MediaWriter::open(path, av::MediaWriter::Container::mp4);
    av::VideoEncoding encoding;
    encoding.width = 1920;
    encoding.height = 1080;
    encoding.bitRate = 10'000'000;
    if (!writer || !(*writer)->addVideoInput(encoding)) {
        state.SkipWithError("no encoder");
        return;
    }
    av::VideoFrame picture;
    picture.width = 1920;
    picture.height = 1080;
    picture.bytesPerLine = av::VideoFrame::alignedBytesPerLine(1920);
    picture.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(picture.bytesPerLine) * 1080);
    for (std::size_t i = 0; i < picture.pixels->size(); ++i) (*picture.pixels)[i] = static_cast<std::uint8_t>(i * 7);
    for (auto _ : state) benchmark::DoNotOptimize((*writer)->convertVideo(picture));
    writer->reset();
    std::filesystem::remove(path);
}
BENCHMARK(BM_ConvertForEncoder1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no window is shown
    QGuiApplication app(argc, argv);  // titles need fonts; results come back through the event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
