/*
 * Reads generated clips through the reader and checks the decoded pictures and samples against
 * contents known in advance: solid red, and a 440 Hz sine. A test opens a reader on one track with
 * a time range and an output format, then pulls frames or buffers until an empty value marks the
 * end; the two readAll helpers do this and collect the results. Errors arrive as results, both
 * from opening and from reading, and the last tests provoke them by cancelling and by asking for
 * unsuitable tracks or files. Two free functions measure the loudness and pitch of the collected
 * sound.
 */
#include "platform/av/MediaReader.h"

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

// The fixtures are static because GoogleTest makes a new object of this class per test, while the
// clips serve the whole suite.
class MediaReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures_ = new MediaFixtures(); }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }

    // Solid red, 160×120 at 25 fps for 2 s; a keyframe every 12 pictures and B-frames, so ranges start
    // between keyframes and pictures are decoded out of order.
    static std::string redClip() {
        return fixtures_
            ->get("red.mp4", joined(videoInput("color=c=red", 160, 120, 25, 2), h264Options(12), Arguments{"-bf", "2"}))
            .string();
    }
    // A 440 Hz sine of amplitude 1/8, 2 s.
    static std::string monoWav() {
        return fixtures_->get("tone.wav", joined(sineInput(44100, 2), Arguments{"-c:a", "pcm_s16le"})).string();
    }
    // The mono sine spread over two channels: both sides carry the same tone at 0.125 / √2, about
    // 0.088.
    static std::string stereoM4a() {
        return fixtures_->get("tone.m4a", joined(sineInput(48000, 2), aacOptions(2))).string();
    }

    static std::vector<VideoFrame> readAll(MediaReader& reader) {
        std::vector<VideoFrame> frames;
        for (;;) {
            auto frame = reader.nextVideoFrame();
            EXPECT_TRUE(frame.ok()) << frame.error().message;
            // Leaves on an error as well as on the empty value at the end, because an error that
            // repeats would otherwise keep the loop going forever. The caller gets the pictures
            // read so far.
            if (!frame.ok() || !*frame)
                return frames;
            // One star opens the result, the second the optional inside it; the frame is then
            // moved, as the local result isn't used again.
            frames.push_back(std::move(**frame));
        }
    }

    // All the sound of the reader, checking each buffer follows on from the one before.
    static std::vector<float> readAll(MediaReader& reader, TimeRange range, AudioOutput out) {
        std::vector<float> samples;
        for (;;) {
            auto buffer = reader.nextAudio();
            EXPECT_TRUE(buffer.ok()) << buffer.error().message;
            if (!buffer.ok() || !*buffer)
                return samples;
            const AudioBuffer& b = **buffer;
            EXPECT_EQ(b.sampleRate, out.sampleRate);
            EXPECT_EQ(b.channels, out.channels);
            // Samples are interleaved, so a stereo buffer of 1024 frames holds 2048 floats.
            EXPECT_EQ(b.samples.size(), static_cast<size_t>(b.frames * b.channels));
            // A buffer without frames counts as a failure: the end is told by the empty optional,
            // not by an empty buffer.
            EXPECT_GT(b.frames, 0);
            // The expected time follows from the sound collected so far. With a start of 0.25 and
            // 48000 stereo floats at 48 kHz, 24000 frames have passed and the next buffer belongs
            // at 0.75. A gap or an overlap between buffers shows up here.
            EXPECT_NEAR(b.time, range.start + double(samples.size() / out.channels) / out.sampleRate, 1e-9);
            samples.insert(samples.end(), b.samples.begin(), b.samples.end());
        }
    }

    static MediaFixtures* fixtures_;
};

MediaFixtures* MediaReaderTest::fixtures_ = nullptr;

TEST_F(MediaReaderTest, GivesThePicturesOfTheRangeAtTheirOwnTimes) {
    struct Case {
        TimeRange range;
        int first, count;  // picture numbers, at 1/25 s each
    };
    // A picture belongs to the range if its time is at or after the start and before the end. 0.5
    // to 1.3 s is 12.5 to 32.5 in pictures, giving 13 to 32, which is 20 of them. In the fourth
    // row picture 25 lies exactly on the end at 1.0 s and is left out.
    const Case cases[] = {
        {{0, 0.4}, 0, 10},
        {{0.5, 0.8}, 13, 20},   // starts between keyframes and between pictures
        {{0.52, 0.4}, 13, 10},  // starts on a picture that is not a keyframe
        {{0.96, 0.04}, 24, 1},  // one picture, on a keyframe
        {{1.9, 5}, 48, 2},      // runs past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.range.start << " + " << c.range.duration);
        auto reader = MediaReader::openVideo(redClip(), 0, c.range, VideoOutput{});
        ASSERT_TRUE(reader.ok()) << reader.error().message;
        const std::vector<VideoFrame> frames = readAll(**reader);
        // ASSERT, because the loop below indexes the list by the expected count.
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(frames[i].time, (c.first + i) / 25.0, 1e-6) << i;
        // The end stays the end.
        auto after = (*reader)->nextVideoFrame();
        ASSERT_TRUE(after.ok());
        EXPECT_FALSE(after->has_value());
    }
}

TEST_F(MediaReaderTest, PicturesAreBgraAtTheAskedSize) {
    struct Case {
        VideoOutput out;
        int width, height;
    };
    // A limit of 0 leaves that side free, and the shape is kept. For 100×100 the smaller of
    // 100/160 and 100/120 decides: 0.625, giving 100×75. For 400×400 the factor would be 2.5, but
    // it is held at 1.
    const Case cases[] = {
        {{}, 160, 120},
        {{VideoOutput::Format::bgra, 80, 0}, 80, 60},
        {{VideoOutput::Format::bgra, 100, 100}, 100, 75},
        {{VideoOutput::Format::bgra, 0, 30}, 40, 30},
        {{VideoOutput::Format::bgra, 400, 400}, 160, 120},  // never scaled up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.out.maxWidth << "x" << c.out.maxHeight);
        // The range covers pictures 5 and 6; reading just the first also shows that a reader may
        // be dropped before its end.
        auto reader = MediaReader::openVideo(redClip(), 0, {0.2, 0.08}, c.out);
        ASSERT_TRUE(reader.ok()) << reader.error().message;
        auto frame = (*reader)->nextVideoFrame();
        ASSERT_TRUE(frame.ok() && frame->has_value());
        const VideoFrame& f = **frame;
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        // Lines may be padded, so a row can take more than width × 4 bytes. The pixel address
        // below therefore steps by bytesPerLine and not by the width.
        ASSERT_GE(f.bytesPerLine, f.width * 4);
        ASSERT_TRUE(f.pixels);
        ASSERT_GE(f.pixels->size(), static_cast<size_t>(f.bytesPerLine) * f.height);
        // The last pixel matters most: a wrong line length or an unfilled edge shows there first.
        for (auto [x, y] : {std::pair{0, 0}, {f.width / 2, f.height / 2}, {f.width - 1, f.height - 1}}) {
            const std::uint8_t* p = f.pixels->data() + y * f.bytesPerLine + x * 4;
            // Bytes run blue, green, red, alpha. Red passed through lossy H.264 and a YUV
            // conversion, hence the margins; alpha isn't coded in the clip and has to be exactly
            // opaque.
            EXPECT_LE(p[0], 12) << "blue at " << x << "," << y;
            EXPECT_LE(p[1], 12) << "green at " << x << "," << y;
            EXPECT_GE(p[2], 240) << "red at " << x << "," << y;
            EXPECT_EQ(p[3], 255) << "alpha at " << x << "," << y;
        }
    }
}

// The largest absolute sample over all channels together, or 0 for an empty list.
double peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// Sign changes of one channel, per second.
double crossingsPerSecond(const std::vector<float>& samples, int channels, int channel, int rate) {
    int crossings = 0;
    // Starts at the channel's second sample and looks back by one frame. For the right side of
    // stereo that compares index 3 with 1, then 5 with 3. A sample of exactly 0 counts as
    // positive, so passing through it is one crossing and not two.
    for (size_t i = channels + channel; i < samples.size(); i += channels)
        crossings += (samples[i - channels] < 0) != (samples[i] < 0);
    // The integer division gives whole frames; dividing by the rate makes seconds of them.
    return crossings / (double(samples.size() / channels) / rate);
}

TEST_F(MediaReaderTest, SoundIsResampledAndTrimmedExactlyToTheRange) {
    struct Case {
        std::string name;
        TimeRange range;
        AudioOutput out;
        // Duration times the output rate, whatever the source rate: 0.2 s at 44100 gives 8820. The
        // count is compared exactly, so one frame too many from the resampler fails.
        long expectedFrames;
        double peak;  // a mono tone of 1/8 goes to both sides of stereo at -3 dB
    };
    const double mono = 0.125, spread = 0.125 / std::sqrt(2.0);
    // The start of 1.001 s falls between source samples (44144.1 at 44.1 kHz), so trimming can't
    // rely on whole source samples. In the last row the two sides add up again: 2 × 0.088 × 0.707
    // = 0.125.
    const Case cases[] = {
        {"wav", {0.25, 1.0}, {48000, 2}, 48000, spread},
        {"wav", {0, 2}, {22050, 1}, 44100, mono},
        {"wav", {0.3, 0.2}, {44100, 1}, 8820, mono},
        {"wav", {1.001, 0.5}, {96000, 2}, 48000, spread},
        {"m4a", {0.5, 1.0}, {48000, 2}, 48000, spread},
        {"m4a", {0.75, 0.5}, {32000, 1}, 16000, mono},  // both sides, each at -3 dB, mixed back into one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.range.start << " + " << c.range.duration << " at "
                                          << c.out.sampleRate << "/" << c.out.channels);
        auto reader = MediaReader::openAudio(c.name == "wav" ? monoWav() : stereoM4a(), 0, c.range, c.out);
        ASSERT_TRUE(reader.ok()) << reader.error().message;
        const std::vector<float> samples = readAll(**reader, c.range, c.out);
        EXPECT_EQ(static_cast<long>(samples.size() / c.out.channels), c.expectedFrames);
        EXPECT_NEAR(peakOf(samples), c.peak, 0.01);
        // A sine crosses zero twice per period, so 440 Hz gives 880. In the shortest range, 0.2 s,
        // one crossing more or less shifts the figure by 5, which the margin of 8 allows.
        for (int channel = 0; channel < c.out.channels; ++channel)
            EXPECT_NEAR(crossingsPerSecond(samples, c.out.channels, channel, c.out.sampleRate), 880, 8);
        // Odd indexes are the right side, compared with the left sample just before. The condition
        // on the channels skips the loop for mono.
        for (size_t i = 1; i < samples.size() && c.out.channels == 2; i += 2)
            ASSERT_NEAR(samples[i], samples[i - 1], 1e-3) << i;  // the same tone on both sides
    }
}

// A stretch read on its own matches the same stretch of the whole, and sits where the tone is in time:
// sin(2π · 440 Hz · t) / 8 (at -3 dB on each side of stereo).
TEST_F(MediaReaderTest, SoundOfASubRangeLinesUpWithTheWholeAndTheTone) {
    struct Case {
        std::string name;
        AudioOutput out;
        double amplitude;
        // The first compares with the whole, the second with the formula, which also catches a
        // shift common to both readers. At 48 kHz a shift of one frame changes the mono tone by up
        // to 0.125 · 2π · 440 / 48000 ≈ 0.0072, well above 2e-3. The 1e-4 leaves room for 16-bit
        // rounding, whose step is about 3e-5.
        double matchTolerance, toneTolerance;
    };
    const Case cases[] = {
        {"wav", {44100, 1}, 0.125, 0.0, 1e-4},                   // not converted: bit-exact
        {"wav", {48000, 1}, 0.125, 2e-3, 2e-3},                  // the resampling filter's rounding
        {"m4a", {48000, 2}, 0.125 / std::sqrt(2.0), 2e-3, 5e-3},  // and AAC's, after its priming is skipped
    };
    const TimeRange part{1.3, 0.2};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << c.out.sampleRate);
        const std::string path = c.name == "wav" ? monoWav() : stereoM4a();
        auto wholeReader = MediaReader::openAudio(path, 0, {0, 2}, c.out);
        auto partReader = MediaReader::openAudio(path, 0, part, c.out);
        ASSERT_TRUE(wholeReader.ok() && partReader.ok());
        const std::vector<float> whole = readAll(**wholeReader, {0, 2}, c.out);
        const std::vector<float> some = readAll(**partReader, part, c.out);
        const int channels = c.out.channels, rate = c.out.sampleRate;
        // Rounded, because 1.3 times the rate can land just below a whole number in floating point
        // and a cast would then lose a frame. Multiplying by the channels afterwards keeps the
        // offset on a left sample: 62400 frames at 48 kHz become index 124800.
        const size_t offset = static_cast<size_t>(std::lround(part.start * rate)) * channels;
        ASSERT_EQ(some.size(), static_cast<size_t>(std::lround(part.duration * rate)) * channels);
        ASSERT_GE(whole.size(), offset + some.size());
        for (size_t i = 0; i < some.size(); ++i)
            ASSERT_NEAR(some[i], whole[offset + i], c.matchTolerance) << i;
        for (size_t i = 0; i < some.size(); ++i) {
            // The integer division gives both sides of a frame the same time.
            const double t = part.start + double(i / channels) / rate;
            ASSERT_NEAR(some[i], c.amplitude * std::sin(2 * M_PI * 440 * t), c.toneTolerance) << i;
        }
    }
}

TEST_F(MediaReaderTest, SoundEndsWhereTheFileEnds) {
    const TimeRange range{1.5, 1.0};  // half of it past the end
    const AudioOutput out{48000, 2};
    auto reader = MediaReader::openAudio(monoWav(), 0, range, out);
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    const std::vector<float> samples = readAll(**reader, range, out);
    // The tone lasts 2 s, so 0.5 s remain after the start: 24000 frames at 48 kHz. The margin of 2
    // is for the resampler's last samples; the missing half second isn't filled with silence.
    EXPECT_NEAR(static_cast<double>(samples.size() / 2), 24000, 2);
}

TEST_F(MediaReaderTest, CancelFromAnotherThreadEndsReading) {
    auto video = MediaReader::openVideo(redClip(), 0, {0, 2}, VideoOutput{});
    auto audio = MediaReader::openAudio(monoWav(), 0, {0, 2}, AudioOutput{});
    ASSERT_TRUE(video.ok() && audio.ok());
    // Both readers deliver once before the cancel, so a later error can't stem from a reader that
    // never worked.
    ASSERT_TRUE((*video)->nextVideoFrame().ok());
    ASSERT_TRUE((*audio)->nextAudio().ok());

    // Joined at once, so both cancels have returned before the next read and the result doesn't
    // depend on timing.
    std::thread([&] {
        (*video)->cancel();
        (*audio)->cancel();
    }).join();

    for (int i = 0; i < 2; ++i) {  // and stays cancelled
        auto frame = (*video)->nextVideoFrame();
        ASSERT_FALSE(frame.ok());
        EXPECT_EQ(frame.error().kind, ErrorKind::cancelled);
        auto sound = (*audio)->nextAudio();
        ASSERT_FALSE(sound.ok());
        EXPECT_EQ(sound.error().kind, ErrorKind::cancelled);
    }
}

TEST_F(MediaReaderTest, RefusesWhatItCantRead) {
    // An intact file that is refused because of its format, hence the kind unsupported in its row
    // and not badInput.
    const std::string avi = fixtures_->get("part2.avi", joined(videoInput("testsrc", 160, 120, 25, 0.2),
                                                               Arguments{"-c:v", "mpeg4"})).string();
    const TimeRange range{0, 1};
    struct Case {
        std::string what;
        Result<std::unique_ptr<MediaReader>> reader;
        ErrorKind kind;
    };
    // The readers are opened while this table is built, so the loop just examines finished
    // results. In the sample rate row, {0, 2} means a rate of 0 with two channels.
    Case cases[] = {
        {"sound track as video", MediaReader::openVideo(monoWav(), 0, range, {}), ErrorKind::badInput},
        {"video track as sound", MediaReader::openAudio(redClip(), 0, range, {}), ErrorKind::badInput},
        {"no such stream", MediaReader::openVideo(redClip(), 3, range, {}), ErrorKind::badInput},
        {"negative stream", MediaReader::openAudio(monoWav(), -1, range, {}), ErrorKind::badInput},
        {"no sample rate", MediaReader::openAudio(monoWav(), 0, range, {0, 2}), ErrorKind::badInput},
        {"outside the policy", MediaReader::openVideo(avi, 0, range, {}), ErrorKind::unsupported},
        {"missing file", MediaReader::openVideo(redClip() + ".gone", 0, range, {}), ErrorKind::notFound},
    };
    // Taken by reference because a case holds a unique_ptr inside its result and can't be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.reader.ok());
        EXPECT_EQ(c.reader.error().kind, c.kind);
        EXPECT_FALSE(c.reader.error().message.empty());
    }

    // A reader reads the kind of track it was opened for.
    auto video = MediaReader::openVideo(redClip(), 0, range, {});
    ASSERT_TRUE(video.ok());
    // Asking for the other kind has to be an error; an empty value would look like the normal end
    // of the track.
    EXPECT_FALSE((*video)->nextAudio().ok());
}

}  // namespace
}  // namespace lumivane::av
