/*
 * Tests the format check from its small parts up to whole runs. The first tests take the parts
 * alone: sound codes, report lines, sample points and timelines. The FormatCheckRun tests then
 * make small videos with FFmpeg, pass them through checkFormats and compare the lines it reports,
 * which come in a fixed order: two matrix lines, the lines of each file, and the mixed timeline
 * last. Most of those runs use the fake exporter, so imports and previews are real while the
 * exports follow a script.
 */
#include <QImage>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "TestPatternMedia.h"
#include "media/MediaRuntime.h"
#include "platform/TempFolder.h"
#include "platform/files/ProjectFile.h"
#include "selfcheck/bench/FileBenchmark.h"
#include "selfcheck/formatcheck/AudioSummary.h"
#include "selfcheck/formatcheck/FormatCheck.h"
#include "selfcheck/formatcheck/FormatLines.h"
#include "selfcheck/formatcheck/FormatTimelines.h"
#include "selfcheck/formatcheck/FrameSamples.h"
#include "support/HdrPatterns.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

// Runs the check and returns its lines in order. Each one is copied into a string, since a
// string_view does not keep its text alive after the callback.
Lines collect(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
              const SelfTestServices& services, SelfTestLimits limits = {}) {
    Lines lines;
    checkFormats(files, out, [&](std::string_view line) { lines.emplace_back(line); }, services, limits);
    return lines;
}

TEST(FormatCheckCodes, NameSoundFormatsByTheirFourCharacterCodes) {
    // The codes are four characters long, so "aac " ends in a space. The linear PCM kinds share
    // lpcm whatever their sample size or byte order, while mu-law and A-law have codes of their
    // own. A codec without a sound code gives "?", and so does a video codec.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"aac", "aac "},  {"pcm_s16le", "lpcm"}, {"pcm_f32be", "lpcm"}, {"pcm_s24le", "lpcm"}, {"mp3", ".mp3"},
        {"alac", "alac"}, {"flac", "flac"},      {"opus", "opus"},      {"ac3", "ac-3"},       {"eac3", "ec-3"},
        {"pcm_mulaw", "ulaw"}, {"pcm_alaw", "alaw"}, {"vorbis", "?"},   {"h264", "?"},
    };
    for (const auto& [codec, code] : cases) {
        av::TrackInfo track;
        track.type = av::TrackType::audio;
        track.codecName = codec;
        track.codecId = av::codecIdNamed(codec);
        EXPECT_EQ(fourCharacterCode(track), code) << codec;
    }
}

TEST(FormatCheckCodes, SummariseTheSoundOrNone) {
    EXPECT_EQ(audioSummary(nullptr), "none");
    // A file that is open but has no sound track reads the same as no file at all.
    MediaRuntime silent(std::make_shared<const av::MediaFileInfo>());
    EXPECT_EQ(audioSummary(&silent), "none");
    MediaRuntime sound(std::make_shared<const av::MediaFileInfo>());
    av::TrackInfo aac;
    aac.codecName = "aac";
    aac.codecId = av::codecIdNamed("aac");
    aac.channels = 2;
    aac.sampleRate = 48000;
    sound.audioTrack = aac;
    // Two spaces after aac: one belongs to the four-character code, the other separates it from
    // the channels.
    EXPECT_EQ(audioSummary(&sound), "aac  2ch 48000Hz");
}

TEST(FormatCheckLines, MatricesPatternsAndFrames) {
    // Each row adds up to 1 within rounding, as in 1.6605 - 0.5876 - 0.0728 = 1.0001, so white and
    // greys stay neutral through the conversion. A changed coefficient that breaks this would tint
    // them.
    EXPECT_EQ(FormatLines::rec2020MatrixLine(),
              "FORMAT matrix Rec.2020 to 709: 1.6605 -0.5876 -0.0728 | -0.1246 1.1329 -0.0083 | -0.0182 -0.1006 "
              "1.1187");
    EXPECT_EQ(FormatLines::wideGamutMatrixLine(),
              "FORMAT matrix Apple Wide Gamut to 709: 1.7073 -0.5190 -0.1883 | -0.1250 1.3147 -0.1897 | -0.0436 "
              "-0.1912 1.2348");

    // Only the start of the name counts, with its case and its underscore: "pq_" alone is enough,
    // while "applelog.mov" lacks the underscore and "bars_sdr_.mp4" has the mark in the wrong
    // place.
    for (const char* name : {"sdr_bars.mp4", "hlg_x.mov", "pq_", "applelog_a.mov"})
        EXPECT_TRUE(FormatLines::isTestPattern(name)) << name;
    for (const char* name : {"SDR_bars.mp4", "bars_sdr_.mp4", "sdr-bars.mp4", "applelog.mov"})
        EXPECT_FALSE(FormatLines::isTestPattern(name)) << name;

    // Only the fourth column is moved away from the expected colours, so it alone sets the worst
    // figure of 5. The last argument chooses between the figures and a plain "frame ok".
    FrameSamples samples{FrameSamples::expectedColours};
    samples.samples[3] = {40, 175, 57};
    EXPECT_EQ(FormatLines::frameLine("sdr_a.mp4", "playback", samples, true),
              "FORMAT sdr_a.mp4: playback worst off by 5  [118,118,118  235,235,235  200,40,40  40,175,57  40,60,200  "
              "224,172,105]");
    EXPECT_EQ(FormatLines::frameLine("a.mp4", "reversed", samples, false), "FORMAT a.mp4: reversed frame ok");
    // A preview with no picture keeps the space before its missing size.
    EXPECT_EQ(FormatLines::frameLine("a.mp4", "preview at 0.2s ", std::nullopt, true),
              "FORMAT a.mp4: preview at 0.2s  NO FRAME");
    // A missing frame is reported whatever the last argument says: here it is false, in the
    // preview line above it is true.
    EXPECT_EQ(FormatLines::mixedLine("?", std::nullopt, false), "FORMAT mixed timeline, ?: NO FRAME");
    EXPECT_EQ(FormatLines::mixedLine("sdr_a", samples, true).substr(0, 49),
              "FORMAT mixed timeline, sdr_a: worst off by 5  [11");
}

TEST(FormatCheckSamples, ReadSixColumnCentresOnTheRowThreeTenthsDown) {
    // Each column is 1920 / 6 = 320 wide, so the centres start at 160 and go up by 320; the row is
    // 1080 * 0.3 = 324.
    const auto points = FrameSamples::points(1920, 1080);
    const std::array<std::pair<int, int>, 6> expected{{{160, 324}, {480, 324}, {800, 324}, {1120, 324}, {1440, 324},
                                                       {1760, 324}}};
    EXPECT_EQ(points, expected);
    // Fractions are cut off: the last centre is 7 * 11 / 12 = 6.4, so 6, and the row is 5 * 0.3 =
    // 1.5, so 1. Both stay inside a picture whose last pixel is at 6, 4.
    EXPECT_EQ(FrameSamples::points(7, 5)[5], (std::pair<int, int>{6, 1}));

    // An image painted in six columns reads back its colours, whatever its pixel format.
    QImage image(120, 40, QImage::Format_RGB32);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 40; ++y) {
            // Columns are 20 pixels wide, so x from 0 to 19 takes colour 0 and x = 119 takes
            // colour 5.
            const auto& c = FrameSamples::expectedColours[static_cast<std::size_t>(x / 20)];
            image.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    // These differ in byte order and in bytes per pixel, so a reader that assumed one layout would
    // swap red and blue or drift along the row.
    for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
                              QImage::Format_RGB888, QImage::Format_BGR888}) {
        const auto read = FrameSamples::ofImage(image.convertToFormat(format));
        ASSERT_TRUE(read) << format;
        EXPECT_EQ(read->worstOff(), 0) << format;
    }
    // Translucent pictures read their stored (premultiplied) colours, however they are stored.
    QImage translucent(120, 40, QImage::Format_ARGB32_Premultiplied);
    // fill stores this value as it is, so 10, 60, 110 are already premultiplied; none is above the
    // alpha of 128, as that format requires. Dividing by the alpha on reading would turn the 10
    // into about 20.
    translucent.fill(qRgba(10, 60, 110, 128));
    const auto premultiplied = FrameSamples::ofImage(translucent);
    const auto converted = FrameSamples::ofImage(translucent.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    ASSERT_TRUE(premultiplied && converted);
    EXPECT_EQ(premultiplied->samples, converted->samples);
    EXPECT_EQ(premultiplied->samples[0], (Rgb8{10, 60, 110}));
    // A null image has no pixels to read, so the result is empty.
    EXPECT_FALSE(FrameSamples::ofImage(QImage()));
}

TEST(FormatCheckTimelines, OwnTimelineRates) {
    auto video = sampleAsset(MediaKind::video, 4, true, "v");
    video.width = 640;
    video.height = 360;
    video.fps = 25;
    const Project own = FormatTimelines::oneClip(video);
    EXPECT_EQ(own.width, 640);
    EXPECT_EQ(own.fps, 25);
    ASSERT_EQ(own.clips.size(), 1u);
    // The 4 s video is cut to its first 1.5 s, which keeps each file's export short.
    EXPECT_EQ(own.clips[0].duration, 1.5);
    EXPECT_EQ(own.clips[0].trackID, own.videoTracks[0].id);

    // A file's rate is snapped to the standard one nearest to it.
    video.fps = 23.98;
    // 23.98 is 0.004 away from 23.976 but 0.02 away from 24.
    EXPECT_EQ(FormatTimelines::oneClip(video).fps, 23.976);
}

TEST(FormatCheckTimelines, MixedTimelineLooksInsideEveryClip) {
    const auto a = sampleAsset(MediaKind::video, 3, true, "a");
    const auto tone = sampleAsset(MediaKind::audio, 5, true, "tone");
    const auto b = sampleAsset(MediaKind::video, 0.5, false, "b");
    const Project mixed = FormatTimelines::mixed({a, tone, b});
    EXPECT_EQ(mixed.width, 1920);
    // The sound file is among the assets but gets no clip, as there is no picture in it to
    // compare. That is why three assets give two clips.
    EXPECT_EQ(mixed.assets.size(), 3u);
    ASSERT_EQ(mixed.clips.size(), 2u);
    EXPECT_EQ(mixed.clips[0].start, 0);
    // Clips are laid end to end and cut at 2 s: the 3 s video fills 0 to 2, and the 0.5 s one
    // keeps its whole length from 2 on.
    EXPECT_EQ(mixed.clips[0].duration, 2);
    EXPECT_EQ(mixed.clips[1].start, 2);
    EXPECT_EQ(mixed.clips[1].duration, 0.5);
    // One second in, or the middle if that comes first: 0 + 1.0 for the 2 s clip, and 2 + 0.25 for
    // the half-second one.
    EXPECT_EQ(FormatTimelines::mixedSampleTime(mixed.clips[0]), 1.0);
    // Half a second long: looked at halfway, not after its end.
    EXPECT_EQ(FormatTimelines::mixedSampleTime(mixed.clips[1]), 2.25);
}

using FormatCheckRun = MediaFixtureSuite;

TEST_F(FormatCheckRun, ReportsMissingFramesFailedExportsAndLooksInsideShortClips) {
    const auto bars = fixtures->get("sdr_bars.mp4", testPattern(3));
    const auto brief = fixtures->get("sdr_brief.mp4", testPattern(0.5));
    TempFolder out;
    ExportScript script;
    // Only the short file's export fails. The other one ends as done although no file is written,
    // so its frame has to be reported as missing.
    script.failures = {{"sdr_brief.mp4", "The timeline is empty."}};
    const auto missing = out / "missing.mov";
    const Lines lines = collect({bars, brief, missing}, out.path(), fakeServices(script));

    expectLines(lines, {
        "FORMAT matrix Rec\\.2020 to 709: .*",
        "FORMAT matrix Apple Wide Gamut to 709: .*",
        "FORMAT sdr_bars\\.mp4: imported .*",
        "FORMAT sdr_bars\\.mp4: playback .*",
        "FORMAT sdr_bars\\.mp4: reversed .*",
        "FORMAT sdr_bars\\.mp4: preview at 0\\.2s .*",
        "FORMAT sdr_bars\\.mp4: preview at 1\\.0s .*",
        "FORMAT sdr_bars\\.mp4: export \\(0\\.00s\\) NO FRAME",  // the fake engine writes no file
        "FORMAT sdr_brief\\.mp4: imported in .* as video 192x108 30\\.000 fps 0\\.5\\ds, .*",
        "FORMAT sdr_brief\\.mp4: playback NO FRAME",  // the clip ends before 0.5 s
        "FORMAT sdr_brief\\.mp4: reversed NO FRAME",
        "FORMAT sdr_brief\\.mp4: preview at 0\\.2s 192x108 worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_brief\\.mp4: preview at 0\\.3s 192x108 worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_brief\\.mp4: EXPORT FAILED failed\\(\"The timeline is empty\\.\"\\)",
        "FORMAT missing\\.mov: IMPORT FAILED",
        "FORMAT mixed timeline, sdr_bars: worst off by \\d+  \\[.*\\]",
        "FORMAT mixed timeline, sdr_brief: worst off by \\d+  \\[.*\\]",
    });
    // The half-second clip after the 2 s one is looked at inside itself, so it shows its own colours.
    for (std::size_t i : {11u, 12u, 15u, 16u}) EXPECT_LE(worstOffIn(lines[i]), 4) << lines[i];
    // The file that could not be imported gets no export.
    EXPECT_EQ(script.started, (std::vector<std::string>{"sdr_bars.mp4", "sdr_brief.mp4"}));
    EXPECT_EQ(script.settings.at(0), ExportSettings{});
    // The project handed to the exporter is the 1.5 s timeline, not the 3 s file.
    EXPECT_EQ(script.durations.at(0), 1.5);

    const auto saved = readProjectFile(out / "formats.lumi");
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->assets.size(), 2u);
    // The failed import leaves neither an asset nor a clip, and it makes no gap: the second clip
    // starts where the first one's 2 s end.
    ASSERT_EQ(saved->clips.size(), 2u);
    EXPECT_EQ(saved->clips[1].start, 2.0);
}

// What isn't there is reported as missing, never measured as if it were: a written file whose pictures
// end before 0.5 s has no frame there, and a file of sound alone has no composition to read frames of.
TEST_F(FormatCheckRun, WhatIsNotThereIsReportedAsMissing) {
    struct Case {
        const char* what;
        std::function<Lines()> run;
        std::string picked;  // the lines of the case: those that hold this
        Lines expected;
    };
    const auto brief = fixtures->get("sdr_short.mp4", testPattern(0.3));
    const auto tone = fixtures->get("tone.mp3", joined(sineInput(44100, 4), Arguments{"-c:a", "libmp3lame"}));
    TempFolder out;
    // The lambdas capture by reference and are called in the loop below, while the files and the
    // output folder still exist. The first uses the real services, because the picture has to be
    // missing from a file that was really written.
    const Case cases[] = {
        {"the export of a 0.3 s clip, looked at 0.5 s in",
         [&] { return collect({brief}, out.path(), SelfTestServices::forThisBuild()); },
         ": export (",
         {"FORMAT sdr_short\\.mp4: export \\(0\\.3\\ds\\) NO FRAME"}},
        {"the file benchmark of a sound file",
         [&] {
             Lines lines;
             runFileBenchmark({tone}, [&](std::string_view line) { lines.emplace_back(line); });
             return lines;
         },
         "BENCH",
         {"BENCH tone: no composition", "BENCH tone: no composition"}},
    };
    // Only lines holding the case's marker are compared, so the import and playback lines of the
    // same run do not matter here.
    for (const Case& c : cases) {
        Lines picked;
        for (const std::string& line : c.run())
            if (line.find(c.picked) != std::string::npos) picked.push_back(line);
        SCOPED_TRACE(c.what);
        expectLines(picked, c.expected);
    }
    // The export itself was made: only its picture at 0.5 s is missing.
    EXPECT_TRUE(std::filesystem::exists(out / "sdr_short.mp4"));
}

TEST_F(FormatCheckRun, HlgAndPqPatternsShowTheSameColoursAsTheSdrOne) {
    // Made as phones record: HEVC Main 10, BT.2020, HLG or PQ, SDR white at reference white.
    std::vector<std::filesystem::path> files{fixtures->get("sdr_bars.mp4", testPattern(3))};
    for (HdrKind kind : {HdrKind::hlg, HdrKind::pq}) {
        const std::string name = kind == HdrKind::hlg ? "hlg_bars" : "pq_bars";
        // The raw picture is written first, since the clip's FFmpeg arguments read it as their
        // input.
        const auto picture = fixtures->folder() / (name + ".yuv");
        ASSERT_TRUE(writeHdrPatternPicture(picture, kind, 192, 108));
        files.push_back(fixtures->get(name + ".mp4", hdrPatternClip(picture, kind, 3, 192, 108)));
    }
    TempFolder out;
    ExportScript script;
    const Lines lines = collect(files, out.path(), fakeServices(script));
    int checked = 0;
    for (const std::string& line : lines) {
        // The HLG and PQ files each have one line that names their colour kind. Counting it makes
        // sure they were recognised and did not pass as plain SDR.
        if (line.find("colour hlg") != std::string::npos || line.find("colour pq") != std::string::npos) ++checked;
        if (line.find("worst off by") == std::string::npos) continue;
        // Up to 8 is let through here, against 4 for the SDR files above, because these colours
        // also go through the HDR conversion.
        EXPECT_LE(worstOffIn(line), 8) << line;
        ++checked;
    }
    // Per file: its kind, playback, reversed, two previews and the mixed timeline (the fake export
    // writes no file to look at).
    EXPECT_EQ(checked, 2 + 3 * 5);
}

TEST_F(FormatCheckRun, OpensOnlyLocalFilesAndNeverWaitsForeverOnAnExport) {
    const auto bars = fixtures->get("sdr_bars.mp4", testPattern(3));
    TempFolder out;
    ExportScript script;
    script.neverEnding = {"sdr_bars.mp4"};
    SelfTestLimits limits;
    // The ticking clock moves on 50 ms at each reading, so 300 ms are used up after about six
    // readings and the result does not depend on the machine's speed.
    limits.exportLimit = std::chrono::milliseconds(300);
    limits.exportClock = tickingClock();
    // A name FFmpeg would read as a protocol is only ever a file, and there is no such file.
    const Lines lines = collect({"concat:" + bars.string() + "|" + bars.string(), bars},
                                out.path() / "made" / "here", fakeServices(script), limits);
    // Asserted first, as the lines are indexed from both ends below. Index 2 is the first line
    // after the two matrices. The odd name is reported as sdr_bars.mp4 because a path's file name
    // is what follows its last slash.
    ASSERT_GE(lines.size(), 5u);
    // Opened as a concatenation it would have imported as a 6 s video.
    EXPECT_EQ(lines[2], "FORMAT sdr_bars.mp4: IMPORT FAILED");
    EXPECT_EQ(lines.at(lines.size() - 2), "FORMAT sdr_bars.mp4: EXPORT FAILED timeout");
    // Giving up also cancels the export, once, and the run goes on to the mixed timeline instead
    // of stopping there.
    EXPECT_EQ(script.cancelled, 1);
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("FORMAT mixed timeline, sdr_bars: worst off by .*")));
    // The output folder is made with its parents, and the combined timeline is saved there.
    EXPECT_TRUE(std::filesystem::exists(out.path() / "made" / "here" / "formats.lumi"));
}

}  // namespace
}  // namespace lumivane
