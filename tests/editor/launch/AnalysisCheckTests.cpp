// The analysis checks of scripted runs: "--scenes" and "--transcribe", their lines, and how they hold the
// chain until their work has returned.
#include <fstream>
#include <regex>

#include "analysis/Transcripts.h"
#include "editor/launch/AnalysisChecks.h"
#include "editor/launch/LaunchTestSupport.h"
#include "platform/speech/PocketSphinxRecognizer.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

// Tests the report text at two levels. The plain tests pass hand-made values to scenesReport and
// transcribeReport and compare whole strings, and the fixture tests launch the editor with the
// switches and read what it reported. run waits for the launch to finish and returns a copy of
// lines, so a test that runs twice empties lines in between. Anything set in hooks has to be in
// place before run, because the launch happens inside it.
class AnalysisCheckTest : public LaunchMediaTest {
protected:
    // Runs the chain with the switches; its report lines.
    std::vector<std::string> run(std::vector<std::string> switches) {
        const auto file = projectFile();
        std::vector<std::string> arguments{"lumivane", "--open", file.string()};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        auto editor = launch(arguments);
        // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value;
        // after a timeout the lines so far are still returned.
        EXPECT_TRUE(untilLaunched(*editor, 180000));
        return lines;
    }
};

TEST(AnalysisCheckLines, ScenesConfidencesTakeTheirShortestForm) {
    SceneTags two;
    two.tags = {{"sky", 0.6, {1.5}}, {"formula one car", 0.8345, {}}, {"road", 1, {}}};
    // A whole number keeps one decimal (1 becomes 1.0), while 0.8345 keeps all its digits. The
    // second argument appears unchanged after "all:".
    EXPECT_EQ(scenesReport(two, "sky 0.61, road 0.40"),
              "SCENES kept: sky 0.6, formula one car 0.8345, road 1.0\nSCENES all: sky 0.61, road 0.40\n");
    // An empty set of tags leaves nothing after "kept:", whereas no result at all gives "-".
    EXPECT_EQ(scenesReport(SceneTags{}, ""), "SCENES kept: \nSCENES all: \n");
    EXPECT_EQ(scenesReport(std::nullopt, ""), "SCENES kept: -\nSCENES all: \n");
}

TEST(AnalysisCheckLines, TranscribeLineForms) {
    Transcript heard;
    heard.language = "en-US";
    heard.words = {{0, 0.42, "hello"}, {0.42, 0.9, "world"}};
    // The length is rounded to one decimal (3.44 gives 3.4) and word times are padded to two (0.9
    // gives 0.90).
    EXPECT_EQ(transcribeReport(3.44, heard), "TRANSCRIBE 3.4s [en-US] 0.00-0.42 hello | 0.42-0.90 world\n");
    heard.words.clear();
    // Without words the language and the space after it stay, so hearing nothing differs from the
    // nil of a missing transcript.
    EXPECT_EQ(transcribeReport(0.96, heard), "TRANSCRIBE 1.0s [en-US] \n");
    EXPECT_EQ(transcribeReport(0, std::nullopt), "TRANSCRIBE 0.0s [-] nil\n");
}

TEST_F(AnalysisCheckTest, ScenesWriteTwoLinesInOneWriteAndKeepNothingOfAMissingFile) {
    const auto movie = fixtures->get("scenes.mp4", joined(videoInput("testsrc2", 320, 180, 25, 3), h264Options()));
    const auto labelled = run({"--scenes", movie.string()});
    // Each entry of lines is one write, so both SCENES lines sit in a single entry.
    ASSERT_EQ(labelled.size(), 1u);
    EXPECT_TRUE(labelled[0].starts_with("SCENES kept: ")) << labelled[0];
    EXPECT_FALSE(labelled[0].starts_with("SCENES kept: -")) << labelled[0];
    EXPECT_NE(labelled[0].find("\nSCENES all: "), std::string::npos);
    EXPECT_TRUE(labelled[0].ends_with("\n"));

    lines.clear();
    const auto missing = run({"--scenes", (home / "missing.mp4").string()});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "SCENES kept: -\nSCENES all: \n");
}

TEST_F(AnalysisCheckTest, TranscribeReadsSpokenWordsWithTheirTimes) {
    ASSERT_TRUE(Transcripts::shared().available()) << "the speech model of pocketsphinx-en-us is missing";
    const auto speech = makeSpokenFile(home, "phrase.wav", "Hello there, this is a test.");
    ASSERT_FALSE(speech.empty());
    const auto heard = run({"--transcribe", speech.string()});
    ASSERT_EQ(heard.size(), 1u);
    // Checks only the form, at least one timed word and " | " between words, not which words were
    // recognised.
    static const std::regex form(R"(TRANSCRIBE \d+\.\ds \[en-US\] \d+\.\d\d-\d+\.\d\d \S+( \| \d+\.\d\d-\d+\.\d\d \S+)*\n)");
    EXPECT_TRUE(std::regex_match(heard[0], form)) << heard[0];
}

TEST_F(AnalysisCheckTest, TranscribeSaysNilWithoutTheModelAtOnceAndForAnUnreadableOrSoundlessFile) {
    const auto speech = makeSpokenFile(home, "phrase.wav", "Hello there.");
    Transcripts::Setup modelMissing;
    modelMissing.recognizer = std::make_shared<PocketSphinxRecognizer>(home / "no-model");
    Transcripts deaf(modelMissing);
    // The hook holds a plain pointer to a local object, so deaf has to outlive the run.
    hooks->transcripts = &deaf;
    EXPECT_EQ(run({"--transcribe", speech.string()}), std::vector<std::string>{"TRANSCRIBE 0.0s [-] nil\n"});

    hooks->transcripts = nullptr;
    lines.clear();
    const auto text = home / "notes.wav";
    std::ofstream(text) << "not sound at all";
    const auto unreadable = run({"--transcribe", text.string()});
    ASSERT_EQ(unreadable.size(), 1u);
    // The length may be any number here, while the run without the model must report exactly 0.0.
    EXPECT_TRUE(std::regex_match(unreadable[0], std::regex(R"(TRANSCRIBE \d+\.\ds \[-\] nil\n)"))) << unreadable[0];

    // A video without sound has nothing to transcribe either.
    lines.clear();
    const auto silent = fixtures->get("no-sound.mp4", joined(videoInput("testsrc2", 320, 180, 25, 1), h264Options()));
    const auto nothing = run({"--transcribe", silent.string()});
    ASSERT_EQ(nothing.size(), 1u);
    EXPECT_TRUE(std::regex_match(nothing[0], std::regex(R"(TRANSCRIBE \d+\.\ds \[-\] nil\n)"))) << nothing[0];
}

}  // namespace
}  // namespace lumivane::testsupport
