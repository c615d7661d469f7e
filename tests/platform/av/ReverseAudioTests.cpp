/*
 * Runs ReverseAudio::reverse on small generated WAV clips and checks the bytes it leaves on disk.
 * Each test makes a clip, probes it through open() and passes the file and track info on together
 * with a destination path. One test reads the result back through the little-endian helpers; the
 * other makes writing fail and looks at what remains in both folders. That second test changes
 * process-wide state (TMPDIR, a signal handler, a resource limit), which has to be back in place
 * before its first assertion.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/av/MediaFile.h"
#include "platform/av/ReverseAudio.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Goes from the highest byte down, so the result doesn't depend on the host's byte order: bytes 80
// 3E 00 00 give 0x3E80, 16000. The unsigned cast keeps bytes from 0x80 up from sign-extending into
// the higher bits.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::int16_t sampleAt(const std::string& b, std::size_t offset) { return static_cast<std::int16_t>(le16(b, offset)); }

struct Source {
    av::MediaFileInfo info;
    av::TrackInfo audio;
};
Source open(const fs::path& path) {
    auto info = av::probeMediaFile(path.string());
    EXPECT_TRUE(info.ok());
    return Source{*info, info->tracks.at(0)};
}

TEST(ReverseAudio, WritesTheFramesBackwardsBehindAPlainHeader) {
    TempFolder folder;
    // Left rises, right falls, so both the frame order and the channel order show.
    auto path = makeMediaFile(folder, "ramp.wav",
                              {"-f", "lavfi", "-i", "aevalsrc=t|-t:s=8000:d=0.5", "-c:a", "pcm_s16le"});
    auto source = open(path);
    auto dest = folder / "reversed.wav";
    ASSERT_TRUE(ReverseAudio::reverse(source.info, source.audio, dest).ok());

    std::string bytes = contentsOf(dest);
    // Half a second at 8000 Hz is 4000 frames of two 16-bit samples: 44 + 16000 = 16044 bytes.
    ASSERT_EQ(bytes.size(), 44u + 4000u * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 16044 - 8 = 16036.
    EXPECT_EQ(le32(bytes, 4), 4000u * 4 + 36);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1);
    EXPECT_EQ(le16(bytes, 22), 2);
    EXPECT_EQ(le32(bytes, 24), 8000u);
    EXPECT_EQ(le32(bytes, 28), 32000u);
    EXPECT_EQ(le16(bytes, 32), 4);
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 16000u);
    // The first frame written is the source's last (left near +0.5, right near -0.5), the last is its first.
    EXPECT_NEAR(sampleAt(bytes, 44), 0.5 * 32767, 300);
    EXPECT_NEAR(sampleAt(bytes, 46), -0.5 * 32767, 300);
    EXPECT_NEAR(sampleAt(bytes, bytes.size() - 4), 0, 300);
    EXPECT_NEAR(sampleAt(bytes, bytes.size() - 2), 0, 300);
    EXPECT_EQ(ReverseAudio::wavHeader(4000, 8000).size(), 44u);
    EXPECT_EQ(0, std::memcmp(ReverseAudio::wavHeader(4000, 8000).data(), bytes.data(), 44));
}

// A disk that fills up leaves no working file behind and the earlier reversed file as it was.
TEST(ReverseAudio, AFailedWriteLeavesNothingBehind) {
    TempFolder folder;
    TempFolder scratch;
    auto path = makeMediaFile(folder, "tone.wav", joined(sineInput(48000, 1), Arguments{"-c:a", "pcm_s16le"}));
    auto source = open(path);
    auto dest = folder / "reversed.wav";
    putFile(dest, "earlier");

    const char* oldTmp = ::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", scratch.path().c_str(), 1);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;  // far less than a second of 48 kHz stereo
    // By default SIGXFSZ would end the test process; ignored, it lets the oversized write fail
    // with an error instead.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto result = ReverseAudio::reverse(source.info, source.audio, dest);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    // A variable that was unset is removed again, not left as an empty string.
    if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "Couldn't read the sound.");
    EXPECT_EQ(contentsOf(dest), "earlier");
    EXPECT_TRUE(scratch.entries().empty());                                  // no ".raw"
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"reversed.wav", "tone.wav"}));  // no ".part"
}

}  // namespace
}  // namespace lumivane
