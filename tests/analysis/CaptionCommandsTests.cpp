// Typed corrections of caption blocks become fixes at the transcript words the blocks stand for, and the
// rebuilt blocks show them; removing captions keeps the fixes of media still captioned.
#include <gtest/gtest.h>

#include "analysis/CaptionCommands.h"
#include "support/Clips.h"

namespace lumivane::testsupport {
namespace {

// One sound file with the words "hello world" (1.0 … 2.0 s), captioned in two clips of its sound.
struct Captioned {
    Project project;
    MediaAsset voice;
    Uuid first, second;
    Transcript transcript{{{1.0, 1.4, "hello"}, {1.4, 2.0, "world"}}, "en-US"};

    Captioned() {
        voice.id = Uuid::random();
        voice.kind = MediaKind::audio;
        project.assets.push_back(voice);
        first = addClip(project, project.audioTracks[0].id, ClipKind::audio, 0, 5, voice.id).id;
        second = addClip(project, project.audioTracks[0].id, ClipKind::audio, 10, 5, voice.id).id;
        addCaptions(project, {first, second});
    }
    std::vector<CaptionBlock> blocks() const { return captionBlocksFromTranscripts(project, transcript); }
    std::vector<CaptionFix> fixes() const {
        if (!project.captionFixes) return {};
        auto found = (*project.captionFixes)->find(voice.id);
        return found == (*project.captionFixes)->end() ? std::vector<CaptionFix>{} : found->second.values();
    }
};

TEST(CaptionCommands, MoreWordsThanSpokenBecomeOneWordOverTheirTimeAndCanBeEditedBack) {
    Captioned c;
    ASSERT_EQ(c.blocks().size(), 2u);
    editCaption(c.project, c.blocks().front(), "one two three");
    EXPECT_EQ(c.fixes(), (std::vector<CaptionFix>{{1.0, "one two three", std::nullopt}, {1.4, "", true}}));

    const auto blocks = c.blocks();
    ASSERT_EQ(blocks.size(), 2u);  // every clip of that media shows the correction
    const CaptionBlock& block = blocks.front();
    EXPECT_EQ(block.text(), "one two three");
    EXPECT_DOUBLE_EQ(block.words.front().start, 1.0);
    EXPECT_DOUBLE_EQ(block.words.back().end, 2.0);  // over the time of both spoken words
    EXPECT_EQ(CaptionBlock::sourceTimes(block), (std::vector<double>{1.0, 1.4}));

    // Edited back word for word: one plain fix per spoken word, the merged one gone.
    editCaption(c.project, block, "hello  world");
    EXPECT_EQ(c.fixes(), (std::vector<CaptionFix>{{1.0, "hello", std::nullopt}, {1.4, "world", std::nullopt}}));
    editCaption(c.project, c.blocks().front(), "Hello World");
    EXPECT_EQ(c.fixes().size(), 2u);  // never two fixes for one word
    EXPECT_EQ(c.blocks().front().text(), "Hello World");
}

TEST(CaptionCommands, ABlankEditHidesTheWordsUntilTheMediaIsNoLongerCaptioned) {
    Captioned c;
    editCaption(c.project, c.blocks().front(), " \u3000\n");
    EXPECT_EQ(c.fixes(), (std::vector<CaptionFix>{{1.0, "", std::nullopt}, {1.4, "", std::nullopt}}));
    EXPECT_TRUE(c.blocks().empty());

    removeCaptions(c.project, {c.first});  // the other clip of that media is still captioned
    EXPECT_EQ(c.fixes().size(), 2u);
    EXPECT_TRUE(c.project.captions);
    removeCaptions(c.project, {c.second});
    EXPECT_FALSE(c.project.captions);
    EXPECT_FALSE(c.project.captionFixes);
}

TEST(CaptionCommands, FixesAreReplacedWithinHalfAMillisecondAndTypedTextIsKeptAsTyped) {
    SharedList<CaptionFix> fixes{{1.0, "a", std::nullopt}, {1.0004, "b", true}, {1.2, "c", std::nullopt}};
    upsertFix(fixes, 1.0002, "caf\u00e9", false);
    EXPECT_EQ(fixes.values(), (std::vector<CaptionFix>{{1.2, "c", std::nullopt}, {1.0002, "caf\u00e9", std::nullopt}}));
    upsertFix(fixes, 1.2, "", true);
    EXPECT_EQ(fixes.values().back(), (CaptionFix{1.2, "", true}));

    Captioned c;
    editCaption(c.project, c.blocks().front(), "cafe\u0301 ok");  // decomposed, as typed
    EXPECT_EQ(c.fixes().front().text, "cafe\u0301");
}

TEST(CaptionCommands, TargetsAndTheTrackTheyGet) {
    Captioned c;
    Clip& reversed = addClip(c.project, c.project.audioTracks[1].id, ClipKind::audio, 20, 2, c.voice.id);
    reversed.reversed = true;
    const Uuid backwards = reversed.id;
    Clip& frozen = addClip(c.project, c.project.audioTracks[1].id, ClipKind::audio, 30, 2, c.voice.id);
    frozen.freeze = true;
    const Uuid still = frozen.id;
    // A reversed sound can be captioned, but shows no blocks; a freeze frame is never a target.
    EXPECT_EQ(captionTargets(c.project, {backwards, still}), UuidSet{backwards});
    addCaptions(c.project, {backwards});
    EXPECT_EQ(c.blocks().size(), 2u);

    // A track that exists keeps its look; a new one gets the default look.
    c.project.captions->style.size = 90;
    addCaptions(c.project, {backwards});
    EXPECT_EQ(c.project.captions->style.size, 90);
    Project bare;
    addCaptions(bare, {});
    ASSERT_TRUE(bare.captions);
    const CaptionStyle& style = bare.captions->style;
    EXPECT_FALSE(bare.captions->hidden);
    EXPECT_EQ(style.size, 64);
    EXPECT_EQ(style.y, 0.78);
    EXPECT_TRUE(style.highlight && style.outline);
    EXPECT_EQ(style.textColor, (RGBA{1, 1, 1, 1}));
    EXPECT_EQ(style.highlightColor, (RGBA{1, 0.84, 0.25, 1}));
    EXPECT_EQ(style.outlineColor, (RGBA{0, 0, 0, 1}));
}

}  // namespace
}  // namespace lumivane::testsupport
