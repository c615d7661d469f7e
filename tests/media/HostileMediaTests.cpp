// Crafted media never crash, hang or blow up memory: each is refused (or read within bounds) with one
// line on standard error naming the reason. The fixtures are small files made with ffmpeg and patched.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/MediaStore.h"
#include "platform/av/MediaFile.h"
#include "platform/av/StreamDecoder.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using Reason = MediaRefusal::Reason;

void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

class HostileMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures = new MediaFixtures(); }
    static void TearDownTestSuite() { delete fixtures; }

    static fs::path made(const std::string& name, const Arguments& arguments) {
        auto path = fixtures->get(name, arguments);
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }
    // A copy of a made fixture with its bytes changed by `patch`.
    static fs::path patched(const fs::path& source, const std::string& name,
                            const std::function<void(std::string&)>& patch) {
        std::string bytes = fileBytes(source);
        patch(bytes);
        const fs::path path = fixtures->folder() / name;
        putFile(path, bytes);
        return path;
    }
    // A small video with a pixel aspect box ("pasp") to patch.
    static fs::path widePixels() {
        return made("wide-pixels.mp4", joined(videoInput("testsrc", 64, 48, 25, 1), Arguments{"-vf", "setsar=2/1"},
                                              h264Options()));
    }

    // Imports the file and gives the asset (none when refused) with what was logged meanwhile.
    std::pair<std::optional<MediaAsset>, std::string> import(const fs::path& path) {
        ::testing::internal::CaptureStderr();
        auto result = await<std::optional<MediaAsset>>(
            [&](auto done) { store.importFile(path.string(), std::nullopt, done); });
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(result.has_value()) << "import did not finish: " << path;
        return {result ? *result : std::nullopt, log};
    }
    // Imports a file that must be refused, with exactly one log line naming the reason.
    void expectRefused(const fs::path& path, Reason reason) {
        auto [asset, log] = import(path);
        EXPECT_FALSE(asset) << path;
        const std::string expected = "Not imported: " + path.string() + ": " + MediaRefusal{reason, {}}.words();
        EXPECT_EQ(log.rfind(expected, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_TRUE(store.runtimes.empty());
    }

    static inline MediaFixtures* fixtures = nullptr;
    MediaStore store;
};

TEST_F(HostileMediaTest, PicturesPastTheSizeOrAspectLimitsAreRefusedAsTooLarge) {
    const fs::path wide = widePixels();
    // Pixels a million times as wide as high: a 64-pixel picture would show 64 million pixels wide.
    const fs::path pixels = patched(wide, "million-to-one.mp4", [](std::string& bytes) {
        const std::size_t box = bytes.find("pasp");
        ASSERT_NE(box, std::string::npos);
        putBigEndian32(bytes, box + 4, 1000000);
        putBigEndian32(bytes, box + 8, 1);
    });
    // A display matrix that stretches the picture 32767 times.
    const fs::path matrix = patched(wide, "stretched.mp4", [](std::string& bytes) {
        const std::size_t box = bytes.find("tkhd");
        ASSERT_NE(box, std::string::npos);
        putBigEndian32(bytes, box + 4 + 40, 0x7FFF0000);
    });
    for (const fs::path& file : {pixels, matrix}) {
        SCOPED_TRACE(file.filename().string());
        auto opened = openMediaOrRefusal(file.string());
        ASSERT_TRUE(std::holds_alternative<MediaRefusal>(opened));
        EXPECT_EQ(std::get<MediaRefusal>(opened).reason, Reason::tooLarge);
        expectRefused(file, Reason::tooLarge);
    }
    // Pictures of more than 8192 pixels a side are refused where the file is read.
    const fs::path tall = made("tall.mp4", joined(videoInput("color=c=gray", 16, 8200, 1, 1), h264Options()));
    auto info = av::probeMediaFile(tall.string());
    ASSERT_TRUE(info.ok()) << info.error().message;
    EXPECT_FALSE(info->tracks.at(0).decodable);
    EXPECT_NE(info->tracks[0].refusal.find("8192"), std::string::npos) << info->tracks[0].refusal;
    expectRefused(tall, Reason::tooLarge);
    // Within the limits a wide pixel is fine.
    auto [asset, log] = import(wide);
    ASSERT_TRUE(asset) << log;
    EXPECT_EQ(asset->width, 128);
}

TEST_F(HostileMediaTest, OnlyRegularFilesAreOpenedOrConvertedAndNothingWaitsOnAPipe) {
    TempFolder odd, tools;
    for (const char* pipe : {"pipe.mp4", "pipe.png"}) ASSERT_EQ(::mkfifo((odd / pipe).c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", odd / "zero.mov");
    fs::create_directory(odd / "folder.mp4");
    // Conversion would run this stand-in: it must never be asked.
    store.conversion.ffmpegCandidates = {fakeFFmpeg(tools, "sleep 600")};

    const auto started = std::chrono::steady_clock::now();
    for (const char* name : {"pipe.mp4", "zero.mov", "folder.mp4", "pipe.png"}) {
        SCOPED_TRACE(name);
        expectRefused(odd / name, Reason::notRegularFile);
        EXPECT_FALSE(convertWithFFmpeg((odd / name).string(), store.conversion));
    }
    expectRefused(odd / "missing.mp4", Reason::unreadable);
    // Nothing hung on a pipe or waited for the stand-in (a bound far above the need, far below the wait).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(300));
    EXPECT_FALSE(fs::exists(tools / "runs.txt"));
    // Readers below the store refuse them as well, by what they are.
    EXPECT_EQ(av::probeMediaFile((odd / "pipe.mp4").string()).error().kind, ErrorKind::unsupported);
    EXPECT_EQ(av::probeMediaFile((odd / "folder.mp4").string()).error().kind, ErrorKind::badInput);
}

TEST_F(HostileMediaTest, AVideoWithoutAPictureThatDecodesIsNotImported) {
    // The first 4 KB of a 3-second video whose index comes first: its headers promise 75 pictures.
    const fs::path whole = made("index-first.mp4", joined(videoInput("testsrc", 160, 120, 25, 3), h264Options(),
                                                          Arguments{"-movflags", "+faststart"}));
    const fs::path cut = patched(whole, "cut.mp4", [](std::string& bytes) {
        ASSERT_LT(bytes.find("moov"), bytes.find("mdat"));
        bytes.resize(4096);
    });
    auto opened = openMedia(cut.string());
    ASSERT_TRUE(opened) << "the headers alone open";
    EXPECT_NEAR(opened->probe.duration, 3.0, 0.05);
    auto noPicture = firstPictureRefusal(*opened->runtime);
    ASSERT_TRUE(noPicture);
    EXPECT_EQ(noPicture->reason, Reason::noPicture);
    // ffmpeg's copy of it has no picture either, so nothing is imported.
    expectRefused(cut, Reason::noPicture);
    EXPECT_FALSE(firstPictureRefusal(*openMedia(whole.string())->runtime));
}

// A file named as a photo that holds none is refused as before, whichever reader it was meant for.
TEST_F(HostileMediaTest, APhotoThatHoldsNoPictureIsRefusedAsNotMedia) {
    TempFolder folder;
    putFile(folder / "words.heic", "not a picture at all, only some words");
    putFile(folder / "garbage.heif", std::string(4096, '\x5a'));
    putFile(folder / "empty.webp", "");
    putFile(folder / "words.tiff", "not a picture either");
    for (const char* name : {"words.heic", "garbage.heif", "empty.webp", "words.tiff"}) {
        SCOPED_TRACE(name);
        const fs::path path = folder / name;
        auto [asset, log] = import(path);
        EXPECT_FALSE(asset);
        EXPECT_EQ(log, "Not imported: " + path.string() + ": not media (No picture could be read from it.)\n");
    }
}

TEST_F(HostileMediaTest, SoundWithoutChannelsIsRefused) {
    const fs::path tone = made("tone.wav", joined(sineInput(8000, 1), Arguments{"-c:a", "pcm_s16le", "-fflags",
                                                                                 "+bitexact", "-map_metadata", "-1"}));
    const fs::path silent = patched(tone, "no-channels.wav", [](std::string& bytes) {
        const std::size_t format = bytes.find("fmt ");
        ASSERT_NE(format, std::string::npos);
        bytes[format + 10] = bytes[format + 11] = 0;
    });
    EXPECT_FALSE(openMedia(silent.string()));
    expectRefused(silent, Reason::notMedia);
    auto [asset, log] = import(tone);
    EXPECT_TRUE(asset) << log;
}

TEST_F(HostileMediaTest, AFileOfManyTracksHasOnlyTheFirstFewOfEachKindRead) {
    Arguments arguments = joined(videoInput("testsrc", 64, 48, 10, 0.4), sineInput(8000, 0.4));
    for (int i = 0; i < 7; ++i) arguments.insert(arguments.end(), {"-map", "0:v", "-map", "1:a"});
    const fs::path many = made("many-tracks.mp4", joined(arguments, h264Options(), aacOptions(1)));
    auto info = av::probeMediaFile(many.string());
    ASSERT_TRUE(info.ok()) << info.error().message;
    ASSERT_EQ(info->tracks.size(), 14u);
    int readVideo = 0, readAudio = 0;
    for (const av::TrackInfo& track : info->tracks) {
        const bool video = track.type == av::TrackType::video;
        int& read = video ? readVideo : readAudio;
        const bool passedOver = read >= av::InputFile::tracksReadPerKind;
        EXPECT_EQ(track.decodable, !passedOver) << track.streamIndex;
        EXPECT_EQ(track.refusal.empty(), !passedOver) << track.streamIndex;
        EXPECT_EQ(track.codecName, video ? "h264" : "aac");  // what the headers say is still known
        if (passedOver) {
            auto decoder = av::StreamDecoder::open(many.string(), track.streamIndex, track.type, nullptr);
            EXPECT_FALSE(decoder) << track.streamIndex;
        }
        ++read;
    }
    auto [asset, log] = import(many);
    ASSERT_TRUE(asset) << log;
    EXPECT_TRUE(asset->hasAudio);
    EXPECT_EQ(asset->width, 64);
}

}  // namespace
}  // namespace lumivane
