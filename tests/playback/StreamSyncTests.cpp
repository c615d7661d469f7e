#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CaptionBlocks.h"
#include "media/FFmpegConversion.h"
#include "media/MediaRuntime.h"
#include "media/Waveform.h"
#include "model/Normalize.h"
#include "platform/av/CompositionFrameSource.h"
#include "platform/av/ReverseAudio.h"
#include "playback/CompositionAudioReader.h"
#include "playback/LoudnessMeter.h"
#include "playback/MeterState.h"
#include "playback/support/SoundFixtures.h"
#include "render/TimelineTestSupport.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

constexpr double fps = 30;
constexpr double frame = 1 / fps;

// Files whose pictures and sound start at different times, each with a white flash on a blue picture
// and a 1 kHz beep at the same second of the file (1.5 s), both 0.1 s long. The late track is moved by
// ffmpeg's -itsoffset as the two are put together, as a camcorder or screen recorder writes them.
class StreamSync : public MediaFixtureSuite {
protected:
    // Pictures from `pictureStart`, sound from `soundStart` (one of them 0), the pictures lasting up to
    // 3 s of the file and the sound up to `soundEnd`.
    static std::filesystem::path offsetFile(const std::string& name, double pictureStart, double soundStart,
                                            double soundEnd = 3) {
        const std::string flash = std::to_string(1.5 - pictureStart), beep = std::to_string(1.5 - soundStart);
        const auto pictures = fixtures->get(
            name + "-pictures.mp4",
            joined(lavfiInput("color=c=blue:s=64x48:r=30:d=" + std::to_string(3 - pictureStart) +
                              ",drawbox=c=white:t=fill:enable='between(t," + flash + "," + flash + "+0.099)'"),
                   h264Options(30)));
        const auto sound = fixtures->get(
            name + "-sound.m4a",
            joined(lavfiInput("aevalsrc='0.5*sin(2*PI*1000*t)*between(t," + beep + "," + beep +
                              "+0.099)':s=48000:d=" + std::to_string(soundEnd - soundStart)),
                   aacOptions(1)));
        return fixtures->get(name + ".mp4", {"-itsoffset", std::to_string(pictureStart), "-i", pictures.string(),
                                             "-itsoffset", std::to_string(soundStart), "-i", sound.string(), "-map",
                                             "0:v", "-map", "1:a", "-c", "copy"});
    }

    // The file as one video clip on V1 and its sound as one audio clip on A1, both from `sourceStart`,
    // played backwards when `reversed`, as a commit leaves them (a source start before the file's content
    // raised to it).
    void lay(const std::filesystem::path& path, double sourceStart = 0, bool reversed = false) {
        asset_ = addOpened(project_, media_, path.string());
        ASSERT_FALSE(asset_.isNil()) << path;
        project_.width = 64;
        project_.height = 48;
        project_.fps = fps;
        const double length = lumivane::asset(project_, asset_)->endSecond - sourceStart;
        Clip picture = videoClip(project_, asset_, 0, length, sourceStart);
        Clip sound = clipOn(project_, ClipKind::audio, 0, length);
        sound.assetID = asset_;
        sound.sourceStart = sourceStart;
        if (reversed) {
            picture.reversed = sound.reversed = true;
            prepareReversedSound();
        }
        project_.clips.push_back(picture);
        project_.clips.push_back(sound);
        normalize(project_);
    }

    // The asset's reversed sound made here, as the store's job makes it.
    void prepareReversedSound() {
        MediaRuntime& runtime = *media_.runtimes.at(asset_);
        const auto wav = fixtures->folder() / (asset_.string() + ".wav");
        ASSERT_TRUE(ReverseAudio::reverse(*runtime.asset, *runtime.audioTrack, wav).ok());
        auto info = av::probeMediaFile(wav.string());
        ASSERT_TRUE(info.ok());
        auto file = std::make_shared<const av::MediaFileInfo>(std::move(info).value());
        runtime.reversedAudio = MediaRuntime::ReversedAudio{file, file->tracks.at(0), file->tracks.at(0).range};
    }

    // The middle pixel of the picture at timeline second t (blue, green, red, alpha); none when the
    // frame can't be made.
    static std::optional<std::array<int, 4>> middleAt(av::CompositionFrameSource& source, double t) {
        auto picture = source.frame(t);
        EXPECT_TRUE(picture) << t;
        if (!picture) return std::nullopt;
        const auto* p = picture->pixels->data() + static_cast<std::size_t>(picture->bytesPerLine) * 24 + 32 * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    }

    // The clip's blue at timeline second t: above 128 where its picture shows.
    static int blueAt(av::CompositionFrameSource& source, double t) {
        const auto p = middleAt(source, t);
        return p ? (*p)[0] : -1;
    }

    // The timeline second of the first picture of the flash (green and red high), sampled frame by frame.
    std::optional<double> flashTime() {
        auto built = BuiltTimeline::build(project_, media_, pictureParameters(64, 48));
        EXPECT_TRUE(built);
        if (!built) return std::nullopt;
        auto source = built->makeFrameSource();
        for (int k = 0; k < 3 * fps; ++k) {
            const auto p = middleAt(*source, (k + 0.5) * frame);
            if (!p) return std::nullopt;
            if ((*p)[1] > 200 && (*p)[2] > 200) return k * frame;
        }
        return std::nullopt;
    }

    // The timeline second of the beep's first loud sample.
    std::optional<double> beepTime() {
        BuiltTimeline::Parameters p;
        p.video = false;
        p.audio = true;
        p.renderWidth = p.renderHeight = 16;
        auto built = BuiltTimeline::build(project_, media_, p);
        EXPECT_TRUE(built);
        if (!built) return std::nullopt;
        CompositionAudioReader reader(*built->composition, built->audioMix.get());
        const std::vector<float> s = readAll(reader);
        for (std::size_t i = 0; i < s.size(); i += 2)
            if (std::abs(s[i]) > 0.1) return double(i / 2) / CompositionAudioReader::sampleRate;
        return std::nullopt;
    }

    void expectInSync(double expected) {
        const auto flash = flashTime();
        const auto beep = beepTime();
        ASSERT_TRUE(flash);
        ASSERT_TRUE(beep);
        EXPECT_NEAR(*flash, expected, frame) << "the picture lands at its second of the file";
        EXPECT_NEAR(*beep, *flash, frame) << "sound and picture within one frame";
        std::printf("[ measured ] flash at %.4f s, beep at %.4f s: sound %+.1f ms after the picture\n", *flash, *beep,
                    (*beep - *flash) * 1000);
    }

    // The asset's waveform made here, as the store's job makes it.
    void makeWaveform() {
        const MediaRuntime& runtime = *media_.runtimes.at(asset_);
        auto made = computeWaveform(runtime.path(), *runtime.audioTrack, Waveform::defaultPeaksPerSecond);
        ASSERT_TRUE(made);
        media_.waveforms[asset_] = std::make_shared<const Waveform>(std::move(*made));
    }

    const Clip& soundClip() const { return project_.clips.back(); }

    Project project_;
    MediaStore media_;
    Uuid asset_;
};

TEST_F(StreamSync, PicturesStartingAfterTheSoundStayOnTheFileClock) {
    const auto file = offsetFile("late-pictures", 0.5, 0);
    lay(file);
    expectInSync(1.5);
    // Before the pictures begin the clip shows nothing; its end shows the last pictures.
    auto built = BuiltTimeline::build(project_, media_, pictureParameters(64, 48));
    ASSERT_TRUE(built);
    auto source = built->makeFrameSource();
    EXPECT_LT(blueAt(*source, 0.25), 64) << "no picture before the pictures begin";
    EXPECT_GT(blueAt(*source, 0.75), 128);
    EXPECT_GT(blueAt(*source, 2.9), 128) << "the clip's end shows the file's last pictures";
    // Scrubbing shows the same: no proxy picture before the pictures begin.
    ASSERT_EQ(built->instruction().layers.size(), 1u);
    const auto& scrub = built->instruction().layers[0].scrub;
    ASSERT_TRUE(scrub);
    EXPECT_FALSE(scrub->sourceTime(0.25));
    EXPECT_NEAR(scrub->sourceTime(0.75).value_or(-1), 0.75, 1e-9);
}

TEST_F(StreamSync, PicturesLessThanAFrameLateStillShowFromTheClipsFirstFrame) {
    // As a WebM file's Opus sound or an MKV file's AAC priming leaves them: the pictures 10 ms after the
    // sound. The clip's first frame has its picture, and the two stay within a frame.
    lay(offsetFile("primed-sound", 0.01, 0));
    expectInSync(1.5);
    auto built = BuiltTimeline::build(project_, media_, pictureParameters(64, 48));
    ASSERT_TRUE(built);
    auto source = built->makeFrameSource();
    EXPECT_GT(blueAt(*source, 0), 128) << "the first frame of the clip shows its first picture";
    ASSERT_EQ(built->instruction().layers.size(), 1u);
    ASSERT_TRUE(built->instruction().layers[0].scrub);
    EXPECT_TRUE(built->instruction().layers[0].scrub->sourceTime(0));
}

TEST_F(StreamSync, SoundStartingAfterThePicturesStaysOnTheFileClock) {
    lay(offsetFile("late-sound", 0, 0.3));
    expectInSync(1.5);
}

TEST_F(StreamSync, ATrimmedClipKeepsTheFileClock) {
    lay(offsetFile("late-sound", 0, 0.3), 0.2);
    expectInSync(1.3);
}

TEST_F(StreamSync, ATransportStreamKeepsItsOffsetThroughTheConversion) {
    // Transport streams start their clocks at 1.4 s or so, and are converted before they play.
    const auto stream = fixtures->get("late-sound.ts", {"-i", offsetFile("late-sound", 0, 0.3).string(), "-c", "copy",
                                                         "-f", "mpegts"});
    const auto converted = convertWithFFmpeg(stream.string());
    ASSERT_TRUE(converted);
    lay(*converted);
    expectInSync(1.5);
}

TEST_F(StreamSync, ReversedClipsKeepTheFileClock) {
    // Played backwards from 0.5 s before the end of the file: the flash's last picture (1.6 s of the
    // file) lands at 0.9 s.
    lay(offsetFile("late-sound", 0, 0.3), 0.5, true);
    expectInSync(0.9);
}

TEST_F(StreamSync, AReversedClipIsEmptyWhereThePicturesHadNotBegun) {
    lay(offsetFile("late-pictures", 0.5, 0), 0, true);
    expectInSync(1.4);
    auto built = BuiltTimeline::build(project_, media_, pictureParameters(64, 48));
    ASSERT_TRUE(built);
    auto source = built->makeFrameSource();
    EXPECT_GT(blueAt(*source, 2.25), 128);
    EXPECT_LT(blueAt(*source, 2.75), 64) << "the file's first half second has no picture";
    ASSERT_EQ(built->instruction().layers.size(), 1u);
    const auto& scrub = built->instruction().layers[0].scrub;
    ASSERT_TRUE(scrub);
    EXPECT_NEAR(scrub->sourceTime(2.25).value_or(-1), 0.75, 1e-9);
    EXPECT_FALSE(scrub->sourceTime(2.75));
}

// What is read from a clip's waveform (the spans another track ducks under, the clip's peak and the
// meter) lies where the sound is heard, for sound that starts after the pictures and for a file whose
// tracks both start late (trimmed into, so the clip starts past the file's first second).
TEST_F(StreamSync, TheWaveformIsReadWhereTheSoundIsHeard) {
    struct Case {
        const char* name;
        double pictureStart, soundStart, soundEnd, sourceStart;
        bool reversed;
        double heard;  // the beep's timeline second
    };
    for (const Case& c : {Case{"late-sound", 0, 0.3, 3, 0, false, 1.5}, Case{"late-sound", 0, 0.3, 3, 0.2, false, 1.3},
                          Case{"late-both", 1.4, 1.4, 3, 1.45, false, 0.05}, Case{"late-both", 1.4, 1.4, 3, 0, false, 0.124},
                          // Backwards from 2.5 s of the file, where the sound ends half a second before the pictures.
                          Case{"early-end", 0, 0, 2.5, 0.5, true, 0.9}}) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.sourceStart));
        project_ = Project{};
        media_.runtimes.clear();
        media_.waveforms.clear();
        media_.reversedWaveforms.clear();
        lay(offsetFile(c.name, c.pictureStart, c.soundStart, c.soundEnd), c.sourceStart, c.reversed);
        makeWaveform();
        const auto beep = beepTime();
        ASSERT_TRUE(beep);
        EXPECT_NEAR(*beep, c.heard, 0.03) << "the beep is heard there";

        const auto spans = LoudnessMeter::soundSpans(soundClip().trackID, project_, waveformPeaks(media_));
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_NEAR(spans[0].start, *beep, 0.06) << "ducking starts where the beep is heard (to a step of 0.05 s)";
        EXPECT_NEAR(spans[0].end, *beep + 0.1, 0.11);
        const auto peak = LoudnessMeter::clipPeak(soundClip(), waveformPeaks(media_));
        ASSERT_TRUE(peak) << "the beep lies within the clip's levels";
        EXPECT_NEAR(*peak, 20 * std::log10(0.5), 1.5);

        const auto meterAt = [&](double t) {
            MeterState meter(HostClock([] { return 0.0; }));
            meter.update(project_, media_, true, t);
            return meter.tracks().at(soundClip().trackID).level;
        };
        EXPECT_GT(meterAt(*beep + 0.05), -12) << "the meter shows the beep as it sounds";
        EXPECT_LT(meterAt(*beep + 0.4), -40) << "and nothing after it";
    }
}

// A caption shows where its word is heard: the transcript counts the file's own seconds, and a clip
// trimmed to before the first second of a file whose tracks start late begins at that second.
TEST_F(StreamSync, ACaptionLandsWhereItsWordIsHeard) {
    struct Case {
        double pictureStart, soundStart, sourceStart;
    };
    for (const Case& c : {Case{1.4, 1.4, 0}, Case{1.4, 1.4, 1}, Case{1.4, 1.4, 1.45}, Case{0, 0.3, 0}, Case{0, 0.3, 0.2}}) {
        SCOPED_TRACE(std::to_string(c.pictureStart) + "/" + std::to_string(c.soundStart) + " from " + std::to_string(c.sourceStart));
        project_ = Project{};
        media_.runtimes.clear();
        lay(offsetFile(c.soundStart > 0.5 ? "late-both" : "late-sound", c.pictureStart, c.soundStart), c.sourceStart);
        project_.captions = CaptionTrack{};
        project_.clips.edit(project_.clips.size() - 1).captioned = true;
        const auto beep = beepTime();
        ASSERT_TRUE(beep);
        // The word as the transcriber gives it: seconds of the file.
        const auto transcript = std::make_shared<const Transcript>(Transcript{{{1.5, 1.6, "beep"}}, "en"});
        const auto blocks = captionBlocksUsing(project_, [&](const MediaAsset&) { return transcript; });
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_NEAR(blocks[0].start, *beep, 0.03) << "the caption starts as the word is heard";
    }
}

}  // namespace
}  // namespace lumivane
