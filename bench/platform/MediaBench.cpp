// Opening media files: what importing a clip and preparing it for the timeline costs up front.
#include <stdlib.h>

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/av/MediaFile.h"

namespace lumivane::av {
namespace {

// A 2 s 1080p H.264 clip at 30 fps with AAC stereo sound, made once with the ffmpeg program into a
// temporary folder that is removed at exit.
class HdClip {
public:
    HdClip() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        const std::string output = (folder_ / "hd.mp4").string();
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                           "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=2",
                                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                           "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                           "-c:a", "aac", "-ac", "2", QString::fromStdString(output)});
        if (ffmpeg.waitForFinished(300'000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0)
            path_ = output;
        else
            std::fprintf(stderr, "ffmpeg couldn't make the clip: %s\n", ffmpeg.readAll().constData());
    }
    ~HdClip() {
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

const HdClip& hdClip() {
    static const HdClip clip;
    return clip;
}

// Probing a clip as the media store does on import. Target: under 30 ms.
void BM_OpenMedia(benchmark::State& state) {
    const std::string& path = hdClip().path();
    if (path.empty()) {
        state.SkipWithError("no clip to open");
        return;
    }
    for (auto _ : state) {
        auto info = probeMediaFile(path);
        if (!info.ok() || !info->playable || info->tracks.size() != 2) {
            state.SkipWithError("the clip didn't open as expected");
            return;
        }
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_OpenMedia)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane::av
