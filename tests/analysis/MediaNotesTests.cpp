// Notes per media file: trimming, the 800-character cut, blank saves, "by", and the file's version.
#include <QDateTime>
#include <QString>

#include <fstream>

#include <gtest/gtest.h>

#include "analysis/MediaNotes.h"
#include "media/FileStamp.h"
#include "platform/TempFolder.h"
#include "platform/files/AtomicFile.h"

namespace lumivane::testsupport {
namespace {

// Saves notes for a small media file and reads them back, both through MediaNotes and from the
// JSON file behind them. Each test starts with a new temporary folder and a clip.mov of five
// bytes, which need not be real video. The note's file name comes from cacheFileName for that
// path.
class MediaNotesTest : public ::testing::Test {
protected:
    void SetUp() override { write(media, "first"); }
    static void write(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }
    std::string noteBytes() const {
        return readWholeFile(MediaNotes::folder() / (cacheFileName(media) + ".json"), 1 << 20).value();
    }
    // Must stay declared before media, whose initial value is built from this folder's path.
    TempFolder folder;
    std::string media = (folder.path() / "clip.mov").string();
};

TEST_F(MediaNotesTest, SavesTrimmedTextAndKeepsOnBlank) {
    EXPECT_FALSE(MediaNotes::note(media));
    // The note's date counts from an epoch 978307200 s after the Unix one. The clock is read in
    // whole seconds, and one more second is taken off as slack.
    const double before = QDateTime::currentSecsSinceEpoch() - 978307200.0 - 1;
    MediaNotes::save("  \n word \n\t", media);
    auto note = MediaNotes::note(media);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "word");
    EXPECT_FALSE(note->by);
    EXPECT_GE(note->date, before);
    EXPECT_LE(note->date, before + 60);
    EXPECT_EQ(noteBytes().find("\"by\""), std::string::npos);

    // Text that is blank after trimming does not erase or replace the saved note.
    MediaNotes::save(" \n \n  ", media, "agent");
    EXPECT_EQ(MediaNotes::note(media)->text, "word");

    MediaNotes::save("again", media, "Claude");
    EXPECT_EQ(MediaNotes::note(media)->by, "Claude");
    EXPECT_EQ(MediaNotes::note(media)->text, "again");
}

TEST_F(MediaNotesTest, CutsAtEightHundredCharacters) {
    MediaNotes::save(std::string(801, 'a'), media);
    EXPECT_EQ(MediaNotes::note(media)->text, std::string(800, 'a'));

    const std::string family = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up with a skin tone: one emoji
    // The emoji is two code points but counts as the 800th character, so it is kept whole and the
    // tail dropped. Counting code points would cut off its skin tone.
    MediaNotes::save(std::string(799, 'b') + family + "tail", media);
    EXPECT_EQ(MediaNotes::note(media)->text, std::string(799, 'b') + family);
    const std::string accented = "e\xCC\x81";  // e with a combining acute: one character
    std::string text;
    for (int i = 0; i < 801; ++i) text += accented;
    MediaNotes::save(text, media);
    // 800 of the 801 characters remain, each of two UTF-16 units, hence 1600.
    EXPECT_EQ(QString::fromStdString(MediaNotes::note(media)->text).size(), 1600);
}

TEST_F(MediaNotesTest, DamagedOrChangedFileFindsNoNote) {
    MediaNotes::save("kept", media);
    ASSERT_TRUE(MediaNotes::note(media));
    write(MediaNotes::folder() / (cacheFileName(media) + ".json"), "{\"text\": 3}");
    EXPECT_FALSE(MediaNotes::note(media));

    // Saving again replaces the damaged file; otherwise the last check would pass because of the
    // damage, not the changed media.
    MediaNotes::save("kept", media);
    write(media, "a longer content");  // another size: another version of the file
    EXPECT_FALSE(MediaNotes::note(media));
}

}  // namespace
}  // namespace lumivane::testsupport
