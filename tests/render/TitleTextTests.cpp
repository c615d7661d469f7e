/*
 * Checks how over-long title text is shortened, first on bare strings and then on the clips of a
 * project. The bound, longestTitleText, counts code points, while the lengths compared in the
 * first test are UTF-8 bytes, so its table converts between the two. The project test relies on
 * the same bound and also looks at what cutLongTitles reports and which clips it leaves alone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/ProjectSamples.h"
#include "render/TitleText.h"

namespace lumivane {
namespace {

using testing::fullProject;
using testing::plainClip;

// Here `character` may be several bytes long: times(3, "\xC3\xA9") gives 3 code points in 6 bytes,
// which is why the reserve multiplies by its size.
std::string times(std::size_t count, const std::string& character) {
    std::string out;
    out.reserve(count * character.size());
    for (std::size_t i = 0; i < count; ++i) out += character;
    return out;
}

TEST(TitleText, KeepsItsFirstCodePointsAndNeverSplitsACharacter) {
    const std::size_t n = longestTitleText;
    struct Case {
        const char* name;
        std::string text;
        std::size_t keptBytes;
    };
    // A flag is two code points of 4 bytes each. After n - 2 letters one whole flag still fits,
    // giving n - 2 + 8 = n + 6 bytes; after n - 1 letters it would be halved, so it goes. In the
    // last row the first character alone exceeds the bound, so it is split after all: "e" and n -
    // 1 marks of 2 bytes.
    const Case cases[] = {
        {"short", "Summer '26", 10},
        {"as long as kept", times(n, "x"), n},
        {"one more", times(n + 1, "x"), n},
        {"two bytes a character", times(n + 10, "\xC3\xA9"), 2 * n},
        {"four bytes a character", times(n + 1, "\xF0\x9F\x8E\xAC"), 4 * n},
        {"fewer characters than bytes allowed", times(n / 2, "\xC3\xA9"), n},
        {"lines", times(n + 5, "\n"), n},
        // A character of several code points that the bound would split goes whole.
        {"a letter and its mark across the bound", times(n - 1, "x") + "e\u0301y", n - 1},
        {"a letter and its mark up to the bound", times(n - 2, "x") + "e\u0301y", n + 1},
        {"a flag across the bound", times(n - 1, "x") + "\U0001F1EB\U0001F1F7", n - 1},
        {"flags paired from the start of their run", times(n - 2, "x") + times(2, "\U0001F1EB\U0001F1F7"), n + 6},
        {"a line break of two code points", times(n - 1, "x") + "\r\n", n - 1},
        {"an emoji joined of three", times(n - 2, "x") + "\U0001F469\u200D\U0001F4BB", n - 2},
        {"one character longer than the bound", "e" + times(n + 5, "\u0301"), 1 + 2 * (n - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view kept = keptTitleText(c.text);
        EXPECT_EQ(kept.size(), c.keptBytes);
        EXPECT_TRUE(kept == std::string_view(c.text).substr(0, c.keptBytes));  // not printed: too long to read
        EXPECT_LE(codePointCount(kept), n);
    }
}

TEST(TitleText, OnlyTitlesTooLongAreCutAndTheOthersStayShared) {
    Project project = fullProject();
    const Uuid track = project.videoTracks[0].id;
    Clip shortTitle = plainClip(track, 0, 2), longTitle = plainClip(track, 2, 2), longVideo = plainClip(track, 4, 2);
    shortTitle.kind = longTitle.kind = ClipKind::text;
    shortTitle.text.string = "Hello";
    longTitle.text.string = times(100000, "\xC3\xA9");
    longVideo.text.string = times(longestTitleText + 1, "v");  // no title, yet a text all the same
    project.clips.assign(std::vector<Clip>{shortTitle, longTitle, longVideo});
    const Project before = project;

    // The result follows clip order and has entries for shortened clips alone, so three clips give
    // two.
    const std::vector<CutTitle> cut = cutLongTitles(project);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].clip, longTitle.id);
    // The length reported is the one before the cut, in code points: this text has 200000 bytes.
    EXPECT_EQ(cut[0].characters, 100000u);
    EXPECT_EQ(cut[1].clip, longVideo.id);
    EXPECT_EQ(cut[1].characters, longestTitleText + 1);
    EXPECT_EQ(project.clips[0].text.string, "Hello");
    EXPECT_EQ(project.clips[1].text.string, times(longestTitleText, "\xC3\xA9"));
    EXPECT_EQ(project.clips[2].text.string, times(longestTitleText, "v"));
    EXPECT_TRUE(project.clips.sharesElementWith(before.clips, 0));
    EXPECT_EQ(cutTitleMessage(cut[0]), "The title of clip " + longTitle.id.string() +
                                            " had 100000 characters; it keeps its first 65536, more than any frame shows.");

    EXPECT_TRUE(cutLongTitles(project).empty());  // once cut, a title stays as it is
}

}  // namespace
}  // namespace lumivane
