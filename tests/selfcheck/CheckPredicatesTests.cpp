// The self-test's check predicates: each table holds the edge cases of one predicate; an empty input
// passes, the first failing element decides and a value that is not a number fails.
#include <gtest/gtest.h>

#include <limits>

#include "SelfTestSamples.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// NaN makes ordered comparisons false, so a predicate that looks for a value over its limit would
// let it pass. The cases with nan hold the predicates to asking whether a value lies within the
// limit.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Clip clipAt(double start, double duration, double sourceStart = 0, double speed = 1) {
    return selfTestClip(ClipKind::video, Uuid(), std::nullopt, start, duration, sourceStart, speed);
}

// A look of nullopt still leaves a grade on the clip, which is a different case from a clip
// without a grade.
Clip withLook(std::optional<std::string> look) {
    Clip c = clipAt(0, 1);
    c.grade = ColorGrade{};
    c.grade->look = std::move(look);
    return c;
}

struct ClipsCase {
    std::vector<Clip> clips;
    bool expected;
};

// A mismatch is reported with the table's name and the case's index from 0, and the loop goes on
// to the remaining cases.
void expectEach(const char* name, bool (*predicate)(const std::vector<Clip>&), const std::vector<ClipsCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(predicate(cases[i].clips), cases[i].expected) << name << " case " << i;
}

TEST(CheckPredicates, OneListOfClips) {
    // The end is start plus duration: 1 + 1.4999996 misses 2.5 by 0.0000004 and passes, while
    // 2.4999 misses it by 0.0001 and fails. The failing clip is tried in both positions, so a
    // predicate that looks at one end of the list would be caught.
    expectEach("allClipsEndOnHalfSeconds", allClipsEndOnHalfSeconds,
               {{{}, true},
                {{clipAt(0, 2.5), clipAt(1, 1.4999996)}, true},
                {{clipAt(0, 2.5), clipAt(0, 2.4999)}, false},
                {{clipAt(0, 2.4999), clipAt(0, 2.5)}, false},
                {{clipAt(0, nan)}, false}});
    expectEach("allClipsAtMostFourAndAHalf", allClipsAtMostFourAndAHalf,
               {{{}, true}, {{clipAt(0, 4.5)}, true}, {{clipAt(0, 1), clipAt(0, 4.5001)}, false}, {{clipAt(0, nan)}, false}});
    expectEach("allClipsLookMono", allClipsLookMono,
               {{{}, true},
                {{withLook("Mono"), withLook("Mono")}, true},
                {{clipAt(0, 1)}, false},
                {{withLook(std::nullopt)}, false},
                {{withLook("Mono"), withLook("mono")}, false}});
    // What counts is the stretch of source used, duration times speed, not the place on the
    // timeline: 5 s at speed 2 reads exactly 10 s and passes, 5.1 s reads 10.2 s and fails. A
    // source start may lie 0.0000005 below zero but not 0.00001.
    expectEach("allClipsInFirstTenSeconds", allClipsInFirstTenSeconds,
               {{{}, true},
                {{clipAt(3, 5, 0, 2), clipAt(0, 1, -0.0000005)}, true},
                {{clipAt(0, 5.1, 0, 2)}, false},
                {{clipAt(0, 1, -0.00001)}, false},
                {{clipAt(0, 1, nan)}, false}});
}

TEST(CheckPredicates, TwoListsPairOnlyAsFarAsTheShorterGoes) {
    const std::vector<Clip> run{clipAt(0, 1), clipAt(1, 2), clipAt(3, 1)};
    // Dropping the first clip lines up neighbours by index: rest[0] starts at 1 where run[0] ends,
    // and rest[1] at 3 where run[1] ends. The third clip of run has no partner.
    const std::vector<Clip> rest(run.begin() + 1, run.end());
    EXPECT_TRUE(clipsFollowOn(rest, run));
    EXPECT_TRUE(clipsMeetNext(run, rest));
    EXPECT_TRUE(clipsFollowOn({}, run));
    EXPECT_TRUE(clipsMeetNext(run, {}));
    const std::vector<Clip> gap{clipAt(0, 1), clipAt(1.00001, 1)};
    EXPECT_FALSE(clipsFollowOn({gap[1]}, gap));
    EXPECT_FALSE(clipsMeetNext(gap, {gap[1]}));
    EXPECT_FALSE(clipsMeetNext({clipAt(0, nan)}, {clipAt(1, 1)}));

    // One more clip at the end of one list is not examined.
    std::vector<Clip> longer = run;
    longer.push_back(clipAt(50, 7));
    EXPECT_TRUE(sameClipTiming(run, longer));
    EXPECT_TRUE(sameClipTiming({}, run));
    EXPECT_FALSE(sameClipTiming({clipAt(0, 1)}, {clipAt(0, 1.0000011)}));
    // NaN doesn't equal itself, so even two clips built from the same values differ here.
    EXPECT_FALSE(sameClipTiming({clipAt(nan, 1)}, {clipAt(nan, 1)}));

    // Inside this test the name hides the other TimeCase, the pair of text and seconds used with
    // allTimeTextsParse further down.
    struct TimeCase {
        double time;
        bool inside;
    };
    // The clip covers 1 to 2. Its exact start counts as outside, while its end has a little slack:
    // 2.0000005 is inside, 2.0000011 is not.
    const Clip two = clipAt(1, 1);
    for (const TimeCase& c : {TimeCase{1, false}, TimeCase{1.0000001, true}, TimeCase{2.0000005, true},
                              TimeCase{2.0000011, false}, TimeCase{nan, false}})
        EXPECT_EQ(timesInsideClips({two}, {c.time}), c.inside) << c.time;
    EXPECT_TRUE(timesInsideClips({two}, {}));
    EXPECT_TRUE(timesInsideClips({two, two}, {1.5}));  // the second clip has no time to pair with
}

TEST(CheckPredicates, ReadingsChecksAndCaptions) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    // The reading under a keeps its default values, which therefore count as silent; the arguments
    // vary b alone. Level and peak are raised above -60 in turn, since either one is enough to
    // break the silence.
    auto meters = [&](double level, double peak) {
        return std::map<Uuid, MeterReading>{{a, MeterReading{}}, {b, MeterReading{level, peak, true}}};
    };
    EXPECT_TRUE(allMetersSilent({}));
    EXPECT_TRUE(allMetersSilent(meters(-60.0, -60.0)));
    EXPECT_FALSE(allMetersSilent(meters(-59.99, -60)));
    EXPECT_FALSE(allMetersSilent(meters(-60, -59.99)));
    EXPECT_FALSE(allMetersSilent(meters(nan, -60)));

    EXPECT_TRUE(allChecksPassed({}));
    EXPECT_TRUE(allChecksPassed({{"a", true}, {"b", true}}));
    EXPECT_FALSE(allChecksPassed({{"a", true}, {"b", false}}));

    auto block = [](double end) {
        CaptionBlock b;
        b.end = end;
        return b;
    };
    EXPECT_TRUE(captionsEndByEight({}));
    EXPECT_TRUE(captionsEndByEight({block(1), block(8.000000001)}));
    EXPECT_FALSE(captionsEndByEight({block(8.00001)}));
    EXPECT_FALSE(captionsEndByEight({block(nan)}));

    struct Shot {
        MediaAsset asset;
        double source = 0;
        double duration = 0;
    };
    const MediaAsset five = sampleAsset(MediaKind::video, 5, false);
    EXPECT_TRUE(allShotsInsideAssets(std::vector<Shot>{}));
    // Source plus duration may pass the asset's 5 s by 0.0009 but not by 0.002, as 4 + 1.002 does.
    // The start gets less room: -0.001 is refused.
    EXPECT_TRUE(allShotsInsideAssets(std::vector<Shot>{{five, 0, 5.0009}, {five, 4, 1}}));
    EXPECT_FALSE(allShotsInsideAssets(std::vector<Shot>{{five, -0.001, 1}}));
    EXPECT_FALSE(allShotsInsideAssets(std::vector<Shot>{{five, 4, 1.002}}));
    EXPECT_FALSE(allShotsInsideAssets(std::vector<Shot>{{five, nan, 1}}));
}

TEST(CheckPredicates, TimeTextsAreReadInThePreferredStyle) {
    TempFolder folder;
    Preferences preferences(folder / "prefs.json");
    // Timecode, the style of a home without the preference: "01:00" is one second and no frames.
    const std::vector<TimeCase> timecode{{"00:00:02:15", 2.5}, {"1:00", 1.0}, {"abc", std::nullopt}};
    EXPECT_TRUE(allTimeTextsParse({}, preferences));
    // The 15 in the last place are frames, half a second at 30 per second. A case with nullopt
    // passes when the text is refused, so one table can hold both outcomes.
    EXPECT_TRUE(allTimeTextsParse(timecode, preferences));
    EXPECT_FALSE(allTimeTextsParse({{"00:00:02:15", 2.5000001}}, preferences));
    EXPECT_FALSE(allTimeTextsParse({{"00:00:02:15", std::nullopt}}, preferences));  // refused but read
    EXPECT_FALSE(allTimeTextsParse({{"abc", 0.0}}, preferences));
    EXPECT_FALSE(allTimeTextsParse({{"1:00", nan}}, preferences));

    // Changing the preference on the same object takes effect at the next call. In this style
    // 1:02:03.5 is 3600 + 120 + 3.5 = 3723.5 s, and the table that passed before now fails.
    preferences.set("timeStyle", "simple");
    EXPECT_TRUE(allTimeTextsParse({{"1:02:03.5", 3723.5}}, preferences));
    EXPECT_FALSE(allTimeTextsParse(timecode, preferences));
}

TEST(CheckPredicates, AssetsInTheEditorAndOnDisk) {
    TempFolder folder;
    const auto editor = makeSelfTestEditor();
    MediaAsset video = sampleAsset(MediaKind::video, 1, true);
    MediaAsset image = sampleAsset(MediaKind::image, 0, false);
    EXPECT_TRUE(allAssetsLoaded({}, *editor));
    EXPECT_FALSE(allAssetsLoaded({video}, *editor));
    // An entry under the asset's id is enough, even one holding a null pointer.
    editor->media().runtimes[video.id] = nullptr;
    EXPECT_TRUE(allAssetsLoaded({video}, *editor));
    // An image is looked up among the stills only.
    editor->media().runtimes[image.id] = nullptr;
    EXPECT_FALSE(allAssetsLoaded({video, image}, *editor));
    editor->media().stills[image.id] = QImage(2, 2, QImage::Format_RGB32);
    EXPECT_TRUE(allAssetsLoaded({video, image}, *editor));

    Project project;
    project.assets.assign({video});
    editor->setProject(project);
    EXPECT_TRUE(allAssetsInModel({}, *editor));
    EXPECT_TRUE(noAssetsInModel({}, *editor));
    EXPECT_TRUE(allAssetsInModel({video.id}, *editor));
    EXPECT_FALSE(allAssetsInModel({video.id, image.id}, *editor));
    EXPECT_TRUE(noAssetsInModel({image.id}, *editor));
    EXPECT_FALSE(noAssetsInModel({image.id, video.id}, *editor));

    std::filesystem::create_directories(folder / "interviews");
    putFile(folder / "interviews/a.mov", "a");
    MediaAsset inside = video;
    inside.path = (folder / "interviews/a.mov").string();
    MediaAsset gone = video;
    gone.path = (folder / "interviews/gone.mov").string();
    EXPECT_TRUE(allAssetsInFolder({}, (folder / "interview").string()));
    EXPECT_TRUE(allAssetsInFolder({inside}, (folder / "interviews").string()));
    // The name interview is a prefix of interviews, so comparing paths as bare text would accept a
    // file from the neighbouring folder.
    EXPECT_FALSE(allAssetsInFolder({inside}, (folder / "interview").string()));
    // The second path lies in the right folder, but no file was written there, so the place alone
    // isn't enough.
    EXPECT_FALSE(allAssetsInFolder({inside, gone}, (folder / "interviews").string()));
}

}  // namespace
}  // namespace lumivane
