#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "platform/files/ProjectFile.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

using Finished = ProgramRun;

// A listener on 127.0.0.1 at the port, standing in for a copy of the program the person runs; none when
// the port is taken already. Nothing accepts on it while the program runs: what clients sent waits there.
class HeldPort {
public:
    explicit HeldPort(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeldPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool held() const { return fd_ >= 0; }
    // What each client that connected since the port was taken had sent by now.
    std::vector<std::string> requests() const {
        std::vector<std::string> sent;
        for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            char bytes[4096];
            const ssize_t n = ::recv(client, bytes, sizeof bytes, MSG_DONTWAIT);
            sent.emplace_back(bytes, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            ::close(client);
        }
        return sent;
    }

private:
    int fd_ = -1;
};

// Runs the built program with the arguments, in a private home (which it must leave untouched) and a
// private temporary folder (which it must leave empty).
class SelfTestProgram : public ::testing::Test {
protected:
    // The full run exports a 4K HEVC file, which takes minutes on a small machine.
    // As a person starts it, with no sound output chosen: a machine without a sound device must still see
    // report lines only.
    Finished run(const QStringList& arguments, const std::map<QString, QString>& environment = {}) {
        const char* chosen = std::getenv("LUMIVANE_AUDIO");
        const std::string kept = chosen ? chosen : "";
        ::unsetenv("LUMIVANE_AUDIO");
        Finished finished = ProgramRun::of(arguments, sandbox.path(), sandbox.path(), 900'000, environment);
        if (chosen) ::setenv("LUMIVANE_AUDIO", kept.c_str(), 1);
        return finished;
    }

    std::filesystem::path temp() {
        std::filesystem::create_directories(sandbox / "tmp");
        return sandbox / "tmp";
    }
    void expectNothingLeftBehind() {
        EXPECT_FALSE(std::filesystem::exists(sandbox / "home"));
        EXPECT_TRUE(std::filesystem::is_empty(temp()));
    }

    static QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

    // Every file under the folder, by its path there, with its bytes.
    static std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            files[std::filesystem::relative(entry.path(), folder).string()] =
                entry.is_regular_file() ? contentsOf(entry.path()) : "(folder)";
        return files;
    }

    TempFolder sandbox;
};

TEST_F(SelfTestProgram, PassesOnItsFixtureMedia) {
    TempFolder media, outer, spoken;
    // The first video with sound of at least 4 s: a voice for its first 3 s (the tool calls caption it), a tone
    // after them.
    const std::filesystem::path voice =
        makeSpeechSound(spoken, "voice.wav", {{0.2, "Hello there, this is the main clip."}});
    ASSERT_FALSE(voice.empty());
    makeMediaFile(media, "a_main.mp4",
                  joined(videoInput("testsrc2", 320, 180, 30, 6), Arguments{"-i", voice.string()}, sineInput(44100, 3),
                         Arguments{"-filter_complex",
                                   "[1:a]aresample=44100,apad=whole_dur=3,atrim=0:3[voice];"
                                   "[voice][2:a]concat=n=2:v=0:a=1[a]",
                                   "-map", "0:v", "-map", "[a]"},
                         h264Options(), aacOptions(), Arguments{"-shortest"}));
    makeMediaFile(media, "b_tone.wav", joined(sineInput(44100, 3), Arguments{"-c:a", "pcm_s16le"}));
    makeMediaFile(media, "c_second.mp4", joined(videoInput("testsrc", 320, 180, 25, 2), h264Options()));
    putFile(media / ".DS_Store", "folder view settings");
    // The library groups' clips: silent, longer than c_second.mp4 (which stays the shortest video).
    for (const char* name : {"a_clip.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4"}) {
        const double seconds = std::string(name) == "d_clip.mp4" ? 3.0 : 2.5;
        makeMediaFile(media, name, joined(videoInput("testsrc", 160, 90, 25, seconds), h264Options()));
    }
    // The output folder sits one level down, beside rot/ with the rotated reload's movies.
    const std::filesystem::path out = outer / "out";
    std::filesystem::create_directories(out);
    TempFolder rot;
    const std::filesystem::path plain =
        makeMediaFile(rot, "plain.mov", joined(videoInput("smptebars", 1280, 720, 25, 1), h264Options()));
    makeMediaFile(rot, "tagged.mov", turnedForDisplay(plain, 90));
    std::filesystem::create_directories(outer / "rot");
    for (const char* name : {"plain.mov", "tagged.mov"}) std::filesystem::copy_file(rot / name, outer / "rot" / name);

    // A person's home with unsaved changes and a last session, and their Trash: the run changes none of them.
    const auto put = [](const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        putFile(file, bytes);
    };
    // Its preferences would fail a correct build ("timeStyle" "simple", new zoom moves zooming out, Play / Pause
    // on "k" and Snapping unbound). The Claude app marked as disconnected would refuse the agent-app check's
    // request.
    put(sandbox / "home/config/preferences.json",
        "{\n  \"claudeAppDisconnected\": true,\n  \"lastSession\": \"/home/someone/Trip.lumi\",\n"
        "  \"recentDocuments\": [\"/films/trip.lumi\"],\n"
        "  \"recovery\": true,\n  \"shortcuts\": {\"playPause\": [{\"command\": false, \"control\": false, "
        "\"key\": \"k\", \"option\": false, \"shift\": false}], \"snapping\": []},\n  \"timeStyle\": \"simple\",\n"
        "  \"zoomMoveMode\": \"out\"\n}\n");
    // The person's own copy serves outside apps on the usual port, and its port file and key say so.
    put(sandbox / "home/data/Agents/mcp-port", "47920 1\n");
    put(sandbox / "home/data/Agents/mcp-token", std::string(64, 'a') + "\n");
    const HeldPort usualPort(47920);
    put(sandbox / "home/data/Recovery/Untitled.lumi", "a person's unsaved project");
    put(sandbox / "home/data/Waveforms/0F2C.wave", std::string("\x01\x02\x03\x04", 4));
    put(sandbox / "data/Trash/files/kept.mov", "trashed by a person");
    put(sandbox / "data/Trash/info/kept.mov.trashinfo", "[Trash Info]\nPath=/home/someone/kept.mov\n");
    const auto home = filesUnder(sandbox / "home");
    const auto trash = filesUnder(sandbox / "data");
    ASSERT_FALSE(std::filesystem::exists("/tmp/lumivane-no-such-file.mov")) << "OPENING needs that path to be free";

    const Finished finished =
        run({"--selftest", q(media.path()), q(out)}, {{"XDG_DATA_HOME", q(sandbox / "data")}});
    // Most of the run's time goes to the 4K HEVC export of the edit.
    std::vector<std::string> expected{
                 "base track: true", "Not imported: .*/\\.DS_Store: not media \\(.*\\)", "IMPORT FAIL \\.DS_Store",
                 "IMPORT OK a_clip\\.mp4 kind=video dur=2\\.5\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK a_main\\.mp4 kind=video dur=6\\.0\\d* 320x180 fps=30\\.0 audio=true converted=false",
                 "IMPORT OK b_tone\\.wav kind=audio dur=3\\.0 0x0 fps=0\\.0 audio=true converted=false",
                 "IMPORT OK c_clip\\.mp4 kind=video dur=2\\.5\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK c_second\\.mp4 kind=video dur=2\\.0 320x180 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK d_clip\\.mp4 kind=video dur=3\\.0\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK e_clip\\.mp4 kind=video dur=2\\.5\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "project duration 4\\.5", "EXPORT OK edit_h264\\.mp4", "EXPORT OK edit_hevc_4k_web\\.mp4",
                 "EXPORT OK edit_noaudio\\.mp4", "EXPORT OK edit\\.wav", "EXPORT OK tone_0db\\.wav",
                 "EXPORT OK tone_plus6\\.wav", "EXPORT OK tone_minus12\\.wav",
                 "SPEED GROUP OK fast=\\[\\[0\\.0, 1\\.0\\], \\[1\\.0, 2\\.0\\], \\[4\\.0, 5\\.0\\]\\] "
                 "slow=\\[\\[0\\.0, 4\\.0\\], \\[4\\.0, 8\\.0\\], \\[8\\.0, 9\\.0\\]\\]",
                 "EXPORT OK ramp\\.mp4",
                 "RAMP OK footage=true length=\\d+\\.\\d\\d together=true trips=true ends=true split=true "
                 "mirrored=true flat=true middle=true \\(\\d+\\.\\d\\ds\\) export=true lasts=true "
                 "\\(\\d+\\.\\d\\d of \\d+\\.\\d\\d\\)",
                 "VIEW LIMITS OK", "RELINK OK relative=true swept=true missingBefore=2",
                 "RELOAD OK unchanged=true noticed=true fitted=true undone=true",
                 "STICKY OK pulled=true grew=true speed=true", "TRACKS OK decode=true solo=true lock=true",
                 "HISTORY OK order=true file=true opensOld=true capped=true",
                 "AI RESULT SHOW OK same=true depth=[1-4] \\(was \\d+\\) tasks=\\d+",
                 "SEARCH WORDS OK ride=true vehicle=true feelings=true described=true everyday=true unchanged=true "
                 "labels=(10[1-9]|1[1-9]\\d|[2-9]\\d\\d|\\d{4,})",
                 "MARKER MENTIONS OK labels=true found=true span=true \\(slow-mo from 0:12\\.4 to 0:20\\) title=true "
                 "at 25\\.0 fileWins=true",
                 "LOCAL TITLE OK end=true start=true newCut=true quotes=true",
                 "LOCAL CAPTIONS OK reads=true notTitle=true add=true remove=true",
                 "CAPTION UNDO OK both=true oneUndo=true redo=true",
                 "LOCAL ADD OK reads=true counts=true placed=true "
                 "\\[\"A0 D3 B6\", \"B0 A3 D6\", \"A0 B3 D6\", \"A0 B3 D6\", \"A0 B1\\.5 A4\\.5 D6\"\\]",
                 "LOCAL COMBINED OK parts=3 added=true title=true captions=true",
                 "OPENING OK notRedWhileOpening=true redWhenMissing=true",
                 "RIPPLE TRIM OK q=true \\[0\\.0-3\\.0 0\\.0-3\\.0 0\\.0-7\\.0 3\\.0-7\\.0\\] w=true selected=true undo=true",
                 "ZOOM TOOL OK in=true shown=true out=true off=true refusesBad=true ",
                 "LOCAL ZOOM OK asks=true selected=true inOutAtPlayhead=true off=true",
                 "IMPORT SHOWN OK files=true folder=true agentLeavesIt=true revealInMedia=true selectAll=true",
                 "UPSCALE OK sameWayUpAndColours=true edge=\\d+ px \\(plain \\d+\\) 1080p\u2192" "4K=\\d+\\.\\d ms a frame",
                 "PROMISED FILES OK heldWhileUnsaved=true unusedCleared=true movedOnSave=true",
                 "REPLACED FILE OK sameItemNewFile=true twoCandidatesLeftAlone=true",
                 "RELOAD ROTATED OK portraitSize=true \\(720x1280\\) drawnTurned=true",
                 "FOLDERS OK import=true added=true rename=true hidden=true undo=true moved=true trash=true "
                 "picked=true delete=true",
                 "ZOOM OK inOut=true linear=true modes=true edge=true split=true toggle=true drawn=true "
                 "\\[2\\d\\d, \\d{1,2}, \\d{1,2}, 255\\] \\[\\d{1,2}, \\d{1,2}, 2\\d\\d, 255\\]",
                 "TIMECODE OK", "TRANSITIONS OK head=true plan=true dip=true conceal=true",
                 "EXPORT OK ducked\\.wav", "DUCK spans=\\[\"\\d\\.\\d\\d-\\d\\.\\d\\d\"(, \"\\d\\.\\d\\d-\\d\\.\\d\\d\")*\\]",
                 "EXPORT OK loud_14\\.wav", "LOUDNESS OK lufs=-\\d+\\.\\d\\d peak=-\\d+\\.\\d\\d", "PLACEMENT OK",
                 "AUDIO SCRUB OK ready=true after=\\d+ms peak=0\\.\\d+ end=0\\.0", "METERS OK lit=true emptyOnStop=true",
                 "GAPS\\+PASTE OK gap=true all=true paste=true",
                 "OVERWRITE LINKS OK left=true right=true pictureOnly=true",
                 "EXPORT OK freeze\\.mp4", "FREEZE OK shape=true held=true d=\\S+ vs \\d+\\.\\d+",
                 "EXPORT OK reversed\\.mp4",
                 "REVERSE OK length=[23]\\.\\d+ start=\\S+ end=\\S+ forwards=\\S+ audio=true", "EXPORT OK range\\.mp4",
                 "RANGE OK length=1\\.[45]\\d* kept=true opensOld=true snaps=true", "STICKY EDGE OK",
                 "FILM PRINT OK worst=0\\.00[01]\\d", "GRADE PASTE OK copy=true paste=true pasted=true undo=true",
                 "EXPORT OK vertical_left\\.mp4", "EXPORT OK vertical_right\\.mp4",
                 "SHAPES OK size=\\(1080\\.0, 1920\\.0\\) leftVsRight=\\d+\\.\\d+"};
    expected.insert(expected.end(), toolStageLines.begin(), toolStageLines.end());
    // The closing stage: the download's source is b_tone.wav, the captions' main video a_main.mp4.
    expected.push_back(magicDraftOKLine);
    expected.push_back("AGENT CONNECT OK codex=true off=true backup=true claude=true launcher=true");
    expected.insert(expected.end(), closingGroupLines.begin(), closingGroupLines.end());
    expected.push_back("SELFTEST OK");
    expectLines(finished.lines, expected);
    EXPECT_EQ(finished.exitStatus, 0);
    auto saved = readProjectFile(out / "selftest.lumi");
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->clips.size(), 8u);
    EXPECT_EQ(saved->assets.size(), 7u);
    EXPECT_EQ(saved->width, 1280);
    // The relinked media moved on to "elsewhere"; the reloaded file holds the shorter video.
    EXPECT_FALSE(std::filesystem::exists(out / "relink/first"));
    EXPECT_TRUE(std::filesystem::is_empty(out / "relink/second"));
    EXPECT_TRUE(std::filesystem::exists(out / "relink/elsewhere/a_main.mp4"));
    EXPECT_TRUE(std::filesystem::exists(out / "relink/elsewhere/b_tone.wav"));
    EXPECT_EQ(std::filesystem::file_size(out / "reload/r.mp4"), std::filesystem::file_size(media / "c_second.mp4"));
    // The library groups leave no work folder.
    for (const char* work : {"reveal-test", "held-test", "replace-test", "rotate-test", "folders-test"})
        EXPECT_FALSE(std::filesystem::exists(out / work)) << work;
    EXPECT_EQ(filesUnder(sandbox / "home"), home);
    EXPECT_EQ(filesUnder(sandbox / "data"), trash);
    // The media checks' files stay, with the song the automatic plan is handed.
    for (const char* name : {"ducked.wav", "loud_14.wav", "freeze.mp4", "reversed.mp4", "range.mp4", "vertical_left.mp4",
                             "vertical_right.mp4", "beat128.caf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(out / name)) << name;
    // So do the download's page, its sample under the plain name and the note of where it came from.
    for (const char* name : {"page.html", "download-test/Test  Track One.wav", "download-test/Sources.txt"})
        EXPECT_TRUE(std::filesystem::is_regular_file(out / name)) << name;
    // The tool calls' export went again.
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_FALSE(entry.path().filename().string().starts_with("mcp-export")) << entry.path();
    // The agent-app check's test home: Codex's configuration back without the program's section, the
    // backup of the 154-byte fixture, the unpacked extension with its icon. Its launcher reached the run's
    // own server, not the person's copy on the usual port.
    const std::filesystem::path connectHome = out / "connect-home";
    EXPECT_EQ(contentsOf(connectHome / ".codex/config.toml"),
              "model = \"x\"\n\n[mcp_servers.other]\ncommand = \"other\"\n\n[features]\njs_repl = false\n");
    EXPECT_EQ(std::filesystem::file_size(connectHome / ".codex/config.toml.before-lumivane"), 154u);
    EXPECT_TRUE(std::filesystem::is_regular_file(connectHome / "unzipped/icon.png"));
    EXPECT_TRUE(std::filesystem::is_empty(temp()));

    // Tried again as a person would, into the same output folder: every group clears or replaces what the
    // first run left there, and the run passes again (the download keeps its plain name).
    const Finished again = run({"--selftest", q(media.path()), q(out)}, {{"XDG_DATA_HOME", q(sandbox / "data")}});
    expectLines(again.lines, expected);
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "download-test/Test  Track One.wav"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out / "download-test"), {}), 2)
        << "the sample and its note, no second copy";
    EXPECT_EQ(filesUnder(sandbox / "home"), home);
    // The machine is shared: other programs' clients may knock at the usual port too; the launcher's bridge
    // (the Claude app's caller) must not have been among them.
    if (usualPort.held()) {
        for (const std::string& request : usualPort.requests())
            EXPECT_EQ(request.find("X-Lumivane-From: claude-app"), std::string::npos) << request;
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp()));
}

TEST_F(SelfTestProgram, FailsAtOnceWithoutAVideoWithSound) {
    TempFolder empty, silent, out, elsewhere;
    makeMediaFile(silent, "silent.mp4", joined(videoInput("testsrc", 160, 90, 25, 1), h264Options()));
    // What a killed run left behind goes (no process has a number above the kernel's limit); a missing
    // output folder is made.
    std::filesystem::create_directories(temp() / "lumivane-selfcheck-999999999-Ab3dE9/data");
    const Finished none = run({"--selftest", q(empty.path()), q(elsewhere / "new/out")});
    expectLines(none.lines, {"base track: true", "SELFTEST FAIL no video asset"});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere / "new/out"));

    const Finished onlySilent = run({"--selftest", q(silent.path()), q(out.path()), "--format-check", "/o", "/f"});
    expectLines(onlySilent.lines,
                {"FORMAT SKIP --format-check does not run together with --selftest", "base track: true",
                 "IMPORT OK silent\\.mp4 .*", "SELFTEST FAIL no video asset"});
    EXPECT_EQ(onlySilent.exitStatus, 1);
    EXPECT_TRUE(out.entries().empty());
    expectNothingLeftBehind();
}

}  // namespace
}  // namespace lumivane
