/*
 * Computes waveforms from generated PCM sound and checks the number of values, the levels per
 * channel, the file format and how MediaStore reuses and reverses them. The fixture's compute()
 * goes from a clip's name through probing to computeWaveform on its first track. Tests of the file
 * format work on the made-up values of sample(), which need no sound. The store test runs two
 * stores one after the other, sharing just the file on disk.
 */
#include <cmath>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/MediaStore.h"
#include "media/Waveform.h"
#include "platform/files/AppPaths.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// PCM sound (compressed sound would add priming frames), made once per test process.
class WaveformTest : public MediaFixtureSuite {
protected:

    static std::string file(const std::string& name) {
        const Arguments pcm16{"-c:a", "pcm_s16le"};
        const std::string stereoTone = "aevalsrc=0.125*sin(2*PI*440*t)|0.125*sin(2*PI*440*t)";
        // Float samples hold levels such as 0.25 and -0.5 exactly, which the close comparisons of
        // levels rely on.
        const Arguments pcm32{"-c:a", "pcm_f32le"};
        static const std::map<std::string, Arguments> recipes = {
            {"second48.wav", joined(lavfiInput(stereoTone + ":s=48000:d=1"), pcm16)},
            {"longer48.wav", joined(lavfiInput(stereoTone + ":s=48000:d=1.004"), pcm16)},
            {"second44.wav", joined(sineInput(44100, 1), pcm16)},
            {"tiny.wav", joined(sineInput(48000, 0.004), pcm16)},
            {"stereo.wav", joined(lavfiInput("aevalsrc=0.25|-0.5:s=48000:d=0.5"), pcm32)},
            {"mono44.wav", joined(lavfiInput("aevalsrc=0.5:s=44100:d=0.5"), pcm32)},
            {"five.wav", joined(lavfiInput("aevalsrc=0.1|0.2|-0.3|0.9|0.4:s=48000:d=0.5"), pcm32)},
        };
        auto path = fixtures->get(name, recipes.at(name)).string();
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    // Nothing comes back both when probing fails and when the sound gives no waveform; the
    // expectation on the probe tells the two apart.
    static std::optional<Waveform> compute(const std::string& name) {
        auto info = av::probeMediaFile(file(name));
        EXPECT_TRUE(info.ok()) << name;
        if (!info.ok() || info->tracks.empty()) return std::nullopt;
        return computeWaveform(info->path, info->tracks.front(), Waveform::defaultPeaksPerSecond);
    }
};

TEST_F(WaveformTest, TwoHundredValuesPerSecondWhateverTheRate) {
    struct Case {
        const char* name;
        std::size_t count;  // 0: no waveform
    };
    // At 48 kHz a bucket is 48000 / 200 = 240 frames. 1.004 s is 48192 frames, or 200 buckets and
    // 192 left over, and tiny.wav has those 192 frames alone. At 44.1 kHz a bucket would be 220.5
    // frames, hence the two sizes.
    const Case cases[] = {
        {"second48.wav", 200},
        {"longer48.wav", 200},  // the last 192 frames are an open bucket, dropped
        {"second44.wav", 200},  // buckets of 221 and 220 frames
        {"tiny.wav", 0},        // shorter than one bucket
    };
    for (const Case& c : cases) {
        auto waveform = compute(c.name);
        ASSERT_EQ(waveform.has_value(), c.count > 0) << c.name;
        if (!waveform) continue;
        EXPECT_EQ(waveform->peaksPerSecond, 200);
        EXPECT_EQ(waveform->peaks.size(), c.count) << c.name;
        EXPECT_EQ(waveform->left.size(), c.count);
        EXPECT_EQ(waveform->right.size(), c.count);
        EXPECT_EQ(waveform->rms.size(), c.count);
        // A bucket lasts 5 ms, which is 2.2 cycles of a 440 Hz tone, so it contains a crest and
        // its peak comes close to the amplitude.
        EXPECT_NEAR(waveform->peaks[100], 0.125, 0.002) << c.name;  // the tone's amplitude
    }
}

TEST_F(WaveformTest, LevelsFollowTheirChannels) {
    auto stereo = compute("stereo.wav");
    ASSERT_TRUE(stereo);
    EXPECT_FLOAT_EQ(stereo->left[3], 0.25f);
    // Levels are magnitudes: the right channel holds -0.5 and gives 0.5.
    EXPECT_FLOAT_EQ(stereo->right[3], 0.5f);
    EXPECT_FLOAT_EQ(stereo->peaks[3], 0.5f);
    // The rms is that of the loudest channel. Pooling both channels would give about 0.395.
    EXPECT_FLOAT_EQ(stereo->rms[3], 0.5f);

    // Mono: right is channel 0 too. At 44.1 kHz the second bucket of each pair holds 220 frames but is
    // divided by 220.5.
    auto mono = compute("mono44.wav");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->right, mono->left);
    // The first bucket holds 221 frames, and dividing by 220.5 would give about 0.5006, so the
    // extra half frame must not raise the level above 0.5.
    EXPECT_FLOAT_EQ(mono->rms[0], 0.5f);
    EXPECT_FLOAT_EQ(mono->rms[1], 0.5f * std::sqrt(220.0f / 220.5f));

    // Five channels: peaks and rms over all of them, left and right from the first two.
    auto five = compute("five.wav");
    ASSERT_TRUE(five);
    EXPECT_FLOAT_EQ(five->peaks[3], 0.9f);
    EXPECT_NEAR(five->rms[3], 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(five->left[3], 0.1f);
    EXPECT_FLOAT_EQ(five->right[3], 0.2f);
}

// Each array gets its own fraction and each position its own whole number, so swapped arrays or
// shifted values show up. The numbers are exact in a float, which allows comparing for equality.
Waveform sample(std::size_t n) {
    Waveform waveform;
    for (std::size_t i = 0; i < n; ++i) {
        waveform.peaks.push_back(0.5f + i);
        waveform.left.push_back(0.25f + i);
        waveform.right.push_back(0.125f + i);
        waveform.rms.push_back(0.0625f + i);
    }
    return waveform;
}

TEST(WaveformFile, IsWrittenExactlyAndReadBack) {
    TempFolder folder;
    const auto path = folder / "a.wave";
    writeWaveformFile(sample(3), path);
    const std::string bytes = contentsOf(path);
    // The header takes 20 bytes: magic, version, an 8-byte rate and the count. Four arrays of n
    // floats follow, 16 bytes per value, so 68 bytes for three.
    ASSERT_EQ(bytes.size(), 20u + 16 * 3);
    EXPECT_EQ(bytes.substr(0, 8), std::string("LVWF\x01\0\0\0", 8));
    double rate = 0;
    std::memcpy(&rate, bytes.data() + 8, 8);
    EXPECT_EQ(rate, 200);
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x03\0\0\0", 4));
    float firstRight = 0;
    // The arrays are stored whole, one after another: right begins after two arrays of three
    // floats, at 20 + 24 = 44. Interleaved values would put it at 28. memcpy reads it without
    // needing an aligned address.
    std::memcpy(&firstRight, bytes.data() + 20 + 8 * 3, 4);
    EXPECT_EQ(firstRight, 0.125f);
    EXPECT_EQ(readWaveformFile(path), sample(3));

    // Arrays of different lengths are not written.
    Waveform uneven = sample(3);
    uneven.rms.pop_back();
    writeWaveformFile(uneven, folder / "b.wave");
    EXPECT_FALSE(fs::exists(folder / "b.wave"));
}

TEST(WaveformFile, ForeignOrDamagedFilesReadAsNothing) {
    TempFolder folder;
    writeWaveformFile(sample(2), folder / "good.wave");
    const std::string good = contentsOf(folder / "good.wave");
    auto changed = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // The size must be exactly 20 + 16n, here 52 bytes, so one byte more or less is refused. A
    // header with n = 0 has a matching size and is refused for holding no values.
    const std::pair<const char*, std::string> cases[] = {
        {"version 2", changed(4, 2)},
        {"another magic", changed(0, 'X')},
        {"n = 0", std::string(good.substr(0, 16)) + std::string(4, '\0')},
        {"one byte longer", good + "x"},
        {"one byte shorter", good.substr(0, good.size() - 1)},
        {"shorter than a header", good.substr(0, 19)},
    };
    for (const auto& [what, bytes] : cases) {
        putFile(folder / "bad.wave", bytes);
        EXPECT_FALSE(readWaveformFile(folder / "bad.wave")) << what;
    }
    EXPECT_FALSE(readWaveformFile(folder / "missing.wave"));
}

TEST_F(WaveformTest, TheStoreComputesOnceAndReusesTheFile) {
    const std::string path = file("second48.wav");
    const auto cache = AppPaths::applicationSupportSubfolder("Waveforms") / (cacheFileName(path) + ".wave");
    // Declared outside the block so that the first store is gone before the second opens, which
    // then can't take the waveform from it.
    std::optional<Uuid> id;
    {
        MediaStore store;
        auto asset = await<std::optional<MediaAsset>>([&](auto done) { store.importFile(path, std::nullopt, done); });
        // The outer optional is empty when the wait timed out, the inner one when the import gave
        // no asset.
        ASSERT_TRUE(asset && *asset);
        id = (*asset)->id;
        ASSERT_TRUE(spinUntil([&] { return store.waveforms.count(*id) != 0; }, 60000));
        EXPECT_EQ(store.waveforms[*id]->count(), 200u);
        EXPECT_TRUE(store.waveformJobs.empty());
        ASSERT_EQ(fs::file_size(cache), 3220u);
    }
    // Opened again, the file is read rather than the sound: what it holds is what the store gets.
    Waveform planted = sample(200);
    // Peaks up to 199.5 can't come from this quiet tone, so finding them in the second store
    // proves that the file was read.
    writeWaveformFile(planted, cache);
    MediaStore again;
    auto asset = await<std::optional<MediaAsset>>([&](auto done) { again.importFile(path, std::nullopt, done); });
    ASSERT_TRUE(asset && *asset);
    ASSERT_TRUE(spinUntil([&] { return again.waveforms.count((*asset)->id) != 0; }, 60000));
    EXPECT_EQ(*again.waveforms[(*asset)->id], planted);
}

TEST(WaveformLookup, ReversedClipsGetAReversedCopy) {
    MediaStore store;
    const Uuid id = Uuid::random();
    store.waveforms[id] = std::make_shared<const Waveform>(sample(4));
    Clip clip;
    clip.assetID = id;
    // These are shared pointers, so equality means the very same object: a clip played forwards
    // gets no copy.
    EXPECT_EQ(store.clipWaveform(clip), store.waveforms[id]);

    clip.reversed = true;
    auto reversed = store.clipWaveform(clip);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->peaks.front(), sample(4).peaks.back());
    EXPECT_EQ(reversed->rms.back(), sample(4).rms.front());
    // A second request returns the same pointer, so the reversed copy is made once and not on each
    // call.
    EXPECT_EQ(store.clipWaveform(clip), reversed);  // kept

    Clip other;
    EXPECT_FALSE(store.clipWaveform(other));
}

}  // namespace
}  // namespace lumivane
