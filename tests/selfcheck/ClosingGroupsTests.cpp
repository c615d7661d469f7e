/*
 * Runs the self-test groups for media deletion, shortcuts, captions and downloads on small
 * hand-made inputs, and checks their printed lines together with the traces they leave on disk. A
 * group test usually fills the project of a CollectedRun, calls the group with its run, then reads
 * the collected lines and the overall verdict. Other tests go below the groups: they call the
 * measuring function, or fill a checks struct by hand to show which single value turns the
 * verdict. Projects, folders and preferences must be set up before the group runs, because it
 * works on what it finds there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QImage>
#include <QNetworkProxy>
#include <QTcpServer>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/groups/CaptionChecksGroup.h"
#include "selfcheck/groups/DownloadGroup.h"
#include "selfcheck/groups/MediaDeleteGroup.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"
#include "selfcheck/groups/ShortcutsGroup.h"
#include "settings/ShortcutStore.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A directory iterator gives entries in no fixed order; sorting makes it possible to compare the
// names by index.
std::vector<std::string> sortedNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Imported assets whose files exist, so that a deletion touching the disk shows.
std::vector<MediaAsset> assetsWithFiles(const TempFolder& folder, int count) {
    std::vector<MediaAsset> assets;
    for (int i = 0; i < count; ++i) {
        MediaAsset a = sampleAsset(i % 2 ? MediaKind::audio : MediaKind::video, 4, true, "m" + std::to_string(i));
        a.path = (folder.path() / (a.name + ".bin")).string();
        // The unnamed stream closes at the end of the statement, so the content is written out
        // before a group can look. The index in the text would reveal a swapped file as well as a
        // changed one.
        std::ofstream(a.path, std::ios::binary) << "media " << i;
        assets.push_back(a);
    }
    return assets;
}

TEST(MediaDeleteGroup, LineAndVerdictByNumberOfImportedAssets) {
    struct Case {
        int imported;
        std::string line;
        bool passes;
    };
    // With one asset the deletion and its undo still succeed, but redo is reported false, and that
    // one value is enough to turn the verdict.
    const Case cases[] = {
        {3, "MEDIA DELETE OK gone=true undo=true redo=true", true},
        {2, "MEDIA DELETE OK gone=true undo=true redo=true", true},
        {1, "MEDIA DELETE FAIL gone=true undo=true redo=false", false},
    };
    for (const Case& c : cases) {
        TempFolder media;
        const std::vector<MediaAsset> imported = assetsWithFiles(media, c.imported);
        CollectedRun collected(media.path(), media.path(), SelfTestServices{});
        collected.run.project.assets.assign(imported);
        runMediaDeleteGroup(collected.run);
        expectLines(collected.lines, {c.line});
        EXPECT_EQ(collected.run.allPassed(), c.passes) << c.imported;
        for (int i = 0; i < c.imported; ++i)
            EXPECT_EQ(contentsOf(imported[i].path), "media " + std::to_string(i)) << "no file on disk changes";
        EXPECT_EQ(collected.run.project.assets.size(), static_cast<std::size_t>(c.imported)) << "only read";
    }
}

TEST(MediaDeleteGroup, FirstTwoInImportOrderArePicked) {
    TempFolder media;
    const std::vector<MediaAsset> imported = assetsWithFiles(media, 4);
    const MediaDeleteChecks checks = measureMediaDelete(imported);
    EXPECT_EQ(checks.picked, 2u);
    EXPECT_TRUE(mediaDeletePasses(checks));
    // The copy differs from a passing result in the number picked alone, so the refusal can come
    // from nothing else.
    MediaDeleteChecks picked3 = checks;
    picked3.picked = 3;
    EXPECT_FALSE(mediaDeletePasses(picked3)) << "exactly two picked";
}

const char* const shortcutsLineOK = "SHORTCUTS OK find=true move=true steal=true saved=true reset=true menu=true";

// A person's own bindings (Play / Pause on "k", Snapping unbound) neither change the checks nor survive
// them changed: the preferences file is byte-identical afterwards, and two runs print the same line.
TEST(ShortcutsGroup, PersonsEntryIsBackByteForByteAndDoesNotSwayTheChecks) {
    TempFolder home;
    const fs::path file = home.path() / "preferences.json";
    {
        // The inner scope ends the life of these preferences and their store before the file is
        // read and reopened, so the test compares what reached the disk.
        Preferences preferences(file);
        preferences.set("other", "kept");
        ShortcutStore person(preferences);
        person.assign(KeyCombo{"k"}, ShortcutAction::playPause);
        person.setCombos(ShortcutAction::snapping, {});
    }
    const std::string before = contentsOf(file);
    // Without this check the byte comparison could succeed on a file that holds no bindings.
    ASSERT_NE(before.find("shortcuts"), std::string::npos);
    // The second run starts from the file the first one left, with preferences opened afresh, so a
    // trace of the first would show in its line or in the bytes.
    for (int run = 0; run < 2; ++run) {
        Preferences preferences(file);
        CollectedRun collected(home.path(), home.path(), SelfTestServices{});
        runShortcutsGroup(collected.run, preferences);
        expectLines(collected.lines, {shortcutsLineOK});
        EXPECT_TRUE(collected.run.allPassed());
        EXPECT_EQ(contentsOf(file), before) << "run " << run;
    }
}

TEST(ShortcutsGroup, WithoutAnEntryTheKeyStaysAbsent) {
    TempFolder home;
    Preferences preferences(home.path() / "preferences.json");
    preferences.set("other", "kept");
    const ShortcutsChecks checks = measureShortcuts(preferences);
    EXPECT_EQ(shortcutsLine(checks), shortcutsLineOK);
    // The key is looked up in the object in use and then in one newly opened on the same file,
    // since a leftover could sit in memory or on disk.
    EXPECT_FALSE(preferences.contains(ShortcutStore::preferenceKey));
    EXPECT_FALSE(Preferences(home.path() / "preferences.json").contains(ShortcutStore::preferenceKey));
    EXPECT_EQ(preferences.stringValue("other"), "kept");
}

TEST(ShortcutsGroup, LineListsTheSixChecksInOrderAndOKNeedsAll) {
    ShortcutsChecks checks{true, true, true, true, true, true};
    EXPECT_TRUE(shortcutsPasses(checks));
    checks.menu = false;
    EXPECT_EQ(shortcutsLine(checks), "SHORTCUTS FAIL find=true move=true steal=true saved=true reset=true menu=false");
    checks = {};
    checks.find = true;
    EXPECT_EQ(shortcutsLine(checks), "SHORTCUTS FAIL find=true move=false steal=false saved=false reset=false menu=false");
}

// A frame of one colour over the whole 1280 x 720 picture, rows from the top.
av::VideoFrame plainFrame(std::uint8_t grey) {
    av::VideoFrame frame;
    frame.width = 1280;
    frame.height = 720;
    // Rows may be padded for alignment, so the buffer is sized by bytes per line and not by width
    // times four. The value fills the alpha byte too: 255 gives opaque white.
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(frame.width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(frame.bytesPerLine) * static_cast<std::size_t>(frame.height), grey);
    return frame;
}

void saveFrame(const av::VideoFrame& frame, const std::string& name) {
    // A fatal assertion returns from this helper alone, so the calling test goes on. It keeps the
    // next line from following a null pointer.
    ASSERT_TRUE(frame.pixels);
    // This image borrows the frame's pixels; copy() gives saveScreen an image with its own memory.
    const QImage image(frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine, QImage::Format_ARGB32);
    EXPECT_FALSE(saveScreen(image.copy(), name).empty());
}

TEST(CaptionsGroup, PassesWithTheDrawLineFirst) {
    TempFolder folder;
    CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    collected.run.project.assets.push_back(sampleAsset(MediaKind::audio, 30, true, "b_tone"));
    collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 6, true, "a_main"));
    runCaptionsGroup(collected.run);
    // The number patterns stand for limits: more than 40 for white, more than 10 for yellow and
    // exactly 0 elsewhere. The four backslashes before the apostrophe match a single one in the
    // printed line.
    expectLines(collected.lines,
                {"CAPTIONS draw white=(4[1-9]|[5-9]\\d|\\d{3,}) yellow=(1[1-9]|[2-9]\\d|\\d{3,}) elsewhere=0",
                 "CAPTIONS OK sound=true phrases=true \\[\"so here\\\\'s the thing\\.\", \"we made it\"\\] "
                 "placed=true follows=true \\[\"7\\.050\", \"7\\.900\"\\] fixed=true drawn=true removed=true "
                 "trackGoes=true afresh=true typing=true/true"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_TRUE(folder.entries().empty()) << "the group writes no files";
}

TEST(CaptionsGroup, DrawnFrameShowsTheLitWordInTheBand) {
    const CaptionsChecks checks = measureCaptions(sampleAsset(MediaKind::video, 6, true, "a_main"));
    ASSERT_TRUE(checks.counts);
    EXPECT_TRUE(captionsDrawn(*checks.counts));
    saveFrame(checks.frame, "captions-check-frame");
}

TEST(CaptionsGroup, WhiteFrameOrCaptionAtTheTopIsNotDrawn) {
    // White in plenty is not enough: the same frame also has counted pixels outside the caption
    // band, and captionsDrawn refuses it.
    const std::optional<CaptionDrawCounts> white = countCaptionPixels(plainFrame(255));
    ASSERT_TRUE(white);
    EXPECT_GT(white->white, 40);
    EXPECT_GT(white->elsewhere, 0);
    EXPECT_FALSE(captionsDrawn(*white));

    EXPECT_FALSE(countCaptionPixels(av::VideoFrame{})) << "no pixels, no counts";

    // Blocks from a normal measurement are drawn again in a project whose captions sit high. At y
    // = 0.1 the words land outside the band, so elsewhere rises above zero.
    const CaptionsChecks checks = measureCaptions(sampleAsset(MediaKind::video, 6, true, "a_main"));
    ASSERT_EQ(checks.drawnBlocks.size(), 1u);
    Project top;
    top.width = 1280;
    top.height = 720;
    top.captions = CaptionTrack{};
    top.captions->style.y = 0.1;
    const std::optional<CaptionDrawCounts> atTop = countCaptionPixels(drawCaptionFrame(top, checks.drawnBlocks, 7.05));
    ASSERT_TRUE(atTop);
    EXPECT_GT(atTop->elsewhere, 0);
    EXPECT_FALSE(captionsDrawn(*atTop));
}

// With one phrase only, the steps that edit the second kept block have none to edit: each is false, and
// the rest is measured as usual.
TEST(CaptionsGroup, OneBlockOnlyMakesTheEditingStepsFalse) {
    std::vector<Transcript::Word> words = captionCheckWords();
    words.resize(5);  // "hello" and "so here's the thing."
    const CaptionsChecks checks = measureCaptions(sampleAsset(MediaKind::video, 6, true), words);
    EXPECT_TRUE(checks.sound);
    // The word hello is part of the input and yet not among the phrases expected, which leaves a
    // single block to edit.
    EXPECT_EQ(checks.phraseTexts, std::vector<std::string>{"so here's the thing."});
    EXPECT_FALSE(checks.fixed);
    EXPECT_FALSE(checks.typingFewer);
    EXPECT_FALSE(checks.typingMore);
    EXPECT_TRUE(checks.removed);
    EXPECT_TRUE(checks.trackGoes);
    EXPECT_FALSE(captionsPasses(checks));
}

TEST(CaptionsGroup, WithoutAVideoWithSoundEveryCheckFails) {
    TempFolder folder;
    CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    // The only video is silent, so the group prints one line: the draw line is absent, the lists
    // are empty and the run fails.
    collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 6, false));
    runCaptionsGroup(collected.run);
    expectLines(collected.lines, {"CAPTIONS FAIL sound=false phrases=false \\[\\] placed=false follows=false \\[\\] "
                                  "fixed=false drawn=false removed=false trackGoes=false afresh=false "
                                  "typing=false/false"});
    EXPECT_FALSE(collected.run.allPassed());
}

// Every request of the process goes through a local listener, which counts whoever reaches it.
struct NoNetwork {
    QTcpServer listener;
    int reached = 0;
    NoNetwork() {
        // No port is given, so the system picks a free one; serverPort() has it only after this
        // call, which is why the proxy is set last.
        EXPECT_TRUE(listener.listen(QHostAddress::LocalHost));
        QObject::connect(&listener, &QTcpServer::newConnection, [this] { ++reached; });
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), listener.serverPort()));
    }
    // The proxy is process-wide, so it is taken away again; later requests would otherwise be sent
    // to a listener that is closed.
    ~NoNetwork() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }
};

// A video comes first, but the sound file is the source; an earlier run's folder is cleared, so the new
// file takes the plain name and "Sources.txt" holds only this run's entry.
TEST(DownloadGroup, KeepsTheSoundRefusesPageAndPlainLinkWithoutTheNetwork) {
    NoNetwork network;
    TempFolder media, out;
    MediaAsset video = sampleAsset(MediaKind::video, 6, true, "a_main");
    video.path = (media.path() / "a_main.mp4").string();
    MediaAsset tone = sampleAsset(MediaKind::audio, 3, true, "b_tone");
    tone.path = makeMediaFile(media, "b_tone.wav", sineInput(8000, 3.0)).string();
    const fs::path folder = out.path() / "download-test";
    fs::create_directories(folder);
    std::ofstream(folder / "Sources.txt") << "an old entry\n";
    std::ofstream(folder / "Test  Track One.wav") << "old";

    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    collected.run.project.assets.assign({video, tone});
    runDownloadGroup(collected.run);
    expectLines(collected.lines,
                {"DOWNLOAD OK kept=true notes=true refusedPage=true refusedHTTP=true leftovers=0"});
    EXPECT_TRUE(collected.run.allPassed());

    const std::vector<std::string> names = sortedNames(folder);
    // The size is asserted before the names are indexed. Two entries mean that neither refused
    // download left a file here and the old copy did not force a second name.
    ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[0], "Sources.txt");
    EXPECT_EQ(names[1], "Test  Track One.wav");
    EXPECT_EQ(contentsOf(folder / "Test  Track One.wav"), contentsOf(tone.path)) << "the copy is the source";
    const std::string sources = contentsOf(folder / "Sources.txt");
    EXPECT_NE(sources.find("CC0, no attribution"), std::string::npos);
    EXPECT_NE(sources.find("https://example.com/track"), std::string::npos);
    EXPECT_EQ(sources.find("an old entry"), std::string::npos);
    // The page lies beside the download folder, not inside it, and still has its content after the
    // refusal.
    EXPECT_EQ(contentsOf(out.path() / "page.html"), "<html>not audio</html>");

    // The listener reports a connection through the event loop, so waiting events are handled
    // before the count is read; without this a connection could go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(network.reached, 0) << "no connection";
}

TEST(DownloadGroup, WithoutSoundNothingIsDownloaded) {
    TempFolder out;
    const fs::path folder = out.path() / "download-test";
    // The folder is created on purpose: its absence at the end shows that clearing happens even
    // when there is no sound to use.
    fs::create_directories(folder);
    CollectedRun collected(out.path(), out.path(), SelfTestServices{});
    collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 6, false));
    runDownloadGroup(collected.run);
    expectLines(collected.lines, {"DOWNLOAD FAIL no audio to test with"});
    EXPECT_FALSE(collected.run.allPassed());
    EXPECT_FALSE(fs::exists(folder)) << "the old folder is removed first";
}

TEST(DownloadGroup, SourceIsTheFirstSoundFileElseTheFirstVideoWithSound) {
    MediaAsset silent = sampleAsset(MediaKind::video, 6, false);
    silent.path = "/m/silent.mp4";
    MediaAsset talk = sampleAsset(MediaKind::video, 6, true);
    talk.path = "/m/talk.mov";
    talk.playablePath = "/cache/talk.mp4";
    MediaAsset tone = sampleAsset(MediaKind::audio, 3, true);
    tone.path = "/m/tone.wav";
    // The sound file wins although it stands last. Without it the silent video is skipped, and the
    // talk is taken by its playable path instead of its original one. The test creates none of
    // these files, so the choice rests on the assets' fields.
    EXPECT_EQ(downloadSource(SharedList<MediaAsset>{silent, talk, tone}), fs::path("/m/tone.wav"));
    EXPECT_EQ(downloadSource(SharedList<MediaAsset>{silent, talk}), fs::path("/cache/talk.mp4"));
    EXPECT_EQ(downloadSource(SharedList<MediaAsset>{silent}), std::nullopt);
}

TEST(DownloadGroup, LineFailsOnALeftoverOrARefusalMissing) {
    // The verdict needs zero leftovers as well as the refusals; the two are broken one at a time,
    // with a passing state in between.
    DownloadChecks checks{true, true, true, true, 1};
    EXPECT_EQ(downloadLine(checks), "DOWNLOAD FAIL kept=true notes=true refusedPage=true refusedHTTP=true leftovers=1");
    checks.leftovers = 0;
    EXPECT_TRUE(downloadPasses(checks));
    checks.refusedHTTP = false;
    EXPECT_FALSE(downloadPasses(checks));
}

}  // namespace
}  // namespace lumivane
