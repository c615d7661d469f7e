#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/FFmpegConversion.h"
#include "media/FileStamp.h"
#include "support/EveryPicture.h"
#include "support/FrameDifference.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Candidates are tried in the order given. A missing path, a file without execute permission and a
// directory are each passed over, and an empty list finds nothing.
TEST(FFmpegConversion, FindsTheFirstExecutableCandidate) {
    TempFolder folder;
    putFile(folder / "plain", "not a program");
    auto program = fakeFFmpeg(folder, "exit 0");
    EXPECT_EQ(findFFmpeg({(folder / "missing").string(), (folder / "plain").string(), program}), program);
    EXPECT_FALSE(findFFmpeg({(folder / "plain").string(), folder.path().string()}));
    EXPECT_FALSE(findFFmpeg({}));
}

// A stand-in ffmpeg that writes a good copy only for some rungs shows which rungs run, in what
// order, and that a copy is accepted only when it opens.
TEST(FFmpegConversion, ClimbsTheLadderUntilACopyOpens) {
    TempFolder media;
    auto good = makeMediaFile(media, "good.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                                  "-c:v", "libx264", "-pix_fmt", "yuv420p"}).string();
    ASSERT_FALSE(good.empty());
    // AC-3 sound is outside what this program decodes, so such a copy opens but its sound fails.
    auto mute = makeMediaFile(media, "ac3.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                                 "-f", "lavfi", "-i", "sine=duration=1", "-c:v", "libx264",
                                                 "-pix_fmt", "yuv420p", "-c:a", "ac3", "-shortest"}).string();
    ASSERT_FALSE(mute.empty());
    struct Case {
        const char* name;
        std::string body;  // what the stand-in does with its output path
        std::vector<std::string> rungs;  // the codec arguments of each run, in order
        bool accepted;
        bool soundUndecodable = false;
    };
    const std::string copyGood = "cp '" + good + "' \"$out\"";
    const std::string transcode = "-vf bwdif=mode=send_frame:parity=auto:deint=interlaced -c:v libx264 -preset veryfast "
                                  "-crf 18 -pix_fmt yuv420p -c:a aac -b:a 256k";
    const Case cases[] = {
        {"tagged copy opens", copyGood, {"-c copy -tag:v hvc1"}, true},
        {"sound never decodes", "cp '" + mute + "' \"$out\"",
         {"-c copy -tag:v hvc1", "-c:v copy -tag:v hvc1 -c:a aac -b:a 256k", "-c copy -tag:v hvc1"}, true, true},
        {"only untagged works", "case \"$*\" in *hvc1*) exit 1;; esac; " + copyGood,
         {"-c copy -tag:v hvc1", "-c copy"}, true},
        {"only the transcode works", "case \"$*\" in *libx264*) " + copyGood + ";; *) exit 1;; esac",
         {"-c copy -tag:v hvc1", "-c copy", transcode}, true},
        {"nothing works", "echo junk > \"$out\"; exit 1",
         {"-c copy -tag:v hvc1", "-c copy", transcode}, false},
    };
    for (const auto& c : cases) {
        // A new tools folder for each case starts runs.txt empty; a shared one would add earlier
        // cases' runs to the count.
        TempFolder tools;
        // The case's name makes the source path, and so the cached copy's name, unique. With one
        // shared source, a copy accepted in an earlier case would already lie at the expected
        // output path.
        auto source = media / (std::string(c.name) + ".avi");
        putFile(source, c.name);
        ConversionOptions options;
        options.ffmpegCandidates = {fakeFFmpeg(tools, c.body)};
        auto copy = convertWithFFmpeg(source.string(), options);
        const std::string out = (convertedFolder() / (cacheFileName(source.string()) + ".mov")).string();
        EXPECT_EQ(copy.has_value(), c.accepted) << c.name;
        if (copy) {
            EXPECT_EQ(*copy, out);
        }
        // The failing case writes junk before it exits with 1, so this also proves that a rejected
        // output doesn't stay under the final name.
        EXPECT_EQ(fs::exists(out), c.accepted) << c.name;
        EXPECT_EQ(soundKnownUndecodable(out), c.soundUndecodable) << c.name;

        auto runs = linesOf(tools / "runs.txt");
        ASSERT_EQ(runs.size(), c.rungs.size()) << c.name;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string head = "-hide_banner -loglevel error -nostdin -y -i file:" + source.string() +
                                     " -map 0:v:0? -map 0:a:0? ";
            // rfind with position 0 matches only at the start of the line. The " file:" after the
            // rung ends the match there, so "-c copy" can't pass for "-c copy -tag:v hvc1".
            EXPECT_EQ(runs[i].rfind(head + c.rungs[i] + " file:", 0), 0u) << c.name << ": " << runs[i];
            EXPECT_EQ(runs[i].substr(runs[i].size() - 4), ".mov");
        }
        // Nothing half-made is left in the folder: no working files.
        for (const auto& entry : fs::directory_iterator(convertedFolder()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// DV, which this program doesn't decode itself, is transcoded; its pictures hold two fields woven (the
// bottom one first, as DV has them), and the copy's pictures are deinterlaced: they comb no more than
// the progressive pictures of the same pan.
TEST(FFmpegConversion, InterlacedPicturesAreDeinterlacedWhenTranscoded) {
    TempFolder media;
    // Half a second at 60000/1001 pictures a second is about 30 pictures. Weaving pairs into
    // fields leaves about 15 in the DV file, and framestep=2 also leaves about 15 in the
    // progressive one, so the two can be compared number by number.
    const Arguments pan = {"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=60000/1001:duration=0.5", "-vf"};
    const std::string panning = "scroll=horizontal=0.005,";
    auto dv = makeMediaFile(media, "pan.dv",
                            joined(pan, Arguments{panning + "interlace=scan=bff:lowpass=off,setfield=bff", "-c:v",
                                                  "dvvideo", "-pix_fmt", "yuv411p"}));
    auto progressive = makeMediaFile(
        media, "pan.mp4",
        joined(pan, Arguments{panning + "framestep=2", "-c:v", "libx264", "-crf", "18", "-pix_fmt", "yuv420p"}));
    ASSERT_FALSE(dv.empty() || progressive.empty());
    auto copy = convertWithFFmpeg(dv.string());
    ASSERT_TRUE(copy);
    const auto pictures = everyPicture(*copy, 30);
    const auto expected = everyPicture(progressive.string(), 30);
    ASSERT_GE(pictures.size(), 10u);
    ASSERT_EQ(pictures.size(), expected.size());
    for (const auto& [number, picture] : pictures) {
        ASSERT_TRUE(expected.count(number)) << "a picture at " << picture.time;
        EXPECT_LE(combing(picture), combing(expected.at(number)) + 0.5) << "picture " << number << " combs";
    }
}

TEST(FFmpegConversion, AConversionThatStallsIsKilled) {
    TempFolder tools;
    auto program = fakeFFmpeg(tools, "sleep 600");
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(runFFmpegProcess(program, {"-i", "x"}, (tools / "never-written").string(),
                                  std::chrono::milliseconds(300)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(300));  // not the whole sleep
    // The flag is set before the run starts, so the call has to give up because of it and not
    // because of the one-minute limit.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(runFFmpegProcess(program, {"-i", "x"}, {}, std::chrono::minutes(1), &cancel));
}

// Whether the process has ended (gone, or a zombie no one has reaped yet).
bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    // The state letter stands two characters after the parenthesis that closes the program's name.
    // The name may itself hold parentheses, so the last one counts: "42 (a) b) Z 1" gives Z.
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

// Returns 0 when the file is missing or still empty, which no real process here has as its pid.
pid_t pidIn(const fs::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

TEST(FFmpegConversion, WhatAConversionStartsEndsWithItAndWithTheProgram) {
    // A stand-in that leaves a child of its own behind and then stalls.
    TempFolder tools;
    // $! is the background sleep and $$ the shell itself; wait keeps the shell alive until it is
    // killed.
    auto program = fakeFFmpeg(tools, "sleep 60 & echo $! > '" + (tools / "child").string() + "'; echo $$ > '" +
                                         (tools / "self").string() + "'; wait");
    EXPECT_FALSE(runFFmpegProcess(program, {"-i", "x"}, (tools / "never-written").string(),
                                  std::chrono::milliseconds(300)));
    ASSERT_TRUE(spinUntil([&] { return fs::exists(tools / "child"); }));
    const pid_t child = pidIn(tools / "child");
    EXPECT_TRUE(spinUntil([&] { return processEnded(child); }, 60000)) << "the stand-in's own child lives on";

    // A program killed in the middle of a conversion takes ffmpeg with it.
    fs::remove(tools / "self");
    const pid_t run = ::fork();
    // _exit skips the exit handlers and static destructors that the forked copy shares with the
    // test program.
    if (run == 0) ::_exit(runFFmpegProcess(program, {"-i", "x"}) ? 0 : 1);
    ASSERT_GT(run, 0);
    // The shell creates the file before echo fills it, so existence alone isn't enough; the pid
    // must also read above 0.
    ASSERT_TRUE(spinUntil([&] { return fs::exists(tools / "self") && pidIn(tools / "self") > 0; }, 60000));
    // SIGKILL can't be caught, so the forked process gets no chance to stop ffmpeg itself.
    const pid_t ffmpeg = pidIn(tools / "self");
    ::kill(run, SIGKILL);
    int status = 0;
    ::waitpid(run, &status, 0);
    EXPECT_TRUE(spinUntil([&] { return processEnded(ffmpeg); }, 60000)) << "ffmpeg outlived its program";
}

TEST(FFmpegConversion, TwoConversionsOfOneFileRunOnce) {
    TempFolder media;
    auto good = makeMediaFile(media, "good.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                                  "-c:v", "libx264", "-pix_fmt", "yuv420p"}).string();
    ASSERT_FALSE(good.empty());
    TempFolder tools;
    ConversionOptions options;
    // The 0.3 s sleep holds the first run open long enough for the second thread to ask for the
    // same file meanwhile.
    options.ffmpegCandidates = {fakeFFmpeg(tools, "sleep 0.3; cp '" + good + "' \"$out\"")};
    auto source = media / "twice.flv";
    putFile(source, "twice");
    std::optional<std::string> first, second;
    std::thread a([&] { first = convertWithFFmpeg(source.string(), options); });
    std::thread b([&] { second = convertWithFFmpeg(source.string(), options); });
    a.join();
    b.join();
    // Each thread writes only its own result, and both are read after the joins, so no lock is
    // needed.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(linesOf(tools / "runs.txt").size(), 1u);
}

}  // namespace
}  // namespace lumivane
