/*
 * Checks the step that completes a model's recipe from the words of the user's request. The tests
 * hand completeLocalRecipe a recipe, a request, the fixture's editor and its log, then read the
 * returned recipe or the lines the fixture gathered. The project must be set on the editor before
 * the call, because the timeline decides how every-clip words are understood and which audio is
 * measured. The last test covers number formatting alone.
 */
#include <gtest/gtest.h>

#include "assistant/local/LocalCompletion.h"
#include "media/Waveform.h"
#include "support/TimelineSketch.h"

#include "LocalRunFixture.h"

namespace lumivane {
namespace {

using testsupport::LocalRunFixture;
using testsupport::q;
using testsupport::TimelineSketch;

// A recipe holding nothing but the model's list of what it can't do, so any other setting in the
// result comes from the completion.
LocalRecipe cannot(const std::string& cannotDo) {
    LocalRecipe r;
    r.cannotDo = cannotDo;
    return r;
}

TEST(LocalCompletionTest, KeywordsReplaceTheModelsSettingsAndCleanWhatItCannotDo) {
    LocalRunFixture f({"lumivane"});
    const struct {
        const char* request;
        std::string cannotDo;
        // The list is split at commas, parts that the request's keywords already cover are
        // dropped, and the rest are trimmed and joined again with a comma and a space. In the
        // "slow motion" row the wholly empty first part vanishes, the blank second one stays as an
        // empty part, and "keep" follows it, hence the leading comma.
        std::string cleaned;
    } cases[] = {
        // A named title: the part about the title goes, the other stays.
        {"add a title \"Day one\" and steady the shaky shot", "add a title, steady the shaky shot",
         "steady the shaky shot"},
        // Sound effects and a speed: parts with a sound or a speed word go, "%" counts; the order stays.
        {"add whoosh sound effects and play it at 200% speed", "whoosh sounds, 200%, make it sepia,  a, faster cuts",
         "make it sepia, a"},
        // Blank parts survive as empty parts once cleaning runs.
        {"slow motion please", ", ,slow it down,\tkeep\t", ", keep"},
        // No cleaning condition: exactly as the model wrote it.
        {"make it feel warm", " a,,b ,", " a,,b ,"},
        // Captions asked for.
        {"give it subtitles and remove the logo", "subtitles, remove the logo", "remove the logo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeLocalRecipe(cannot(c.cannotDo), q(c.request), f.editor, f.requests->log()).cannotDo, c.cleaned)
            << c.request;

    // The request names no speed, title or number of shots, so these three settings of the model
    // have to be gone afterwards.
    LocalRecipe model;
    model.speed = 3;
    model.title = "Model's";
    model.shots = 9;
    const LocalRecipe every = completeLocalRecipe(model, q("use every clip, and improve it"), f.editor, f.requests->log());
    EXPECT_FALSE(every.speed);
    EXPECT_FALSE(every.title);
    EXPECT_FALSE(every.shots);
    EXPECT_TRUE(every.every);
    EXPECT_TRUE(every.wholeLibrary);
    EXPECT_FALSE(every.onlyAsked);
    EXPECT_TRUE(completeLocalRecipe({}, q("make it calm"), f.editor, f.requests->log()).onlyAsked);
    EXPECT_TRUE(f.lines.empty()) << "no switch, no line";
}

TEST(LocalCompletionTest, EveryShotOfTheEditOnTheTimelineIsNotTheWholeLibrary) {
    LocalRunFixture f({"lumivane"});
    TimelineSketch edit;
    edit.linked(edit.video("Beach", 20, true), 0, 12);
    // A title has no media behind it, so this timeline counts as having no shots although it isn't
    // empty.
    TimelineSketch titlesOnly;
    titlesOnly.title(titlesOnly.v(1), 0, 3, "Hello");
    const struct {
        const char* request;
        bool withEdit;  // the whole library, with a shot on the timeline
        bool empty;     // the same, with nothing but a title there
    } cases[] = {
        // The Improve idea "One look": every shot of the edit.
        {"Give every shot the Film print look.", false, true},
        {"Give every clip the Film print look.", false, true},
        {"speed all of my videos up 8x", false, true},
        // Naming the library, or a new cut, besides.
        {"use every clip in my whole library", true, true},
        {"make a new video from all of my videos", true, true},
        // No every-clip words: the whole-library words alone decide, as before.
        {"use more clips", true, true},
        {"make it warmer", false, false},
    };
    // Each request runs against both timelines. "Every shot" means the shots of the edit when
    // there are any and the whole library otherwise, while words such as "my whole library" or "a
    // new video" mean the library either way.
    for (const auto& c : cases) {
        f.editor.setProject(edit.project);
        EXPECT_EQ(completeLocalRecipe({}, q(c.request), f.editor, f.requests->log()).wholeLibrary, c.withEdit)
            << c.request;
        f.editor.setProject(titlesOnly.project);
        EXPECT_EQ(completeLocalRecipe({}, q(c.request), f.editor, f.requests->log()).wholeLibrary, c.empty)
            << c.request << " (no media on the timeline)";
    }
    f.editor.setProject(edit.project);
    // The two flags are independent: the look still goes to every clip even though wholeLibrary is
    // false for this request.
    EXPECT_TRUE(completeLocalRecipe({}, q("Give every shot the Film print look."), f.editor, f.requests->log()).every)
        << "still every clip";
}

TEST(LocalCompletionTest, TheReadingLineSaysWhatWasRead) {
    for (const char* flag : {"--magic", "--magic-local"}) {
        // A new fixture for each switch starts with no lines, so the comparison below also proves
        // that each call logs exactly one.
        LocalRunFixture f({"lumivane", flag});
        LocalRecipe paced;
        paced.pace = LocalRecipe::Pace::fast;
        paced.cannotDo = "add a logo";
        // The returned recipe is ignored on purpose, as only the logged line matters here.
        completeLocalRecipe(paced, q("make it fast with a logo"), f.editor, f.requests->log());
        completeLocalRecipe({}, q("hm"), f.editor, f.requests->log());
        EXPECT_EQ(f.lines, (std::vector<std::string>{"MAGIC LOCAL \"make it fast with a logo\" -> fast | can't: add a logo\n",
                                                     "MAGIC LOCAL \"hm\" -> no settings\n"}))
            << flag;
    }
}

TEST(LocalCompletionTest, LevellingMeasuresTheAudioClipsOnOpenTracks) {
    {
        // No audio clip: levelling is on, with nothing to level.
        LocalRunFixture f;
        const LocalRecipe r = completeLocalRecipe(cannot("balance the audio"), q("even out the audio levels"), f.editor,
                                                  f.requests->log());
        EXPECT_TRUE(r.levelAudio);
        EXPECT_TRUE(r.levelGains.empty());
        EXPECT_TRUE(r.levelSilent.empty());
        // The request turned levelling on, so the model's remark that it can't balance the audio
        // no longer applies and is removed.
        EXPECT_EQ(r.cannotDo, "");
        EXPECT_EQ(f.linesStarting("MAGIC LEVELS"), std::vector<std::string>{"MAGIC LEVELS \n"});
    }
    LocalRunFixture f;
    TimelineSketch s;
    const Uuid voice = s.sound("Voice", 20);
    const Uuid hum = s.sound("Hum", 20);
    const Uuid muted = s.sound("Muted", 20);
    s.clip(voice, s.a(1), 1.5, 8);
    // Two clips of one sound without a waveform: both appear in the logged line, but the list of
    // silent names holds "Hum" once.
    s.clip(hum, s.a(1), 10, 2);
    s.clip(hum, s.a(1), 13, 2);
    s.clip(muted, s.a(2), 0, 5);
    s.clip(muted, s.a(3), 0, 5);
    s.project.audioTracks.editWhere([&](const Track& t) { return t.id == s.a(2); }, [](Track& t) { t.muted = true; });
    s.lock(s.a(3));
    auto waveform = std::make_shared<Waveform>();
    // 20 × log10(0.05) is about -26.0, and 4000 peaks over 20 s are 200 for each second.
    waveform->peaks.assign(4000, 0.05f);  // -26.0 dB over 20 s
    // The muted sound gets a waveform too; without one, its clips would get no gain even if their
    // tracks were wrongly measured.
    for (const Uuid& id : {voice, muted}) f.editor.media().waveforms[id] = waveform;
    // Set only after the tracks are muted and locked, so the editor receives the finished project.
    f.editor.setProject(s.project);

    const LocalRecipe r = completeLocalRecipe({}, q("level the audio"), f.editor, f.requests->log());
    ASSERT_EQ(r.levelGains.size(), 1u) << "only Voice is heard; muted and locked tracks are left out";
    // The level aimed at is the median of the measured clips. With a single one that is its own
    // level, so the gain is 0.
    EXPECT_EQ(r.levelGains.begin()->second, 0) << "its own median, its peak under -1 dB";
    EXPECT_EQ(r.levelSilent, std::vector<std::string>{"Hum"});
    EXPECT_EQ(f.linesStarting("MAGIC LEVELS"),
              std::vector<std::string>{"MAGIC LEVELS Voice@1.5 level -26.0 peak -26.0 gain 0.0 -> 0.0; "
                                       "Hum@10.0 level none peak none gain 0.0 -> -; "
                                       "Hum@13.0 level none peak none gain 0.0 -> -\n"});
}

TEST(LocalCompletionTest, NumbersAreWrittenShortestAndInTheCLocale) {
    using localcompletion::shortestDecimal;
    // At least one decimal is kept, and no more digits than the value needs.
    EXPECT_EQ(shortestDecimal(0), "0.0");
    EXPECT_EQ(shortestDecimal(-3), "-3.0");
    EXPECT_EQ(shortestDecimal(-3.25), "-3.25");
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    // The sign survives rounding to zero.
    EXPECT_EQ(fixedText(-0.04, 1), "-0.0");
    EXPECT_EQ(fixedText(2, 2), "2.00");
    EXPECT_EQ(secondsText(11.5), q("12s"));
    EXPECT_EQ(secondsText(0.49), q("0s"));
}

}  // namespace
}  // namespace lumivane
