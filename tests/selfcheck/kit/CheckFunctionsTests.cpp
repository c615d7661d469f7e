// The check functions on one optional value and the list mappings, each with its edge cases.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/TempFolder.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/CheckFunctions.h"

namespace lumivane {
namespace {

using OptionalBool = std::optional<bool>;

Clip clipAt(double start, double duration) {
    return selfTestClip(ClipKind::video, Uuid(), std::nullopt, start, duration);
}

Clip fadingOut(double start, double duration, double fadeOut) {
    Clip c = clipAt(start, duration);
    c.fadeOut = fadeOut;
    return c;
}

// An absent value gives an absent result, not false, so a caller can tell "nothing to check" from
// "checked and wrong".
TEST(CheckFunctions, TestsOfOneOptionalValue) {
    // The start has some slack: 3.0099 still counts as three seconds, 3.02 does not.
    EXPECT_EQ(startsAtThreeSeconds(clipAt(3.0099, 1)), OptionalBool(true));
    EXPECT_EQ(startsAtThreeSeconds(clipAt(3.02, 1)), OptionalBool(false));
    EXPECT_EQ(startsAtThreeSeconds(std::nullopt), std::nullopt);

    EXPECT_EQ(endsAtWithFadeOut(fadingOut(1, 4, 0), 5), OptionalBool(false)) << "ends there without a fade-out";
    EXPECT_EQ(endsAtWithFadeOut(fadingOut(1, 4, 0.5), 5), OptionalBool(true));
    // The end is 1 + 4.00001 = 5.00001 and already fails, so this check is far stricter than the
    // one on the start.
    EXPECT_EQ(endsAtWithFadeOut(fadingOut(1, 4.00001, 0.5), 5), OptionalBool(false));
    EXPECT_EQ(endsAtWithFadeOut(std::nullopt, 5), std::nullopt);

    Track track = Track::make(TrackKind::audio);
    track.muted = true;
    track.gainDB = -3;
    EXPECT_EQ(trackMutedAtMinusThree(track), OptionalBool(true));
    // The gain gets no such slack: a ten-millionth of a decibel off is enough to fail.
    track.gainDB = -3.0000001;
    EXPECT_EQ(trackMutedAtMinusThree(track), OptionalBool(false));
    track.gainDB = -3;
    track.muted = false;
    EXPECT_EQ(trackMutedAtMinusThree(track), OptionalBool(false));
    EXPECT_EQ(trackMutedAtMinusThree(std::nullopt), std::nullopt);

    MediaAsset asset;
    asset.id = Uuid::random();
    EXPECT_EQ(assetIDSet(asset), UuidSet{asset.id});
    EXPECT_EQ(assetIDSet(std::nullopt), std::nullopt);

    // The pair holds the loudness first and the peak second, and each function prints only its own
    // half.
    EXPECT_EQ(formatLoudnessValue(std::pair{-14.004, -1.5}), "-14.00");
    EXPECT_EQ(formatPeakValue(std::pair{-14.004, -1.5}), "-1.50");
    EXPECT_EQ(formatLoudnessValue(std::nullopt), std::nullopt);

    // The duration runs from zero to the end of the clip, 2 + 3.5 = 5.5, so the empty time before
    // it counts.
    Project project;
    project.clips.push_back(clipAt(2, 3.5));
    EXPECT_EQ(optionalProjectDuration(project), 5.5);
    EXPECT_EQ(optionalProjectDuration(std::nullopt), std::nullopt);

    using Lines = std::pair<std::string, std::string>;
    EXPECT_EQ(isTwoLineRainCaption(Lines{"Welcome back. It's", "raining."}), OptionalBool(true));
    // One trailing blank on the first line fails, so the texts are compared without trimming.
    EXPECT_EQ(isTwoLineRainCaption(Lines{"Welcome back. It's ", "raining."}), OptionalBool(false));
    EXPECT_EQ(isTwoLineRainCaption(std::nullopt), std::nullopt);

    EditDecision decision;
    EXPECT_EQ(planShotsDuration(decision), 0.0);
    // Only the last number of each shot is its duration: 1.5 + 2.25 = 3.75. The 3 is a source time
    // and adds nothing. A decision without shots gives 0, unlike a missing decision.
    decision.shots = {{MediaAsset{}, 0, 1.5}, {MediaAsset{}, 3, 2.25}};
    EXPECT_EQ(planShotsDuration(decision), 3.75);
    EXPECT_EQ(planShotsDuration(std::nullopt), std::nullopt);
}

// The clip begins at source second 1, where the ramp also begins, so its first speed is the ramp's
// 0.5. Five seconds in lies after the first ease ends at 3 and before the next begins at 20, so
// the clip's own 2 applies.
TEST(CheckFunctions, SpeedsAtSourceTimes) {
    Clip ramped = clipAt(0, 10);
    ramped.speed = 2;
    ramped.sourceStart = 1;
    ramped.ramp = SpeedRamp{1, 3, 20, 30, 0.5, 4};
    EXPECT_EQ(speedAtSourceStart(ramped), 0.5) << "the ramp's start speed";
    EXPECT_EQ(speedFiveSecondsIn(ramped), 2.0) << "the clip's own speed between the eases";
    // The copy keeps the ramp and changes only the kind, so the 2.0 shows that an image ignores
    // the ramp.
    Clip still = ramped;
    still.kind = ClipKind::image;
    EXPECT_EQ(speedAtSourceStart(still), 2.0) << "a ramp that does not apply";
    Clip frozen = ramped;
    frozen.freeze = true;
    EXPECT_EQ(speedFiveSecondsIn(frozen), 2.0);
    EXPECT_EQ(speedFiveSecondsIn(std::nullopt), std::nullopt);
}

TEST(CheckFunctions, DownloadedSampleFileByItsName) {
    testsupport::TempFolder folder;
    // The stream is a temporary, so the file is written and closed before its path is handed to
    // the check.
    const auto touch = [&](const std::string& name) {
        std::ofstream(folder.path() / name) << "x";
        return folder.path() / name;
    };
    // The accepted name has two blanks after "Test".
    EXPECT_EQ(isDownloadedSampleFile(touch("Test  Track One.mp3")), OptionalBool(true));
    EXPECT_EQ(isDownloadedSampleFile(touch("Test Track One.mp3")), OptionalBool(false)) << "one blank";
    EXPECT_EQ(isDownloadedSampleFile(touch("test  track one.mp3")), OptionalBool(false)) << "case counts";
    // This path is never created, so the check must cope with a file that is not there.
    EXPECT_EQ(isDownloadedSampleFile(folder.path() / "Test  Track One (missing).mp3"), OptionalBool(false));
    EXPECT_EQ(isDownloadedSampleFile(std::nullopt), std::nullopt);
}

// A block without words gives an empty text instead of being skipped, so entry n still belongs to
// block n. The word list is flat and keeps repeats: 2 + 0 + 2 = 4.
TEST(CheckFunctions, MappingsKeepOrderAndLength) {
    CaptionBlock twoWords, none;
    twoWords.start = 1.2;
    twoWords.words = {{1.2, 1.5, "one", 0, {}}, {1.5, 1.9, "two", 0, {}}};
    none.start = 4;
    EXPECT_EQ(captionBlockTexts({twoWords, none}), (std::vector<std::string>{"one two", ""}));
    EXPECT_EQ(captionBlockStartTexts({twoWords, none}), (std::vector<std::string>{"1.200", "4.000"}));
    EXPECT_EQ(captionWords({twoWords, none, twoWords}).size(), 4u);
    EXPECT_TRUE(captionBlockTexts({}).empty());

    // The later clip comes first on purpose: sorting by start time would swap the results.
    const std::vector<Clip> clips{clipAt(1.5, 2), clipAt(0, 4)};
    EXPECT_EQ(clipSpanTexts(clips), (std::vector<std::string>{"1.5-3.5", "0.0-4.0"}));
    EXPECT_EQ(clipStarts(clips), (std::vector<double>{1.5, 0}));
    EXPECT_EQ(clipEnds(clips), (std::vector<double>{3.5, 4}));
    EXPECT_EQ(clipTrackIDs(clips).size(), 2u);
    // The upper bound is left out: 0 to 4 gives four steps, the last at 1.5, and equal bounds give
    // none.
    EXPECT_EQ(halfSecondSteps(0, 4), (std::vector<double>{0, 0.5, 1, 1.5}));
    EXPECT_TRUE(halfSecondSteps(3, 3).empty());

    MediaAsset a, b;
    a.name = "beach";
    b.name = "dog";
    EXPECT_EQ(assetNames({a, b}), (std::vector<std::string>{"beach", "dog"}));

    const MagicMention media = MagicMention::media(Uuid::random()), selected = MagicMention::selected();
    // The two number pairs are dropped and only the mentions remain, in the order of the matches.
    EXPECT_EQ(mentionsOfMatches({{{0, 9}, media}, {{10, 9}, selected}}), (std::vector<MagicMention>{media, selected}));
}

}  // namespace
}  // namespace lumivane
