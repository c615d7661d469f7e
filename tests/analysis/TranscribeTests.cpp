// Real speech through the packaged recogniser: synthesised phrases come back as timed words, are cached,
// and are served again from the cache; silence and pictures without sound give no words.
#include <algorithm>
#include <cmath>

#include <QString>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/FakeRecognizer.h"
#include "analysis/TextUnits.h"
#include "analysis/Transcripts.h"
#include "platform/av/MediaFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/speech/PocketSphinxRecognizer.h"
#include "support/EventLoop.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

const char* welcomeText = "Welcome back. It is raining today, so we will stay inside and make a cup of coffee.";
const char* foxText = "The quick brown fox jumps over the lazy dog.";

// How many of the expected words were heard in their order (the longest common subsequence).
std::size_t heardInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& heard) {
    std::vector<std::vector<std::size_t>> best(expected.size() + 1, std::vector<std::size_t>(heard.size() + 1, 0));
    for (std::size_t i = 1; i <= expected.size(); ++i)
        for (std::size_t j = 1; j <= heard.size(); ++j)
            best[i][j] = expected[i - 1] == heard[j - 1] ? best[i - 1][j - 1] + 1
                                                         : std::max(best[i - 1][j], best[i][j - 1]);
    return best[expected.size()][heard.size()];
}

double lengthOf(const std::filesystem::path& path) {
    auto probed = av::probeMediaFile(path.string());
    EXPECT_TRUE(probed) << path;
    return probed ? probed->tracks.front().range.duration : 0;
}

TEST(Transcribe, SpokenPhrasesComeBackAsTimedWordsAndAreServedFromTheCacheAfterwards) {
    TempFolder folder, cache;
    const auto movie = makeSpeechMovie(folder, "speech.mp4", {{1, welcomeText}, {2.5, foxText}});
    ASSERT_FALSE(movie.empty());
    const double welcomeEnd = 1 + lengthOf(folder / "speech.mp4.part0.wav");
    const double foxStart = welcomeEnd + 2.5;

    Transcripts::Setup setup;
    setup.cacheFolder = [&] { return cache.path(); };
    Transcripts store(setup);
    ASSERT_TRUE(store.available()) << "the speech model of pocketsphinx-en-us is missing";
    const std::string path = movie.string();
    store.enqueue(path, true);
    ASSERT_TRUE(spinUntil([&] { return store.state(path) != Transcripts::State::waiting &&
                                       store.state(path) != Transcripts::State::working; }, 180000));
    ASSERT_EQ(store.state(path), Transcripts::State::ready);
    const auto transcript = store.transcript(path);
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->language, "en-US");

    std::vector<std::string> welcome, fox;
    double previous = -1;
    for (const Transcript::Word& word : transcript->words) {
        SCOPED_TRACE(word.text + " at " + std::to_string(word.start));
        EXPECT_LE(previous, word.start);
        EXPECT_LT(word.start, word.end);
        EXPECT_EQ(word.text.find_first_of("()<>[]+ "), std::string::npos);  // no fillers, marks or spaces
        EXPECT_FALSE(word.start > welcomeEnd + 0.3 && word.start < foxStart - 0.3);  // nothing in the pause
        previous = word.start;
        (word.start < (welcomeEnd + foxStart) / 2 ? welcome : fox).push_back(word.text);
    }
    ASSERT_FALSE(transcript->words.empty());
    EXPECT_GT(transcript->words.front().start, 0.8);  // times count from the file's start
    const auto expectedWelcome = lowercasedWords(welcomeText);
    const auto expectedFox = lowercasedWords(foxText);
    EXPECT_GE(2 * heardInOrder(expectedWelcome, welcome), expectedWelcome.size()) << Transcript::text(transcript->words);
    EXPECT_GE(2 * heardInOrder(expectedFox, fox), expectedFox.size()) << Transcript::text(transcript->words);

    // The cache file: compact JSON with exactly the five keys.
    const auto bytes = readWholeFile(store.cacheFile(path), 1 << 20);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find('\n'), std::string::npos);
    const auto json = nlohmann::json::parse(*bytes);
    std::set<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.insert(key);
    for (const auto& word : json["words"])
        for (const auto& [key, value] : word.items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"words", "language", "start", "end", "text"}));

    // A fresh store serves it without recognising anything.
    auto counting = std::make_shared<FakeRecognizer>();
    Transcripts::Setup again;
    again.recognizer = counting;
    again.cacheFolder = setup.cacheFolder;
    Transcripts fresh(again);
    ASSERT_TRUE(fresh.transcript(path));
    EXPECT_EQ(*fresh.transcript(path), *transcript);
    fresh.enqueue(path, true);
    EXPECT_EQ(fresh.state(path), Transcripts::State::ready);
    EXPECT_EQ(counting->begun(), 0);
}

// A read-book clip of pocketsphinx-testdata: a real voice, with the words the package says it says ("a more
// a amiable" is how it was read). A search narrower than the engine's own hears "…woman in my head that
// made…" here. Both ways in: the recording as it is, and its sound as AAC in an MP4.
TEST(Transcribe, ARealVoiceReadingFromABookComesBackWordForWord) {
    const std::filesystem::path clip =
        "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav";
    if (std::error_code error; !std::filesystem::exists(clip, error))
        GTEST_SKIP() << clip << " is missing: pocketsphinx-testdata (tools/debian-packages.txt) isn't installed";
    TempFolder folder;
    const auto movie = makeMediaFile(folder, "reading.mp4",
                                     joined(Arguments{"-i", clip.string()}, aacOptions(2), Arguments{"-ar", "48000"}));
    ASSERT_FALSE(movie.empty());
    for (const std::filesystem::path& file : {clip, movie}) {
        SCOPED_TRACE(file.string());
        PocketSphinxRecognizer recognizer;  // a decoder of its own, as for the first file the program hears
        const auto transcript = Transcripts::transcribe(file.string(), recognizer);
        ASSERT_TRUE(transcript) << transcript.error().message;
        const std::string heard = Transcript::text(transcript->words);
        EXPECT_NE(heard.find("woman he might have been made still more respectable"), std::string::npos) << heard;
    }
}

// Spoken card names of pocketsphinx-testdata, a second or three each, heard on a decoder that has just
// heard a read-book clip and on one that has heard nothing yet: the words and their times are the same, and
// right. A decoder that carried its voice level over from file to file heard "i've been up close" for "ten of
// clubs" as the first file and got it right only after others.
TEST(Transcribe, AShortRecordingIsHeardFromItsOwnSoundWhateverCameBefore) {
    const std::filesystem::path data = "/usr/share/pocketsphinx/test/data";
    const std::filesystem::path book = data / "librivox" / "sense_and_sensibility_01_austen_64kb-0870.wav";
    if (std::error_code error; !std::filesystem::exists(book, error))
        GTEST_SKIP() << book << " is missing: pocketsphinx-testdata (tools/debian-packages.txt) isn't installed";
    struct Card {
        const char* file;
        const char* said;
    };
    for (const Card& card : {Card{"001.wav", "ten of clubs"},
                             Card{"005.wav", "eight of spades four of clubs seven of hearts"}}) {
        SCOPED_TRACE(card.file);
        const std::string path = (data / "cards" / card.file).string();
        PocketSphinxRecognizer recognizer;
        const auto first = Transcripts::transcribe(path, recognizer);
        ASSERT_TRUE(first) << first.error().message;
        EXPECT_EQ(Transcript::text(first->words), card.said);

        const auto between = Transcripts::transcribe(book.string(), recognizer);
        ASSERT_TRUE(between) << between.error().message;
        const auto after = Transcripts::transcribe(path, recognizer);
        ASSERT_TRUE(after) << after.error().message;
        EXPECT_TRUE(after->words == first->words)  // the times too
            << "first: " << Transcript::text(first->words) << "\nafter the book: " << Transcript::text(after->words);
    }
}

TEST(Transcribe, SilenceHasNoWordsAndAPictureWithoutSoundNoLanguage) {
    TempFolder folder;
    PocketSphinxRecognizer recognizer;
    const auto silence = makeMediaFile(folder, "silence.m4a", joined(lavfiInput("anullsrc=r=44100:cl=stereo:d=2"),
                                                                     aacOptions(2)));
    double reported = 0;
    Transcripts::RunOptions options;
    options.progress = [&](double fraction) { reported = std::max(reported, fraction); };
    const auto quiet = Transcripts::transcribe(silence.string(), recognizer, options);
    ASSERT_TRUE(quiet) << quiet.error().message;
    EXPECT_TRUE(quiet->words.empty());
    EXPECT_EQ(quiet->language, "en-US");
    EXPECT_NEAR(reported, 1, 0.05);

    const auto picture = makeMediaFile(folder, "picture.mp4", joined(videoInput("testsrc", 160, 120, 10, 1), h264Options()));
    const auto soundless = Transcripts::transcribe(picture.string(), recognizer);
    ASSERT_TRUE(soundless);
    EXPECT_EQ(*soundless, Transcript{});

    // A stop ends the run as a failure.
    std::stop_source stop;
    stop.request_stop();
    Transcripts::RunOptions stopped;
    stopped.stop = stop.get_token();
    const auto ended = Transcripts::transcribe(silence.string(), recognizer, stopped);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().kind, ErrorKind::cancelled);
}

}  // namespace
}  // namespace lumivane::testsupport
