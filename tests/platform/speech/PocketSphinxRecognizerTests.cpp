// The PocketSphinx recogniser: its model folder, silence, and the end of a recognition.
#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/speech/PocketSphinxRecognizer.h"

namespace lumivane {
namespace {

// An empty folder stands in for a missing model. available() and begin() have to agree, and the
// error names the folder that was searched; the language is known even without a model.
TEST(PocketSphinxRecognizer, WithoutItsModelItIsNotAvailableAndStartsNothing) {
    testsupport::TempFolder empty;
    PocketSphinxRecognizer recognizer(empty.path());
    EXPECT_FALSE(recognizer.available());
    const auto begun = recognizer.begin();
    ASSERT_FALSE(begun);
    EXPECT_EQ(begun.error().kind, ErrorKind::notFound);
    EXPECT_NE(begun.error().message.find(empty.path().string()), std::string::npos);
    EXPECT_EQ(recognizer.language(), "en-US");
}

TEST(PocketSphinxRecognizer, SilenceGivesNoWordsAndAnEndedRecognitionTakesNoMoreSound) {
    PocketSphinxRecognizer recognizer;
    ASSERT_TRUE(recognizer.available()) << "the speech model of pocketsphinx-en-us is missing";
    for (int run = 0; run < 2; ++run) {  // the second recognition reuses the first one's decoder
        auto recognition = recognizer.begin();
        ASSERT_TRUE(recognition) << recognition.error().message;
        // 32,000 zero samples, two seconds at the 16 kHz that pocketsphinx normally expects.
        const std::vector<std::int16_t> silence(16000 * 2, 0);
        ASSERT_TRUE((*recognition)->feed(silence));
        const auto words = (*recognition)->finish();
        ASSERT_TRUE(words);
        // Hearing nothing is a success with no words, not an error.
        EXPECT_TRUE(words->empty());
        // finish() ends a recognition for good: further sound and a second finish() are both
        // refused, and a new begin() is needed.
        EXPECT_FALSE((*recognition)->feed(silence));
        EXPECT_FALSE((*recognition)->finish());
    }
}

}  // namespace
}  // namespace lumivane
