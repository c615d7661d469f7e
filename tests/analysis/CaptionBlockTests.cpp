// Caption blocks from transcripts: which words a clip shows, where they land on the timeline, fixes,
// phrases, lines and display times, and the blocks of a whole project.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "analysis/CaptionBlocks.h"
#include "support/Clips.h"

namespace lumivane::testsupport {
namespace {

using Words = std::vector<Transcript::Word>;

// A captioned sound clip of a media file of its own.
Clip sound(double start, double duration, double sourceStart = 0, double speed = 1) {
    Clip c = clipOn(Uuid::random(), ClipKind::audio, start, duration, Uuid::random());
    c.sourceStart = sourceStart;
    c.speed = speed;
    c.captioned = true;
    return c;
}

std::vector<CaptionBlock> blocksOf(const Clip& clip, const Words& words, std::vector<CaptionFix> fixes = {}) {
    return CaptionBlock::blocksForClip(clip, *clip.assetID, words, SharedList<CaptionFix>(std::move(fixes)));
}

std::vector<std::string> texts(const std::vector<CaptionBlock>& blocks) {
    std::vector<std::string> out;
    for (const CaptionBlock& block : blocks) out.push_back(block.text());
    return out;
}

std::vector<CaptionBlock::Word> allWords(const std::vector<CaptionBlock>& blocks) {
    std::vector<CaptionBlock::Word> out;
    for (const CaptionBlock& block : blocks) out.insert(out.end(), block.words.begin(), block.words.end());
    return out;
}

CaptionBlock::Word shown(double start, double end, const std::string& text, double source) {
    return {start, end, text, source, {source}};
}

TEST(CaptionBlock, KeyTextEqualityAndHash) {
    const Uuid clip = *Uuid::parse("3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8");
    CaptionBlock block{clip, Uuid::random(), 30, 31, {shown(30, 30.5, "hello", 1.25), shown(30.5, 31, "there", 1.5)}};
    EXPECT_EQ(block.key(), "3D6A1F0C-52B7-4E19-8C2D-A47B90E1F5C8@1250");
    EXPECT_EQ(block.text(), "hello there");

    // 0 and -0 are alike, in equality and hash; NaN is never equal, not even to itself.
    CaptionBlock negative = block;
    block.start = 0.0;
    negative.start = -0.0;
    block.words[1].covers = {0.0};
    negative.words[1].covers = {-0.0};
    EXPECT_EQ(block, negative);
    EXPECT_EQ(std::hash<CaptionBlock>{}(block), std::hash<CaptionBlock>{}(negative));
    EXPECT_EQ(std::hash<CaptionBlock::Word>{}(block.words[1]), std::hash<CaptionBlock::Word>{}(negative.words[1]));
    negative.words[1].covers.push_back(2);  // what the word stands for counts
    EXPECT_NE(block, negative);
    CaptionBlock unknown = block;
    unknown.words[0].start = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(unknown, unknown);
}

TEST(CaptionBlock, WordsBelongToAClipByTheirMiddleAndShowFromItsStart) {
    // The clip plays media 2 … 6 at timeline 10 … 14.
    const Clip clip = sound(10, 4, 2);
    const Words words{{1.5, 2.4, "before"}, {1.8, 2.3, "kept"}, {5.5, 6.4, "last"}, {5.7, 6.4, "after"}};
    const auto blocks = blocksOf(clip, words);
    ASSERT_EQ(texts(blocks), (std::vector<std::string>{"kept", "last"}));
    EXPECT_EQ(blocks[0].clipID, clip.id);
    EXPECT_EQ(blocks[0].assetID, *clip.assetID);
    EXPECT_DOUBLE_EQ(blocks[0].start, 10);  // straddles the trimmed start: shown from the clip's start
    EXPECT_NEAR(blocks[0].words[0].end, 10.3, 1e-9);
    EXPECT_NEAR(blocks[0].end, 10.6, 1e-9);  // at least 0.6 s
    EXPECT_NEAR(blocks[1].start, 13.5, 1e-9);
    EXPECT_DOUBLE_EQ(blocks[1].words[0].end, 14);  // cut at the clip's end
    EXPECT_DOUBLE_EQ(blocks[1].end, 14);
    EXPECT_EQ(blocks[1].key(), clip.id.string() + "@5500");
}

TEST(CaptionBlock, SpeedAndRampsPlaceTheWords) {
    Words words;
    for (int i = 0; i < 10; ++i) words.push_back({double(i), i + 0.4, "w" + std::to_string(i)});

    // At speed 2, ten seconds of media play in five.
    const auto fast = allWords(blocksOf(sound(0, 5, 0, 2), words));
    ASSERT_EQ(fast.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(fast[i].start, i / 2.0, 1e-9) << i;
        EXPECT_NEAR(fast[i].end, (i + 0.4) / 2, 1e-9) << i;
        EXPECT_EQ(fast[i].source, i);
    }

    // Under a ramp the words follow the ramp, not the base speed.
    Clip ramped = sound(3, 1);
    ramped.ramp = SpeedRamp{0, 2, 6, 8, 0.5, 2};
    ramped.duration = ramped.timelineSpan(0, 10);
    const auto slow = allWords(blocksOf(ramped, words));
    ASSERT_EQ(slow.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(slow[i].start, 3 + ramped.timelineSpan(0, i), 1e-9) << i;
    EXPECT_GT(slow[1].start, 3 + 1.1);  // the first second plays slower than the base speed
}

TEST(CaptionBlock, FixesReplaceRemoveSplitAndMergeWords) {
    const Clip clip = sound(0, 20);
    const Words words{{1.0, 1.2, "the"},   {1.2, 1.5, "big"},   {1.5, 2.4, "apple"},  {2.4, 2.6, "is"},
                      {2.6, 2.8, "red"},   {4.0, 4.2, "x"},     {4.2, 4.4, "y"},      {4.4, 4.6, "z"},
                      {6.0, 6.2, "p"},     {6.2, 6.4, "q"}};
    const std::vector<CaptionFix> fixes{
        {1.2, "", std::nullopt},             // removed
        {1.5004, "New York", std::nullopt},  // two words on one spoken word, within 0.0005 s
        {4.2, "", true},                     // a run of merged words extends the word before
        {4.4, "", true},
        {6.0, "", std::nullopt},             // removed, so the merged word after it goes too
        {6.2, "", true},
    };
    const auto blocks = blocksOf(clip, words, fixes);
    ASSERT_EQ(texts(blocks), (std::vector<std::string>{"the New York is red", "x"}));
    const auto& line = blocks[0].words;
    // "New York" shares the spoken word's 0.9 s by weight 4 : 5.
    EXPECT_NEAR(line[1].start, 1.5, 1e-9);
    EXPECT_NEAR(line[1].end, 1.9, 1e-9);
    EXPECT_NEAR(line[2].start, 1.9, 1e-9);
    EXPECT_NEAR(line[2].end, 2.4, 1e-9);
    EXPECT_EQ(line[1].source, 1.5);
    EXPECT_EQ(line[2].covers, std::vector<double>{1.5});
    const CaptionBlock::Word& x = blocks[1].words[0];
    EXPECT_NEAR(x.end, 4.6, 1e-9);
    EXPECT_EQ(x.covers, (std::vector<double>{4.0, 4.2, 4.4}));
    EXPECT_EQ(CaptionBlock::sourceTimes(blocks[1]), (std::vector<double>{4.0, 4.2, 4.4}));
    EXPECT_EQ(CaptionBlock::sourceTimes(blocks[0]), (std::vector<double>{1.0, 1.5, 2.4, 2.6}));

    // A merged word that is the first inside a clip is dropped.
    EXPECT_TRUE(blocksOf(sound(0, 10, 4.2), words, fixes).empty());
}

TEST(CaptionBlock, PausesOfHalfASecondAndSentenceEndsStartPhrases) {
    struct Case {
        const char* first;
        double secondStart;
        std::size_t blocks;
    };
    const Case cases[] = {{"pause", 1.0, 2}, {"short", 0.99, 1}, {"end.", 0.99, 2}, {"end?", 0.99, 2}, {"end!", 0.99, 2}};
    for (const Case& c : cases) {
        const Words words{{0, 0.5, c.first}, {c.secondStart, 1.2, "next"}};
        EXPECT_EQ(blocksOf(sound(0, 10), words).size(), c.blocks) << c.first;
    }
}

TEST(CaptionBlock, BlocksLingerButNotIntoTheNextLineOrPastTheClip) {
    struct Case {
        const char* name;
        double clipLength;
        Words words;
        std::vector<std::pair<double, double>> spans;
    };
    const Case cases[] = {
        {"a short word shows 0.6 s", 10, {{1.0, 1.1, "hi"}}, {{1.0, 1.6}}},
        {"a long word lingers 0.25 s", 10, {{1.0, 2.0, "long"}}, {{1.0, 2.25}}},
        {"until the next line", 10, {{1.0, 1.1, "one."}, {1.3, 1.4, "two"}}, {{1.0, 1.3}, {1.3, 1.9}}},
        {"until the clip's end", 1.4, {{1.0, 1.1, "hi"}}, {{1.0, 1.4}}},
        {"never before its last word ends", 10, {{1.0, 1.5, "a."}, {1.2, 1.4, "b"}}, {{1.0, 1.5}, {1.2, 1.8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto blocks = blocksOf(sound(0, c.clipLength), c.words);
        ASSERT_EQ(blocks.size(), c.spans.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_NEAR(blocks[i].start, c.spans[i].first, 1e-9);
            EXPECT_NEAR(blocks[i].end, c.spans[i].second, 1e-9);
        }
    }
}

TEST(CaptionBlock, LongPhrasesAreCutIntoBalancedLines) {
    // 19 words said in 6.6 s: four lines by length, three by time.
    const std::string spoken = "so today we are going to look at three ways, to make a better cup of coffee at home.";
    std::vector<std::string> texts;
    for (std::size_t at = 0, next; at < spoken.size(); at = next + 1) {
        next = spoken.find(' ', at);
        if (next == std::string::npos) next = spoken.size();
        texts.push_back(spoken.substr(at, next - at));
    }
    ASSERT_EQ(texts.size(), 19u);
    std::vector<CaptionBlock::Word> phrase;
    for (std::size_t i = 0; i < texts.size(); ++i)
        phrase.push_back(shown(6.6 * i / 19, 6.6 * (i + 1) / 19, texts[i], double(i)));
    std::vector<std::string> lines;
    for (const auto& line : CaptionBlock::splitPhrase(phrase)) lines.push_back(CaptionBlock{{}, {}, 0, 0, line}.text());
    EXPECT_EQ(lines, (std::vector<std::string>{"so today we are going", "to look at three ways,", "to make a better",
                                               "cup of coffee at home."}));

    // The fragments of one spoken word stay on one line, even where a cut between them would balance best.
    const std::vector<CaptionBlock::Word> newYork{shown(0, 0.2, "aaaaaaaaaaaa", 0), {0.2, 0.3, "New", 1, {1}},
                                                  {0.3, 0.4, "York", 1, {1}}, shown(0.4, 0.6, "bbbbbbbbbbbb", 2)};
    const auto cut = CaptionBlock::splitPhrase(newYork);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), 3u);

    EXPECT_TRUE(CaptionBlock::splitPhrase({}).empty());
    EXPECT_EQ(CaptionBlock::splitPhrase({shown(0, 9, "one", 0)}).size(), 1u);  // never more lines than words
}

// Two media files, X on A1 and Y on A2, both captioned over 0 … 10 s.
struct TwoVoices {
    Project project;
    MediaAsset x, y;
    Words xWords{{1.0, 1.2, "x1"}, {3.0, 3.2, "x3"}};
    Words yWords{{1.3, 1.4, "y1"}, {3.02, 3.1, "y3"}};

    TwoVoices() {
        for (MediaAsset* a : {&x, &y}) {
            a->id = Uuid::random();
            a->kind = MediaKind::audio;
            project.assets.push_back(*a);
        }
        addClip(project, project.audioTracks[0].id, ClipKind::audio, 0, 10, x.id).captioned = true;
        addClip(project, project.audioTracks[1].id, ClipKind::audio, 0, 10, y.id).captioned = true;
        project.captions = CaptionTrack{};
    }
    std::vector<CaptionBlock> blocks() const {
        return captionBlocksUsing(project, [&](const MediaAsset& a) -> std::shared_ptr<const Transcript> {
            if (a.id == x.id) return std::make_shared<Transcript>(Transcript{xWords, "en-US"});
            if (a.id == y.id) return std::make_shared<Transcript>(Transcript{yWords, "en-US"});
            return nullptr;
        });
    }
};

TEST(CaptionBlocks, ClipsSpeakingAtOnceInterleaveAndOverlapsAreCutBack) {
    const TwoVoices voices;
    const auto blocks = voices.blocks();
    ASSERT_EQ(texts(blocks), (std::vector<std::string>{"x1", "y1", "x3", "y3"}));
    const std::pair<double, double> spans[] = {{1.0, 1.3}, {1.3, 1.9}, {3.0, 3.05}, {3.02, 3.62}};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(blocks[i].start, spans[i].first, 1e-9) << i;
        EXPECT_NEAR(blocks[i].end, spans[i].second, 1e-9) << i;
    }
}

TEST(CaptionBlocks, OnlyCaptionedSoundClipsWithTranscriptsGiveBlocks) {
    struct Case {
        const char* name;
        std::function<void(TwoVoices&)> change;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"both", {}, {"x1", "y1", "x3", "y3"}},
        {"no caption track", [](TwoVoices& v) { v.project.captions.reset(); }, {}},
        {"one not captioned", [](TwoVoices& v) { v.project.clips.edit(1).captioned.reset(); }, {"x1", "x3"}},
        {"a picture", [](TwoVoices& v) { v.project.clips.edit(1).kind = ClipKind::video; }, {"x1", "x3"}},
        {"a freeze frame", [](TwoVoices& v) { v.project.clips.edit(1).freeze = true; }, {"x1", "x3"}},
        {"reversed", [](TwoVoices& v) { v.project.clips.edit(1).reversed = true; }, {"x1", "x3"}},
        {"no transcript words", [](TwoVoices& v) { v.yWords.clear(); }, {"x1", "x3"}},
        {"an asset the project lacks", [](TwoVoices& v) { v.project.assets.erase(1); }, {"x1", "x3"}},
    };
    for (const Case& c : cases) {
        TwoVoices voices;
        if (c.change) c.change(voices);
        EXPECT_EQ(texts(voices.blocks()), c.texts) << c.name;
    }

    // One known transcript for every asset.
    const TwoVoices voices;
    EXPECT_EQ(texts(captionBlocksFromTranscripts(voices.project, Transcript{{{2, 2.5, "same"}}, "en-US"})),
              (std::vector<std::string>{"same", "same"}));
    EXPECT_EQ(captionedClips(voices.project).size(), 2u);
}

}  // namespace
}  // namespace lumivane::testsupport
