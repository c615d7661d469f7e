#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "ExportTestSupport.h"
#include "export/ExportJob.h"
#include "export/ProbedFile.h"
#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "platform/av/ReverseFrames.h"
#include "media/MediaTestSupport.h"
#include "platform/TempFolder.h"
#include "platform/files/LeftoverFiles.h"
#include "render/TimelineTestSupport.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A small project made from one generated clip with sound: the picture on V1 over a solid on V2 that
// fades in, and the sound on A1, at 160 × 120 and 30 fps.
class ExportJobTest : public MediaFixtureSuite {
protected:
    Project project;
    MediaStore media;
    TempFolder out;

    void makeProject(int seconds) {
        project = generatedProject(*fixtures, media, seconds);
        ASSERT_EQ(project.assets.size(), 1u);
        project.clips.push_back(solidClip(project, 0, seconds / 2.0, RGBA{0.2, 0.4, 0.8, 0.5}, 1));
    }

    BuiltTimeline built(const ExportSettings& settings) {
        const auto [w, h] = settings.outputSize(project);
        BuiltTimeline::Parameters parameters;
        parameters.video = settings.format == ExportSettings::Format::mp4;
        parameters.audio = settings.format == ExportSettings::Format::wav || settings.includeAudio;
        parameters.renderWidth = w;
        parameters.renderHeight = h;
        auto timeline = BuiltTimeline::build(project, media, parameters);
        EXPECT_TRUE(timeline);
        return timeline ? *timeline : BuiltTimeline{};
    }

    std::shared_ptr<ExportJob> made(const ExportSettings& settings, const std::filesystem::path& target) {
        const auto [w, h] = settings.outputSize(project);
        auto job = ExportJob::make(built(settings), settings, target, w, h, project.fps);
        EXPECT_TRUE(job) << job.error().message;
        return job ? *job : nullptr;
    }

    // Runs the job to its end on the main thread's event loop: its outcome and the progress it reported.
    Result<void> finished(const std::shared_ptr<ExportJob>& job, std::vector<double>* progress = nullptr,
                          const std::function<void(double)>& onProgress = {}) {
        std::optional<Result<void>> outcome;
        job->run(
            [&](double f) {
                if (progress) progress->push_back(f);
                if (onProgress) onProgress(f);
            },
            [&](Result<void> result) { outcome = result; });
        EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); }, 600000));  // a guard against hanging only
        return outcome.value_or(makeError(ErrorKind::failed, "timed out"));
    }
};

TEST_F(ExportJobTest, VideoExportsCarryCodecSizeRateAndBt709Tags) {
    struct Case {
        ExportSettings::Codec codec;
        const char* codecName;
        const char* profile;
    };
    const Case cases[] = {{ExportSettings::Codec::h264, "h264", "High"}, {ExportSettings::Codec::hevc, "hevc", "Main"}};
    makeProject(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codecName);
        ExportSettings settings;
        settings.codec = c.codec;
        const auto target = out.path() / (std::string(c.codecName) + ".mp4");
        std::vector<double> progress;
        auto job = made(settings, target);
        ASSERT_TRUE(job);
        Result<void> outcome = finished(job, &progress);
        ASSERT_TRUE(outcome) << outcome.error().message;

        const auto probed = probedFile(target);
        const auto video = streamOf(probed, "video");
        ASSERT_TRUE(video.is_object());
        EXPECT_EQ(video["codec_name"], c.codecName);
        EXPECT_EQ(video["profile"], c.profile);
        EXPECT_EQ(video["width"], 160);
        EXPECT_EQ(video["height"], 120);
        EXPECT_EQ(video["r_frame_rate"], "30/1");
        EXPECT_EQ(video["color_primaries"], "bt709");
        EXPECT_EQ(video["color_transfer"], "bt709");
        EXPECT_EQ(video["color_space"], "bt709");
        const auto frames = probedFile(target, true)["frames"];
        ASSERT_EQ(frames.size(), 30u);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame["color_primaries"], "bt709");
            EXPECT_EQ(frame["color_space"], "bt709");
        }
        const auto sound = streamOf(probed, "audio");
        ASSERT_TRUE(sound.is_object()) << probed["streams"].dump();
        EXPECT_EQ(sound["codec_name"], "aac");
        EXPECT_EQ(sound["sample_rate"], "48000");
        EXPECT_EQ(sound["channels"], 2);
        EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 1.0, 1.0 / 30);

        // The index comes before the media data, so the file plays while it downloads.
        const std::string bytes = contentsOf(target);
        ASSERT_NE(bytes.find("mdat"), std::string::npos);
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
        // Progress rises from the first picture and never goes back.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_FALSE(std::filesystem::exists(ExportJob::partialPath(target)));
    }
}

TEST_F(ExportJobTest, VideoWithoutSoundAndSoundAloneAsWave) {
    makeProject(1);
    ExportSettings silent;
    silent.includeAudio = false;
    const auto mp4 = out.path() / "silent.mp4";
    auto job = made(silent, mp4);
    ASSERT_TRUE(job);
    ASSERT_TRUE(finished(job));
    auto probed = probedFile(mp4);
    EXPECT_TRUE(streamOf(probed, "video").is_object());
    EXPECT_TRUE(streamOf(probed, "audio").is_null());

    ExportSettings wave;
    wave.format = ExportSettings::Format::wav;
    const auto wav = out.path() / "sound.wav";
    job = made(wave, wav);
    ASSERT_TRUE(job);
    std::vector<double> progress;
    ASSERT_TRUE(finished(job, &progress));
    probed = probedFile(wav);
    const auto sound = streamOf(probed, "audio");
    ASSERT_TRUE(sound.is_object());
    EXPECT_TRUE(streamOf(probed, "video").is_null());
    EXPECT_EQ(sound["codec_name"], "pcm_s24le");
    EXPECT_EQ(sound["bits_per_sample"], 24);
    EXPECT_EQ(sound["sample_rate"], "48000");
    EXPECT_EQ(sound["channels"], 2);
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 1.0, 1.0 / 30);
    EXPECT_FALSE(progress.empty());  // the sound is the first pair of a WAV export
}

// Unlike a platform writer that deletes the target first, an export that fails or is cancelled leaves
// the earlier file at the target as it was, and no partial file beside it.
TEST_F(ExportJobTest, CancelLeavesTheEarlierTargetUntouched) {
    makeProject(3);
    const auto target = out.path() / "keep.mp4";
    putFile(target, "the earlier export");

    // Cancelled before it starts, and cancelled while writing.
    for (bool early : {true, false}) {
        SCOPED_TRACE(early ? "before the start" : "while writing");
        auto job = made(ExportSettings{}, target);
        ASSERT_TRUE(job);
        if (early) job->cancel();
        Result<void> outcome = finished(job, nullptr, [&](double) { job->cancel(); });
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind, ErrorKind::cancelled);
        EXPECT_EQ(contentsOf(target), "the earlier export");
        EXPECT_FALSE(std::filesystem::exists(ExportJob::partialPath(target)));
    }
}

// A process killed while it exported leaves its partial file behind. The next export into that folder
// removes such files, however new, and only those: not one another export holds now (its own
// included), not a file of a person's that merely looks alike, not one in a folder below.
TEST_F(ExportJobTest, TheNextExportRemovesWhatKilledExportsLeftInItsFolderAndNothingElse) {
    makeProject(1);
    namespace fs = std::filesystem;
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto plant = [&](const fs::path& file, bool old = true) {
        fs::create_directories(file.parent_path());
        putFile(file, "part of a film");
        if (old) fs::last_write_time(file, hourAgo);
    };
    const fs::path killed = out.path() / ".killed.mp4.lumivane-part";
    const fs::path killedWave = out.path() / ".tone.wav.lumivane-part";
    plant(killed);
    plant(killedWave, false);  // a moment ago
    const std::vector<fs::path> kept{
        out.path() / "killed.mp4.lumivane-part",       // not hidden
        out.path() / ".killed.mp4.lumivane-part.txt",  // another ending
        out.path() / ".killed.mp4.lumivane-partial",
        out.path() / ".lumivane-part",                 // no name before it
        out.path() / "...lumivane-part",
        out.path() / "below" / ".deep.mp4.lumivane-part",
    };
    for (const fs::path& file : kept) plant(file);
    const fs::path busy = out.path() / ".busy.mp4.lumivane-part";
    plant(busy);
    auto held = WorkingFileLock::take(busy);
    ASSERT_TRUE(held);
    fs::last_write_time(busy, hourAgo);

    const fs::path target = out.path() / "next.mp4";
    auto job = made(ExportSettings{}, target);
    ASSERT_TRUE(job);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(killedWave));
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(busy));

    // The job's own partial file, however old it looks, is left alone while the job lives.
    ASSERT_TRUE(fs::exists(ExportJob::partialPath(target)));
    fs::last_write_time(ExportJob::partialPath(target), hourAgo);
    EXPECT_TRUE(ExportJob::removeLeftovers(out.path()).empty());
    ASSERT_TRUE(finished(job));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(ExportJob::partialPath(target)));

    // Once its holder lets go, an old partial file is a leftover too.
    held->release();
    EXPECT_EQ(ExportJob::removeLeftovers(out.path()), std::vector<fs::path>{busy});
}

// Pictures of the largest sizes are encoded in two passes (the encoder then keeps no quarter-size copies
// of them): the first pass fills the first half of the progress, the file comes out whole, and neither a
// finished nor a cancelled export leaves anything of the passes beside the target.
TEST_F(ExportJobTest, TheLargestPicturesAreEncodedInTwoPasses) {
    project = Project{};
    project.width = project.height = 8192;
    project.clips.push_back(solidClip(project, 0, 0.1, RGBA{0.2, 0.4, 0.8, 1}));
    ExportSettings settings;
    settings.includeAudio = false;
    const auto target = out.path() / "largest.mp4";
    std::vector<double> progress;
    auto job = made(settings, target);
    ASSERT_TRUE(job);
    Result<void> outcome = finished(job, &progress);
    ASSERT_TRUE(outcome) << outcome.error().message;

    const auto video = streamOf(probedFile(target), "video");
    EXPECT_EQ(video["width"], 8192);
    EXPECT_EQ(video["height"], 8192);
    EXPECT_EQ(probedFile(target, true)["frames"].size(), 3u);
    EXPECT_NE(contentsOf(target).find("rc=2pass"), std::string::npos) << "the encoder's settings, written in the file";
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.front(), 0.5);
    EXPECT_GT(progress.back(), 0.5);

    // Cancelled during the first pass.
    job = made(settings, out.path() / "cancelled.mp4");
    ASSERT_TRUE(job);
    bool cancelledInFirstPass = false;
    outcome = finished(job, nullptr, [&](double f) {
        cancelledInFirstPass = cancelledInFirstPass || f <= 0.5;
        job->cancel();
    });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, ErrorKind::cancelled);
    EXPECT_TRUE(cancelledInFirstPass);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"largest.mp4"});
}

TEST_F(ExportJobTest, AReversedClipIsExportedWithItsExactPicturesHoweverSlowlyTheyDecode) {
    // Half a second of 4K at 30 fps, one keyframe, each picture showing its number n as the place of a
    // white bar (a sixteenth of the width wide, n sixteenths from the left) on black; a few kilobytes.
    const auto clip = fixtures->get(
        "bar-4k.mp4", joined(lavfiInput("nullsrc=s=64x64:r=30:d=0.5,geq=lum='if(eq(floor(X/4),N),235,16)':cb=128:cr=128,"
                                        "scale=3840:2160:flags=neighbor,setsar=1"),
                             Arguments{"-c:v", "libx264", "-preset", "ultrafast", "-g", "300", "-pix_fmt", "yuv420p"}));
    project = Project{};
    project.width = 3840;
    project.height = 2160;
    project.fps = 30;
    const Uuid asset = addReversedClip(project, media, clip.string(), 0.5);
    ASSERT_FALSE(asset.isNil());

    // As on a busy machine: every pass of the reversed pictures decodes late, and a live request would
    // not wait for it at all.
    const auto frames = media.runtimes.at(asset)->reverseFrames();
    ASSERT_TRUE(frames);
    frames->setLiveWait(std::chrono::seconds(0));
    frames->setBeforePass([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });

    ExportSettings settings;
    settings.includeAudio = false;
    settings.height = 216;
    const auto target = out.path() / "reversed.mp4";
    auto job = made(settings, target);
    ASSERT_TRUE(job);
    Result<void> outcome = finished(job);
    ASSERT_TRUE(outcome) << outcome.error().message;
    frames->setBeforePass({});

    // Each exported picture as 16 columns of mean luma: picture k shows source picture 14 − k, its bar in
    // column 14 − k.
    const auto columns = makeMediaFile(out, "columns.gray",
                                       {"-i", target.string(), "-vf", "scale=16:1:flags=area", "-f", "rawvideo",
                                        "-pix_fmt", "gray"});
    ASSERT_FALSE(columns.empty());
    const std::string bytes = contentsOf(columns);
    ASSERT_EQ(bytes.size(), 15u * 16);
    for (std::size_t k = 0; k < 15; ++k) {
        const auto row = bytes.begin() + static_cast<std::ptrdiff_t>(k * 16);
        const auto bar = std::max_element(row, row + 16, [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
        EXPECT_EQ(bar - row, 14 - static_cast<long>(k)) << "picture " << k;
        EXPECT_GT(static_cast<unsigned char>(*bar), 200) << "picture " << k << " shows a bar";
    }
}

TEST_F(ExportJobTest, SetUpFailuresNameTheProblemAndLeaveNothing) {
    makeProject(1);
    const auto target = out.path() / "never.mp4";
    putFile(target, "before");

    ExportSettings wave;
    wave.format = ExportSettings::Format::wav;
    BuiltTimeline pictures = built(ExportSettings{});
    pictures.hasAudio = false;
    auto job = ExportJob::make(pictures, wave, target, 160, 120, 30);
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().message, "Nothing to export.");

    BuiltTimeline noCompositor = built(ExportSettings{});
    noCompositor.videoComposition.compositor = nullptr;
    job = ExportJob::make(noCompositor, ExportSettings{}, target, 160, 120, 30);
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().message, "Couldn't set up video rendering.");

    job = ExportJob::make(built(ExportSettings{}), ExportSettings{}, target, 1 << 17, 2, 30);
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().message, "This resolution isn't supported by the encoder.");

    job = ExportJob::make(built(ExportSettings{}), ExportSettings{}, out.path() / "no folder" / "x.mp4", 160, 120, 30);
    ASSERT_FALSE(job);
    EXPECT_NE(job.error().message.find("x.mp4"), std::string::npos) << job.error().message;

    EXPECT_EQ(contentsOf(target), "before");
    EXPECT_FALSE(std::filesystem::exists(ExportJob::partialPath(target)));
}

}  // namespace
}  // namespace lumivane
