/*
 * Checks how strips of small JPEGs are planned, made, stored, queued and looked up, and the binary
 * property list they are stored in. Static ScrubStrips functions are tested directly, while tests
 * of the queue wait on the event loop for strips() to fill. Most pictures come from a fake grabber
 * whose red level encodes the picture's index, so a lookup can be traced to its picture; one test
 * reads a real clip. Quitting is tested in a separate process, and the BinaryPlist tests compare
 * or alter single bytes of the encoded form.
 */
#include <QColor>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "FakeFrameGrabber.h"
#include "MediaTestSupport.h"
#include "media/BinaryPlist.h"
#include "media/ScrubStrips.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(ScrubStrips, FourPicturesASecondWithinTwentyFourAndAHundredAndTwenty) {
    struct Case {
        double duration;
        int count;
        double lastTime;
    };
    // The count is four times the length, cut to a whole number and kept within 24 to 120: 60 s
    // would give 240 and gets 120. For 0.02 s, stopping 0.05 s before the end would be negative,
    // so the time is held at 0.
    const Case cases[] = {
        {3, 24, 2.95},     // Int(12) is below 24; the last stays 0.05 s before the end
        {10.9, 43, 10.85}, // Int(43.6)
        {60, 120, 59.95},
        {0.02, 24, 0},     // every picture at 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrubStrips::pictureCount(c.duration), c.count) << c.duration;
        EXPECT_DOUBLE_EQ(ScrubStrips::pictureTime(c.count - 1, c.count, {0, c.duration}), c.lastTime) << c.duration;
        EXPECT_EQ(ScrubStrips::pictureTime(0, c.count, {0, c.duration}), 0);
    }
    // Pictures are spread so that the last one belongs to the end: 24 pictures make 23 steps, and
    // picture 12 stands at about 1.565 s.
    EXPECT_DOUBLE_EQ(ScrubStrips::pictureTime(12, 24, {0, 3}), 12.0 / 23 * 3);
}

// Picture k of a fake strip is red k × 10.
std::optional<QImage> redByIndex(int index, double) { return filled(QColor(index * 10, 0, 0)); }

// Reads the index back from a picture. The clips used with redByIndex get 24 pictures, so red
// reaches 230 at most and stays within a colour's range.
int redOf(const QImage& image) { return qRed(image.pixel(image.width() / 2, image.height() / 2)); }

TEST(ScrubStrips, AMissingPictureRepeatsTheOneBeforeButAMissingFirstMeansNoStrip) {
    TempFolder folder;
    auto grabber = std::make_shared<FakeFrameGrabber>();
    // Counts how often build asks for a grabber, which tells making a strip from reading one off
    // the disk.
    int made = 0;
    auto makeGrabber = [&] {
        ++made;
        return grabber;
    };

    // Without picture 0 there is nothing earlier to repeat, so build gives nothing and leaves no
    // file behind.
    grabber->answerAtOnce = [](int index, double time) { return index == 0 ? std::nullopt : redByIndex(index, time); };
    EXPECT_FALSE(ScrubStrips::build(folder / "a.strip", {0, 3}, makeGrabber));
    EXPECT_FALSE(fs::exists(folder / "a.strip"));

    grabber->answerAtOnce = [](int index, double time) { return index == 5 ? std::nullopt : redByIndex(index, time); };
    // The fake keeps the times of earlier requests; clearing them makes back() below the last
    // request of this build.
    grabber->times.clear();
    auto frames = ScrubStrips::build(folder / "b.strip", {0, 3}, makeGrabber);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 24u);
    EXPECT_EQ((*frames)[5], (*frames)[4]);
    EXPECT_NEAR(grabber->times.back(), 2.95, 1e-9);
    auto onDisk = BinaryPlist::decodeDataArray(contentsOf(folder / "b.strip"));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, *frames);

    // A strip on disk is used as it is; one holding no pictures is made again.
    made = 0;
    EXPECT_EQ(ScrubStrips::build(folder / "b.strip", {0, 3}, makeGrabber), frames);
    EXPECT_EQ(made, 0);
    // An empty array is a well-formed file that decodes without trouble, so build has to look at
    // the number of pictures as well as at whether decoding worked.
    const QByteArray empty = BinaryPlist::encodeDataArray({});
    putFile(folder / "c.strip", empty.toStdString());
    EXPECT_TRUE(ScrubStrips::build(folder / "c.strip", {0, 3}, makeGrabber));
    EXPECT_EQ(made, 1);
}

TEST(ScrubStrips, QuittingWhileStripsAreMadeLeavesNoPictureWorkAfterTheApplication) {
    TempFolder home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the program a home folder of its own, removed with the test, and the next line lets it
    // run without a display.
    environment.insert("LUMIVANE_HOME", QString::fromStdString(home.path().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(STRIPS_AT_QUIT, QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000));
    // Generous: the program takes well under a second; a hang would be the fault itself.
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // A crash during shutdown shows up here as CrashExit. The exit code means something only after
    // a normal exit, so both are checked.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
}

class ScrubStripsTest : public MediaFixtureSuite {
protected:

    // Gives null after recording the failure, so callers must assert on the result before using
    // it.
    static std::shared_ptr<MediaRuntime> opened(const std::string& name, const Arguments& recipe) {
        auto path = fixtures->get(name, recipe).string();
        auto media = openMedia(path);
        EXPECT_TRUE(media) << name;
        return media ? media->runtime : nullptr;
    }
};

TEST_F(ScrubStripsTest, AThreeSecondClipGetsTwentyFourSmallJpegs) {
    auto runtime = opened("three.mp4", joined(videoInput("testsrc", 640, 480, 25, 3), h264Options()));
    ASSERT_TRUE(runtime);
    auto strips = std::make_shared<ScrubStrips>();
    const Uuid id = Uuid::random();
    strips->enqueue(id, runtime, false, 3);
    ASSERT_TRUE(spinUntil([&] { return strips->strips().count(id) != 0; }, 60000));
    const auto& frames = strips->strips().at(id).frames;
    ASSERT_EQ(frames.size(), 24u);
    for (const QByteArray& jpeg : frames) {
        QImage picture = QImage::fromData(jpeg, "JPG");
        ASSERT_FALSE(picture.isNull());
        // 640 × 480 is scaled by 0.75, which keeps its 4:3 shape.
        EXPECT_EQ(picture.size(), QSize(480, 360));
    }
    auto onDisk = BinaryPlist::decodeDataArray(contentsOf(ScrubStrips::stripFile(runtime->path())));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->size(), 24u);
}

TEST_F(ScrubStripsTest, PicturesAreFoundByFractionAndKeptDecodedForOneAsset) {
    auto strips = std::make_shared<ScrubStrips>();
    auto grabber = std::make_shared<FakeFrameGrabber>();
    grabber->answerAtOnce = redByIndex;
    // The factory must be set before the first enqueue: the paths lead to no real media, and the
    // pictures have to come from the fake.
    strips->grabberFactory = factoryOf(grabber);
    const Uuid first = Uuid::random(), second = Uuid::random();
    strips->enqueue(first, madeUpRuntime("/nowhere/first.mp4"), false, 3);
    strips->enqueue(second, madeUpRuntime("/nowhere/second.mp4"), false, 3);
    ASSERT_TRUE(spinUntil([&] { return strips->strips().size() == 2; }, 60000));

    // Fractions run from the first picture, 0, to the last, 23, and those outside 0 to 1 are held
    // at the ends: -0.5 gives 0 and 7 gives 23.
    const std::pair<double, int> cases[] = {{0.5, 12}, {1, 23}, {0, 0}, {-0.5, 0}, {7, 23}, {0.25, 6}};
    for (auto [fraction, index] : cases) {
        auto picture = strips->image(first, fraction);
        ASSERT_TRUE(picture) << fraction;
        // Neighbouring pictures are 10 levels of red apart, so a tolerance of 4 allows for JPEG
        // losses and still tells them apart.
        EXPECT_NEAR(redOf(*picture), index * 10, 4) << fraction;
    }
    EXPECT_EQ(strips->decodedFor(), first);
    EXPECT_EQ(strips->decoded().size(), 4u);  // pictures 12, 23, 0 and 6
    EXPECT_FALSE(strips->image(first, std::nan("")));

    // Asking about another asset drops the first one's pictures; forgetting it drops its own.
    ASSERT_TRUE(strips->image(second, 0));
    EXPECT_EQ(strips->decodedFor(), second);
    EXPECT_EQ(strips->decoded().size(), 1u);
    strips->forget(second);
    EXPECT_FALSE(strips->decodedFor());
    EXPECT_FALSE(strips->image(second, 0));
}

TEST_F(ScrubStripsTest, OnlyVideoWithLengthIsQueuedAndPriorityJumpsTheLine) {
    auto strips = std::make_shared<ScrubStrips>();
    auto grabber = std::make_shared<FakeFrameGrabber>();
    grabber->answerAtOnce = redByIndex;
    strips->grabberFactory = factoryOf(grabber);
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();

    strips->enqueue(a, madeUpRuntime("/nowhere/sound.wav", false, true), false, 3);
    strips->enqueue(b, madeUpRuntime(), false, 0);
    EXPECT_FALSE(strips->work().working());

    strips->enqueue(a, madeUpRuntime("/nowhere/a.mp4"), false, 3);
    strips->enqueue(b, madeUpRuntime("/nowhere/b.mp4"), false, 3);
    strips->enqueue(c, madeUpRuntime("/nowhere/c.mp4"), false, 3);
    auto moved = madeUpRuntime("/nowhere/c2.mp4");
    // Asking again with priority moves c ahead of b and replaces its runtime and end second,
    // rather than adding a second entry.
    strips->enqueue(c, moved, true, 5);
    strips->enqueue(b, madeUpRuntime("/nowhere/b2.mp4"), false, 9);  // already queued: stays
    // a was taken up at once when it was enqueued, so the queue holds just c and b.
    ASSERT_EQ(strips->work().working(), a);
    ASSERT_EQ(strips->work().queue().size(), 2u);
    EXPECT_EQ(strips->work().queue()[0].id, c);
    EXPECT_EQ(strips->work().queue()[0].runtime, moved);
    EXPECT_EQ(strips->work().queue()[0].endSecond, 5);
    // The later request for b had no priority, so its 9 s and new runtime are ignored and the
    // first 3 s stand.
    EXPECT_EQ(strips->work().queue()[1].endSecond, 3);
    ASSERT_TRUE(spinUntil([&] { return strips->strips().size() == 3; }, 60000));
}

// The array starts at byte 8, the data at 10 (0x0A) and the offset table at 13 (0x0D), the
// trailer's last byte. The literal is split before "ab" because a and b are hex digits and would
// be taken into the \x42 escape.
TEST(BinaryPlist, WritesTheStandardBinaryForm) {
    // bplist00, the array (one item: object 1), the data "ab", the offset table, the trailer.
    const std::string expected = std::string("bplist00") + "\xA1\x01" + "\x42" "ab" + "\x08\x0A" + std::string(6, '\0') +
                                 "\x01\x01" + std::string(7, '\0') + "\x02" + std::string(8, '\0') +
                                 std::string(7, '\0') + "\x0D";
    EXPECT_EQ(BinaryPlist::encodeDataArray({QByteArray("ab")}).toStdString(), expected);
}

TEST(BinaryPlist, ReadsBackWhatItWrites) {
    // The sizes sit where the encoding changes: a length up to 14 fits in the marker byte, from 15
    // on it follows as a separate integer, 300 needs two bytes and 70000 four. With 300 items
    // there are more than 255 objects, so references no longer fit in one byte.
    const std::vector<std::pair<int, int>> shapes = {{0, 0}, {1, 0}, {14, 14}, {15, 15}, {16, 300}, {3, 70000}, {300, 20}};
    for (auto [count, size] : shapes) {
        std::vector<QByteArray> items;
        for (int i = 0; i < count; ++i) items.push_back(QByteArray(size, static_cast<char>('a' + i % 26)));
        const QByteArray encoded = BinaryPlist::encodeDataArray(items);
        auto decoded = BinaryPlist::decodeDataArray(std::string_view(encoded.constData(), encoded.size()));
        ASSERT_TRUE(decoded) << count << " × " << size;
        EXPECT_EQ(*decoded, items) << count << " × " << size;
    }
}

TEST(BinaryPlist, RefusesAnythingElse) {
    const QByteArray good = BinaryPlist::encodeDataArray({QByteArray("ab"), QByteArray("cde")});
    // A negative position counts from the end, which is how the trailer and the offset table are
    // reached.
    auto changed = [&](int at, char value) {
        std::string bytes = good.toStdString();
        bytes[at < 0 ? bytes.size() + at : at] = value;
        return bytes;
    };
    // The good file has 53 bytes: array at 8, its references at 9 and 10, data at 11 and 14,
    // offsets from 18, trailer from 21. The marker 4E claims 14 bytes from position 12, running
    // past 18. Position -17 is the low byte of the object count, and -1 that of the table's
    // offset.
    const std::pair<const char*, std::string> cases[] = {
        {"another header", changed(7, '1')},
        {"a root that isn't an array", changed(8, '\x52')},
        {"an item that isn't data", changed(11, '\x52')},
        {"a reference past the objects", changed(9, '\x09')},
        {"an offset into the table", changed(-32 - 3, '\x7F')},
        {"a data length past the objects", changed(11, '\x4E')},
        {"no objects", changed(-17, '\0')},
        {"a table past the trailer", changed(-1, '\x7F')},
        {"too short", good.left(30).toStdString()},
        {"nothing", ""},
    };
    for (const auto& [what, bytes] : cases) EXPECT_FALSE(BinaryPlist::decodeDataArray(bytes)) << what;
}

}  // namespace
}  // namespace lumivane
