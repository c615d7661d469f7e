/*
 * Checks the small list helpers of the self-test, those that find or filter and those that sort or
 * tabulate, on clips and assets made in memory. Filters must keep the input order, so their inputs
 * are deliberately unsorted; sorts are given inputs in the wrong order, with ties where a tie rule
 * exists. Paths are handled as text and need no files on disk.
 */
#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::sampleAsset;

// Each clip lasts 1 second and has no asset. Unless a track is given, it gets a default
// identifier, which matches no random one.
Clip clipAt(ClipKind kind, double start, const Uuid& track = Uuid()) {
    return selfTestClip(kind, track, std::nullopt, start, 1);
}

std::vector<std::string> names(const Paths& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

TEST(SelfTestLists, FindersAndFiltersKeepTheInputOrder) {
    // The silent video and the tone come before the movie, so a finder that ignored either the
    // kind or the sound would return the wrong asset.
    const auto silent = sampleAsset(MediaKind::video, 1, false, "silent");
    const auto tone = sampleAsset(MediaKind::audio, 1, true, "tone");
    const auto movie = sampleAsset(MediaKind::video, 1, true, "movie");
    const auto second = sampleAsset(MediaKind::video, 1, true, "second");
    const SharedList<MediaAsset> assets{silent, tone, movie, second};

    EXPECT_EQ(firstVideoWithSound(assets), movie);
    EXPECT_EQ(firstAudioAsset(assets), tone);
    EXPECT_TRUE(isOtherVideo(silent, movie.id));
    EXPECT_FALSE(isOtherVideo(movie, movie.id));
    EXPECT_FALSE(isOtherVideo(tone, movie.id));
    EXPECT_EQ(videoAssets(assets), (std::vector<MediaAsset>{silent, movie, second}));
    EXPECT_FALSE(firstVideoWithSound(SharedList<MediaAsset>{silent, tone}));
    EXPECT_FALSE(firstAudioAsset({}));
    EXPECT_TRUE(videoAssets({}).empty());

    const Uuid v1 = Uuid::random();
    // Starts run 5, 10, 4.9999999, 5, so a filter that sorted its result would show up in the
    // comparisons below.
    const SharedList<Clip> clips{clipAt(ClipKind::text, 5), clipAt(ClipKind::video, 10, v1),
                                 clipAt(ClipKind::audio, 4.9999999), clipAt(ClipKind::video, 5)};
    EXPECT_EQ(videoClips(clips), (Clips{clips[1], clips[3]}));
    EXPECT_EQ(audioClips(clips), (Clips{clips[2]}));
    EXPECT_EQ(titleClips(clips), (Clips{clips[0]}));
    EXPECT_EQ(clipsStartingAtFive(clips), (Clips{clips[0], clips[3]}));  // exact: 4.9999999 is not 5
    EXPECT_EQ(clipsStartingAtTen(clips), (Clips{clips[1]}));
    EXPECT_TRUE(isVideoClipOnTrack(clips[1], v1));
    EXPECT_FALSE(isVideoClipOnTrack(clips[3], v1));
    EXPECT_TRUE(videoClips({}).empty());

    // The extension counts in either case, but it has to be the last one and needs its dot:
    // "clipmp4" has none and "d.mp4.wav" ends in another.
    EXPECT_EQ(names(mp4URLs({"/m/a.mp4", "/m/B.MP4", "/m/clipmp4", "/m/c.mov", "/m/d.mp4.wav"})),
              (std::vector<std::string>{"a.mp4", "B.MP4"}));
    // Unlike the extension, the prefix is case-sensitive; a string equal to the prefix matches
    // too.
    EXPECT_EQ(stringsWithPrefix({"mcp_a", "MCP_b", "xmcp_c", "mcp_"}, "mcp_"),
              (std::vector<std::string>{"mcp_a", "mcp_"}));
}

TEST(SelfTestLists, OrderingsAndTables) {
    // By file name only, in plain string order: upper case first, a dot before letters.
    EXPECT_EQ(names(urlsByFileName({"/z/b_movie.mp4", "/a/a_sound.wav", "/m/.DS_Store", "/m/Zed.mp4", "/m/a_b"})),
              (std::vector<std::string>{".DS_Store", "Zed.mp4", "a_b", "a_sound.wav", "b_movie.mp4"}));
    // A composed and a decomposed "é" are the same text and both sort after "f".
    EXPECT_FALSE(plainStringLess("\xC3\xA9", "e\xCC\x81"));
    // Neither form being less than the other is what makes them equal to a sort, so both
    // directions are checked.
    EXPECT_FALSE(plainStringLess("e\xCC\x81", "\xC3\xA9"));
    // By raw bytes the decomposed form starts with "e" (0x65) and would come before "f" (0x66);
    // the expected order holds only if both forms are compared as the same character.
    EXPECT_TRUE(plainStringLess("f", "e\xCC\x81"));
    EXPECT_TRUE(urlsByFileName({}).empty());

    Clip late = clipAt(ClipKind::video, 3), early = clipAt(ClipKind::video, 1);
    Clip tieA = clipAt(ClipKind::video, 2), tieB = clipAt(ClipKind::audio, 2);
    // Both clips start at 2, and the one listed first below has the larger identifier, so merely
    // keeping the input order would give the wrong result.
    tieA.id = *Uuid::parse("00000000-0000-0000-0000-00000000000B");
    tieB.id = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
    EXPECT_EQ(clipsByStart({late, early}), (Clips{early, late}));
    Clips inPlace{late, tieA, early, tieB};
    sortClipsByStartThenID(inPlace);
    EXPECT_EQ(inPlace, (Clips{early, tieB, tieA, late}));

    Clip half = clipAt(ClipKind::video, 0.5);
    half.duration = 2.25;
    // Each span is start and end, 0.5 + 2.25 = 2.75 for the second. The later clip stays first
    // because this table does not sort.
    EXPECT_EQ(clipTimeSpans(SharedList<Clip>{late, half}), (std::vector<std::array<double, 2>>{{3, 4}, {0.5, 2.75}}));
    EXPECT_TRUE(clipTimeSpans(Clips{}).empty());

    // Results are ordered by name, upper case first, and each flag must travel with its name.
    EXPECT_EQ(sortedCheckResults({{"beta", true}, {"alpha", false}, {"Zulu", true}}),
              (std::vector<std::pair<std::string, bool>>{{"Zulu", true}, {"alpha", false}, {"beta", true}}));
}

}  // namespace
}  // namespace lumivane
