// The captions check of scripted runs ("--captions-test" file picture): its report for one, two and three
// or more caption blocks, the edit through the "set_captions" tool, and the caption frame it writes.
#include <QImage>

#include <regex>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "analysis/Transcripts.h"
#include "app/launch/CaptionsCheck.h"
#include "editor/launch/LaunchTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// A block of evenly spaced words from `start` to `end`.
CaptionBlock block(double start, double end, std::vector<std::string> words) {
    CaptionBlock made;
    made.start = start;
    made.end = end;
    const double step = (end - start) / static_cast<double>(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        CaptionBlock::Word word;
        word.start = start + step * static_cast<double>(i);
        word.end = word.start + step;
        word.text = words[i];
        made.words.push_back(word);
    }
    return made;
}

class CaptionsCheckTest : public LaunchMediaTest {
protected:
    void SetUp() override {
        LaunchMediaTest::SetUp();
        hooks->captionsTest = captionsCheck;
        // The program fills the tool table before anything else; the check calls "set_captions" from it.
        MCPToolRegistry& tools = MCPToolRegistry::shared();
        if (!tools.find("set_captions")) MCPTools::registerAll(tools);
    }

    // A picture with sound, copied into the test's home: each test's transcripts are its own.
    fs::path movie() {
        const auto made = LaunchMediaTest::movie(5);
        const auto copy = home / "talk.mp4";
        fs::copy_file(made, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // Runs the check on the media in an empty project; the editor once it has reported. `prepare` runs on
    // the editor before its routine starts.
    std::unique_ptr<EditorModel> check(const fs::path& media, const std::function<void(EditorModel&)>& prepare = {}) {
        auto editor = launch({"lumivane", "--open", emptyProject().string(), "--captions-test", media.string(), picture.string()});
        if (prepare) prepare(*editor);
        EXPECT_TRUE(untilChecksEnded(*editor, 240000));
        return editor;
    }

    fs::path picture = home / "frame.png";
};

TEST_F(CaptionsCheckTest, OneTwoAndThreeBlocksAndAToolThatRefuses) {
    const std::vector<CaptionBlock> all = {block(0.5, 1.5, {"hello", "there"}), block(2, 3, {"good", "morning"}),
                                           block(3.5, 4.5, {"see", "you", "soon"})};
    // Without a transcript the tool finds no caption to change: it refuses.
    const auto media = movie();
    Transcripts::shared().save(Transcript{}, media.string());
    struct Case {
        std::size_t blocks;
        std::string after;  // the report after its first line
    };
    const std::string listed = "  0.50-1.50  hello there\n  2.00-3.00  good morning\n  3.50-4.50  see you soon\n";
    const Case cases[] = {
        {1, "  0.50-1.50  hello there\n"},
        {2, "  0.50-1.50  hello there\n  2.00-3.00  good morning\n"},
        {3, listed + "CAPTIONS edit via set_captions: failed\n" + listed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        lines.clear();
        fs::remove(picture);
        const std::vector<CaptionBlock> canned(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.blocks));
        auto editor = check(media, [&](EditorModel& e) {
            e.captionBlockMaker = [canned](const Project&, MediaStore&) { return canned; };
        });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "CAPTIONS clips=1 blocks=" + std::to_string(c.blocks) + " after 0s\n" + c.after);
        EXPECT_TRUE(fs::exists(picture));
        // The file went on the timeline in one step, then its sound was captioned in another.
        EXPECT_EQ(editor->history().undoStack().size(), 2u);
    }
}

TEST_F(CaptionsCheckTest, TheToolChangesTheSecondBlockAndEmptiesTheThird) {
    // A transcript of three phrases, as if the file had been transcribed before: the blocks are there at
    // once, and the tool's own preview finds the same three.
    Transcript heard;
    heard.language = "en-US";
    heard.words = {{0.2, 0.5, "hello"}, {0.5, 0.9, "there"}, {1.8, 2.1, "this"}, {2.1, 2.3, "is"},
                   {2.3, 2.7, "fine"},  {3.6, 3.9, "thank"}, {3.9, 4.2, "you"}};
    const auto media = movie();
    Transcripts::shared().save(heard, media.string());
    auto editor = check(media);
    ASSERT_EQ(lines.size(), 1u);
    const std::string listed = "  0.20-1.15  hello there\n  1.80-2.95  this is fine\n  3.60-4.45  thank you\n";
    EXPECT_EQ(lines[0], "CAPTIONS clips=1 blocks=3 after 0s\n" + listed + "CAPTIONS edit via set_captions: ok\n" +
                            "  0.20-1.15  hello there\n  1.80-2.95  We made Lumivane\n");
    // Import, captioning and the tool's "Captions" change: one undo step each.
    EXPECT_EQ(editor->history().undoStack().size(), 3u);
}

TEST_F(CaptionsCheckTest, TheFrameShowsTheSecondBlockLowWithItsSecondWordLit) {
    const std::vector<CaptionBlock> canned = {block(0.5, 1.5, {"hello", "there"}), block(2, 3, {"good", "morning"})};
    check(movie(), [&](EditorModel& e) { e.captionBlockMaker = [canned](const Project&, MediaStore&) { return canned; }; });
    const QImage frame(QString::fromStdString(picture.string()));
    ASSERT_FALSE(frame.isNull());
    saveScreen(frame, "captions-check");
    ASSERT_EQ(frame.size(), QSize(1920, 1080));
    const auto near = [](QRgb pixel, int r, int g, int b, int within) {
        return std::abs(qRed(pixel) - r) <= within && std::abs(qGreen(pixel) - g) <= within &&
               std::abs(qBlue(pixel) - b) <= within;
    };
    for (const QPoint corner : {QPoint(0, 0), QPoint(1919, 0), QPoint(0, 1079), QPoint(1919, 1079)})
        EXPECT_TRUE(near(frame.pixel(corner), 115, 128, 140, 1)) << corner.x() << "," << corner.y();

    // White letters of the first word, then the lit second word to their right; all in the lower part.
    int whiteRight = -1, litLeft = 1920, top = 1080;
    for (int y = 0; y < 1080; y += 2)
        for (int x = 0; x < 1920; x += 2) {
            const QRgb pixel = frame.pixel(x, y);
            const bool white = near(pixel, 255, 255, 255, 12);
            const bool lit = near(pixel, 255, 214, 64, 12);
            if (white) whiteRight = std::max(whiteRight, x);
            if (lit) litLeft = std::min(litLeft, x);
            if (white || lit) top = std::min(top, y);
        }
    ASSERT_GE(whiteRight, 0);
    ASSERT_LT(litLeft, 1920);
    EXPECT_LT(whiteRight, litLeft);
    EXPECT_GT(top, 1080 / 2);
    EXPECT_GT(whiteRight, 1920 / 4);
    EXPECT_LT(litLeft, 3 * 1920 / 4);
}

TEST_F(CaptionsCheckTest, SpokenWordsBecomeBlocks) {
    ASSERT_TRUE(Transcripts::shared().available()) << "the speech model of pocketsphinx-en-us is missing";
    const auto speech = makeSpeechMovie(home, "speech.mp4",
                                        {{0.3, "Good morning everyone."}, {0.8, "Thank you for coming today."}});
    ASSERT_FALSE(speech.empty());
    // Real transcription takes as long as the machine's load makes it: the check waits its full 120 s for
    // the blocks here, so only a missing transcript, not a slow one, gives no block.
    hooks->timeScale = 1;
    check(speech);
    ASSERT_EQ(lines.size(), 1u);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(lines[0], found, std::regex(R"(^CAPTIONS clips=1 blocks=(\d+) after \d+s\n)"))) << lines[0];
    EXPECT_GE(std::stoi(found[1].str()), 1);
    EXPECT_TRUE(fs::exists(picture));
}

}  // namespace
}  // namespace lumivane::testsupport
