/*
 * Probes small generated media files and compares the description that comes back with what the
 * ffmpeg arguments asked for. The fixture helpers turn a file name and arguments into a path, the
 * probe turns the path into a list of tracks or an error, and the tests check that result field by
 * field. One fixtures object serves the whole suite, and hand-made files (broken ones, a named
 * pipe, copies with odd names) go into subfolders of its folder. The last test needs no file: it
 * asks the container and codec predicates directly.
 */
#include "platform/av/MediaFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// GoogleTest builds a new object of this class for every test, so whatever the tests share has to
// be static.
class MediaFileTest : public ::testing::Test {
protected:
    // A pointer filled here, rather than a static object, puts off making the fixtures until a
    // test of this suite really runs.
    static void SetUpTestSuite() { fixtures_ = new MediaFixtures(); }
    static void TearDownTestSuite() {
        delete fixtures_;
        // Cleared so that nothing can reach the deleted object, and a repeated run of the suite
        // starts from a new one.
        fixtures_ = nullptr;
    }

    static std::string fixture(const std::string& name, const Arguments& arguments) {
        return fixtures_->get(name, arguments).string();
    }
    static fs::path folder() { return fixtures_->folder().path(); }

    // 320×240 at 25 fps, 1 s, H.264: a blue picture with a red top-left quarter.
    static std::string smallClip() {
        // The filter stands after the input and before the output name because ffmpeg applies
        // options to the next file on its command line. The box covers half the width and half the
        // height, 160 of 320 and 120 of 240.
        return fixture("small.mp4", joined(videoInput("color=c=blue", 320, 240, 25, 1),
                                           Arguments{"-vf", "drawbox=x=0:y=0:w=160:h=120:color=red:t=fill"},
                                           h264Options()));
    }

    // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failure
    // the caller gets an empty description, and its own check of the track count then ends the
    // test before a track is indexed.
    static MediaFileInfo probed(const std::string& path) {
        auto info = probeMediaFile(path);
        EXPECT_TRUE(info.ok()) << path << ": " << (info.ok() ? "" : info.error().message);
        return info.ok() ? *info : MediaFileInfo{};
    }

    static MediaFixtures* fixtures_;
};

MediaFixtures* MediaFileTest::fixtures_ = nullptr;

TEST_F(MediaFileTest, ReadsAnHdClipWithSound) {
    const std::string path = fixture(
        "hd.mp4", joined(videoInput("testsrc2", 1920, 1080, 25, 1), sineInput(48000, 1), h264Options(), aacOptions(2)));
    const MediaFileInfo info = probed(path);

    // absolute() doesn't resolve symbolic links, so the probe has to report the path as given,
    // merely completed with the current folder.
    EXPECT_EQ(info.path, fs::absolute(path).string());
    // FFmpeg has one demuxer for this family and names it by the whole list, so the M4A case
    // further down expects the same string.
    EXPECT_EQ(info.formatName, "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_TRUE(info.playable);
    // ASSERT, since the references to tracks 0 and 1 below would be out of bounds with fewer
    // tracks.
    ASSERT_EQ(info.tracks.size(), 2u);

    const TrackInfo& video = info.tracks[0];
    EXPECT_EQ(video.streamIndex, 0);
    EXPECT_EQ(video.type, TrackType::video);
    EXPECT_TRUE(video.decodable);
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.naturalWidth, 1920);
    EXPECT_EQ(video.naturalHeight, 1080);
    EXPECT_DOUBLE_EQ(video.nominalFrameRate, 25);
    EXPECT_NEAR(video.range.start, 0, 1e-9);
    EXPECT_NEAR(video.range.duration, 1.0, 1e-6);  // 25 pictures of 1/25 s
    EXPECT_TRUE(video.preferredTransform.isIdentity());
    EXPECT_EQ(video.transfer, ColorTransfer::standard);

    const TrackInfo& audio = info.tracks[1];
    EXPECT_EQ(audio.streamIndex, 1);
    EXPECT_EQ(audio.type, TrackType::audio);
    EXPECT_TRUE(audio.decodable);
    EXPECT_EQ(audio.codecName, "aac");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_NEAR(audio.range.start, 0, 1e-9);
    // One second is 48000 / 1024 = 46.875 packets. 47 packets last 1.0027 s and 48 last 1.024 s,
    // both within the tolerance.
    EXPECT_NEAR(audio.range.duration, 1.0, 0.03);  // AAC ends on whole 1024-sample packets
}

// A sample aspect ratio of 2 makes stored pixels twice as wide as high: 160 stored columns give a
// natural width of 320, and the height stays 120.
TEST_F(MediaFileTest, NaturalWidthHonoursTheSampleAspectRatio) {
    const std::string path =
        fixture("anamorphic.mp4", joined(videoInput("testsrc", 160, 120, 25, 0.2), Arguments{"-vf", "setsar=2"},
                                         h264Options()));
    const MediaFileInfo info = probed(path);
    ASSERT_EQ(info.tracks.size(), 1u);
    EXPECT_EQ(info.tracks[0].naturalWidth, 320);
    EXPECT_EQ(info.tracks[0].naturalHeight, 120);
}

// The clips are stored landscape (320×240) and carry a display matrix, as phones write them. ffprobe shows
// their "rotation" as -90, 90 and 180 (or -180); ffplay and ffmpeg turn them clockwise by 90°,
// counter-clockwise by 90° and by 180° to show them upright.
TEST_F(MediaFileTest, DisplayMatrixBecomesThePreferredTransform) {
    struct Case {
        int clockwise;
        AffineTransform expected;
    };
    // Values are a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty. For 90°
    // that is x' = 240 − y and y' = x: the top-left corner (0, 0) moves to (240, 0), the top right
    // of the 240×320 upright picture, and the bottom-left (0, 240) moves to (0, 0).
    const Case cases[] = {
        {90, {0, 1, -1, 0, 240, 0}},
        {270, {0, -1, 1, 0, 0, 320}},
        {180, {-1, 0, 0, -1, 320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        const std::string path =
            fixture("turned" + std::to_string(c.clockwise) + ".mp4", turnedForDisplay(smallClip(), c.clockwise));
        const MediaFileInfo info = probed(path);
        ASSERT_EQ(info.tracks.size(), 1u);
        const TrackInfo& video = info.tracks[0];
        // The natural size is that of the picture before the turn, so it stays 320×240 even where
        // the upright picture is 240×320.
        EXPECT_EQ(video.naturalWidth, 320);
        EXPECT_EQ(video.naturalHeight, 240);
        const AffineTransform& t = video.preferredTransform;
        // Compared exactly: a quarter turn has to give whole numbers, without the residue of about
        // 6e-17 that a computed cos(90°) leaves.
        EXPECT_EQ(t.a, c.expected.a);
        EXPECT_EQ(t.b, c.expected.b);
        EXPECT_EQ(t.c, c.expected.c);
        EXPECT_EQ(t.d, c.expected.d);
        EXPECT_EQ(t.tx, c.expected.tx);
        EXPECT_EQ(t.ty, c.expected.ty);
        // The corners of the picture land exactly on the turned picture's box.
        const double w = video.naturalWidth, h = video.naturalHeight;
        // A quarter turn swaps the sides, a half turn keeps them.
        const double shownWidth = c.clockwise == 180 ? w : h, shownHeight = c.clockwise == 180 ? h : w;
        // The first element has to spell out std::pair: the list's type is deduced from it, and
        // the bare braces after it have none of their own.
        for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
            const double shownX = t.a * x + t.c * y + t.tx, shownY = t.b * x + t.d * y + t.ty;
            EXPECT_TRUE(shownX == 0 || shownX == shownWidth) << shownX;
            EXPECT_TRUE(shownY == 0 || shownY == shownHeight) << shownY;
        }
    }
}

TEST_F(MediaFileTest, ReadsSoundOnlyFiles) {
    struct Case {
        std::string name;
        Arguments arguments;
        std::string formatName, codecName;
        int sampleRate, channels;
        double tolerance;  // of the start and duration
    };
    // The sine source is mono, so one channel is expected except where aacOptions(2) asks for two.
    // WAV and FLAC keep the exact number of samples and get a tight tolerance. For MP3, 0.05 s is
    // 2205 samples, a little under two frames of 1152.
    const Case cases[] = {
        {"tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}), "wav", "pcm_s16le", 44100, 1, 1e-6},
        {"tone.m4a", joined(sineInput(48000, 1), aacOptions(2)), "mov,mp4,m4a,3gp,3g2,mj2", "aac", 48000, 2, 0.03},
        {"tone.flac", joined(sineInput(32000, 1), Arguments{"-c:a", "flac"}), "flac", "flac", 32000, 1, 1e-6},
        {"tone.mp3", joined(sineInput(44100, 1), Arguments{"-c:a", "libmp3lame"}), "mp3", "mp3", 44100, 1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaFileInfo info = probed(fixture(c.name, c.arguments));
        EXPECT_EQ(info.formatName, c.formatName);
        EXPECT_TRUE(info.playable);
        ASSERT_EQ(info.tracks.size(), 1u);
        const TrackInfo& track = info.tracks[0];
        EXPECT_EQ(track.type, TrackType::audio);
        EXPECT_TRUE(track.decodable);
        EXPECT_EQ(track.codecName, c.codecName);
        EXPECT_EQ(track.sampleRate, c.sampleRate);
        EXPECT_EQ(track.channels, c.channels);
        EXPECT_NEAR(track.range.start, 0, c.tolerance);  // MP3 starts after the encoder's delay
        EXPECT_NEAR(track.range.duration, 1.0, c.tolerance);
    }
}

// A file is playable when its container and its codec are both accepted. The rows break the
// container, the codec or both, and the tracks are described regardless.
TEST_F(MediaFileTest, ContainersAndCodecsOutsideThePolicyAreNotPlayable) {
    struct Case {
        std::string name;
        Arguments options;
        std::string formatName;
        // Speaks for the codec alone, so it can be true in a file that isn't playable, as with
        // H.264 in MPEG-TS.
        bool videoDecodable;
    };
    const Arguments mpeg4{"-c:v", "mpeg4"};
    const Case cases[] = {
        {"part2.avi", mpeg4, "avi", false},
        {"flash.flv", {"-c:v", "flv"}, "flv", false},
        {"broadcast.ts", h264Options(), "mpegts", true},      // a readable codec in an unreadable container
        {"part2.mkv", mpeg4, "matroska,webm", false},         // an unreadable codec in a readable container
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaFileInfo info =
            probed(fixture(c.name, joined(videoInput("testsrc", 160, 120, 25, 0.4), c.options)));
        EXPECT_EQ(info.formatName, c.formatName);
        EXPECT_FALSE(info.playable);
        ASSERT_EQ(info.tracks.size(), 1u);
        EXPECT_EQ(info.tracks[0].type, TrackType::video);
        EXPECT_EQ(info.tracks[0].decodable, c.videoDecodable);
        EXPECT_EQ(info.tracks[0].naturalWidth, 160);  // still described, so it can be converted
    }
}

TEST_F(MediaFileTest, StillImagesAreNotPlayable) {
    for (const std::string name : {"still.png", "still.jpg"}) {
        SCOPED_TRACE(name);
        // The test source has no duration and would run on forever; the limit of one frame is what
        // ends the file.
        const auto info = probeMediaFile(
            fixture(name, joined(lavfiInput("testsrc=size=64x48:rate=1"), Arguments{"-frames:v", "1"})));
        // Either outcome is fine for a still: a description marked as not playable, or an error
        // with a message.
        if (info.ok()) {
            EXPECT_FALSE(info->playable) << info->formatName;
        } else {
            EXPECT_FALSE(info.error().message.empty());
        }
    }
}

TEST_F(MediaFileTest, UnreadableFilesGiveCleanErrors) {
    const fs::path dir = folder() / "broken";
    fs::create_directories(dir);

    const fs::path empty = dir / "empty.mp4";
    putFile(empty, "");
    const fs::path garbage = dir / "garbage.mp4";
    {
        // The fixed seed gives the same bytes on every run, as the standard defines this
        // generator's output exactly, so a failure can be repeated.
        std::mt19937 random(7);
        std::string bytes(64 * 1024, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xff);
        putFile(garbage, bytes);
    }
    const fs::path truncated = dir / "truncated.mp4";
    {
        const std::string whole = contentsOf(smallClip());  // its index is written last
        // Makes sure that a real clip is being cut; half of an almost empty file would test
        // something else.
        ASSERT_GT(whole.size(), 1000u);
        putFile(truncated, whole.substr(0, whole.size() / 2));
    }
    const fs::path fifo = dir / "pipe.mp4";
    // mkfifo fails if the name is taken, so the folder must not hold a pipe from an earlier run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folderNamedLikeMedia = dir / "folder.mp4";
    fs::create_directories(folderNamedLikeMedia);

    struct Case {
        fs::path path;
        std::optional<ErrorKind> kind;  // nullopt: any kind
    };
    // Random bytes and a half file may fail at different stages of reading, so their kind is left
    // open. The other rows can be told apart before any media is parsed, and their kind is fixed.
    const Case cases[] = {
        {dir / "missing.mp4", ErrorKind::notFound},
        {empty, ErrorKind::badInput},
        {garbage, std::nullopt},
        {truncated, std::nullopt},
        {fifo, ErrorKind::unsupported},  // never opened, so never waits for a writer
        {folderNamedLikeMedia, ErrorKind::badInput},
        {"", ErrorKind::badInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto info = probeMediaFile(c.path.string());
        ASSERT_FALSE(info.ok());
        if (c.kind) {
            EXPECT_EQ(info.error().kind, *c.kind);
        }
        // Matters for the rows that accept any kind: no cancel flag was passed, so cancellation
        // can't be the reason.
        EXPECT_NE(info.error().kind, ErrorKind::cancelled);
        EXPECT_FALSE(info.error().message.empty());
        // The message has to name the file by its last component, which the empty path doesn't
        // have.
        if (!c.path.empty()) {
            EXPECT_NE(info.error().message.find(c.path.filename().string()), std::string::npos)
                << info.error().message;
        }
    }
}

// A name that reads like a protocol ("pipe:...", "concat:...") is still a local file.
TEST_F(MediaFileTest, NamesAreAlwaysLocalFiles) {
    const std::string tone = fixture("plain.wav", joined(sineInput(8000, 0.5), Arguments{"-c:a", "pcm_s16le"}));
    const fs::path dir = folder() / "names";
    fs::create_directories(dir);
    // FFmpeg would take this name for standard input and the next one for its concat protocol if
    // they reached it unchanged. copy_file throws when the target exists, so the folder must be
    // new.
    fs::copy_file(tone, dir / "pipe:0");
    fs::copy_file(tone, dir / "concat:plain.wav");

    const fs::path previous = fs::current_path();
    // The names have to be passed as relative paths, because an absolute one starts with a slash
    // and no longer looks like a protocol.
    fs::current_path(dir);
    const auto pipe = probeMediaFile("pipe:0");  // relative to the current folder
    const auto concat = probeMediaFile("concat:plain.wav");
    // The current folder belongs to the whole process. It is put back before the first ASSERT,
    // which could leave the test early and strand later tests in this folder.
    fs::current_path(previous);

    for (const auto* info : {&pipe, &concat}) {
        ASSERT_TRUE(info->ok()) << info->error().message;
        EXPECT_EQ((*info)->formatName, "wav");
        EXPECT_TRUE((*info)->playable);
    }
    EXPECT_EQ(pipe->path, (dir / "pipe:0").string());
}

TEST_F(MediaFileTest, ReadsTheTransferCharacteristic) {
    struct Case {
        std::string tag;
        ColorTransfer expected;
    };
    // The matrix and primaries tags are BT.2020 in every row, even the bt709 one, so the expected
    // value can come from the transfer tag alone.
    const Case cases[] = {
        {"arib-std-b67", ColorTransfer::hlg},
        {"smpte2084", ColorTransfer::pq},
        {"bt709", ColorTransfer::standard},
    };
    for (const Case& c : cases) {
        // The two containers store colour tags in their own ways, so both are tried. Tag and
        // container are part of the file name, which keeps the six files apart.
        for (const std::string container : {"mp4", "mkv"}) {
            SCOPED_TRACE(c.tag + " in " + container);
            const std::string path =
                fixture("transfer-" + c.tag + "." + container,
                        joined(videoInput("testsrc", 160, 120, 25, 0.2), h264Options(),
                               Arguments{"-color_trc", c.tag, "-colorspace", "bt2020nc", "-color_primaries", "bt2020"}));
            const MediaFileInfo info = probed(path);
            ASSERT_EQ(info.tracks.size(), 1u);
            EXPECT_EQ(info.tracks[0].transfer, c.expected);
        }
    }
}

TEST_F(MediaFileTest, ACancelledProbeStops) {
    // Set before the call, so the outcome doesn't depend on timing or a second thread.
    const std::atomic<bool> cancelled{true};
    const auto info = probeMediaFile(smallClip(), &cancelled);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().kind, ErrorKind::cancelled);

    // Passing a flag that stays false must make no difference to the result.
    const std::atomic<bool> notCancelled{false};
    EXPECT_TRUE(probeMediaFile(smallClip(), &notCancelled).ok());
}

TEST(MediaPolicy, NamesTheContainersAndCodecsThatAreRead) {
    // Names are matched as a whole: "mp4" is refused in the second list although it is part of an
    // accepted name here.
    for (std::string_view name : {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "wav", "aiff", "mp3", "flac", "ogg", "caf"})
        EXPECT_TRUE(isReadableContainer(name)) << name;
    for (std::string_view name : {"avi", "flv", "asf", "mpeg", "mpegts", "png_pipe", "image2", "", "mp4"})
        EXPECT_FALSE(isReadableContainer(name)) << name;

    struct Codec {
        const char* name;
        bool readable;
    };
    // The PCM rows differ in sample format and are all accepted, while adpcm_ima_wav is refused
    // although its name contains "pcm". A plain substring match would get that row wrong.
    const Codec codecs[] = {
        {"h264", true},       {"hevc", true},       {"prores", true},      {"vp9", true},     {"av1", true},
        {"mjpeg", true},      {"aac", true},        {"alac", true},        {"mp3", true},     {"flac", true},
        {"opus", true},       {"vorbis", true},     {"pcm_s16le", true},   {"pcm_f32be", true},
        {"pcm_s24daud", true}, {"mpeg4", false},    {"mpeg2video", false}, {"vp8", false},    {"wmv2", false},
        {"flv1", false},      {"ac3", false},       {"adpcm_ima_wav", false}, {"png", false},
    };
    for (const Codec& codec : codecs) {
        const int id = codecIdNamed(codec.name);
        // 0 is FFmpeg's id for no codec. Without this check a misspelt name in a refused row could
        // pass unnoticed.
        ASSERT_NE(id, 0) << codec.name;
        EXPECT_EQ(isReadableCodec(id), codec.readable) << codec.name;
    }
}

}  // namespace
}  // namespace lumivane::av
