// Transcripts: recognising a minute of synthesised speech, how many words are heard wrong in recordings of
// real voices and in synthesised speech (as WAV and inside an MP4 with AAC), searching a hundred hour-long
// transcripts for a typed phrase, looking up files that have no transcript and loading one from its cache
// file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/SyntheticTranscript.h"
#include "analysis/TextUnits.h"
#include "analysis/TranscriptFile.h"
#include "analysis/Transcripts.h"
#include "platform/av/MediaFile.h"
#include "platform/speech/PocketSphinxRecognizer.h"
#include "support/BenchFolder.h"
#include "support/BenchHome.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Caches go to a temporary LUMIVANE_HOME, set before any benchmark runs.
const benchsupport::BenchHome& home = benchsupport::benchHome();

const char* paragraph =
    "Good morning, and welcome to the kitchen. Today we are going to make a better cup of coffee at home, "
    "and it is easier than you might think. First, buy whole beans from a local roaster and keep them in a "
    "dry jar away from the light. Grind them just before you brew, because ground coffee loses its flavour "
    "within minutes. Heat the water until it is hot but not boiling, about ninety degrees. Rinse the paper "
    "filter to wash away the taste of paper, then add the grounds and pour a little water to let them bloom. "
    "Wait thirty seconds, then pour the rest slowly in small circles. The whole brew should take about three "
    "minutes. If it tastes bitter, grind a little coarser next time. If it tastes sour, grind finer. Keep "
    "notes, change one thing at a time, and soon you will have a morning ritual that you look forward to "
    "every single day. Thank you for watching, and see you next week.";

benchsupport::BenchFolder& speechFolder() {
    static benchsupport::BenchFolder folder("lumivane-bench-speech");
    return folder;
}

// flite's "slt" voice reading the paragraph once, as WAV. Empty when flite fails.
const std::string& paragraphSpeech() {
    static const std::string path = [] {
        if (!speechFolder().made()) return std::string();
        const std::string wav = (speechFolder().path() / "paragraph.wav").string();
        QProcess flite;
        flite.start("flite", {"-voice", "slt", "-t", paragraph, "-o", QString::fromStdString(wav)});
        if (!flite.waitForFinished(120000) || flite.exitCode() != 0) {
            std::fprintf(stderr, "flite couldn't read the paragraph\n");
            return std::string();
        }
        return wav;
    }();
    return path;
}

// A minute of that reading (padded with its own start if it runs short), as AAC in an M4A file. Empty when
// flite or ffmpeg fails.
const std::string& minuteOfSpeech() {
    static const std::string path = [] {
        const std::string& wav = paragraphSpeech();
        if (wav.empty()) return std::string();
        const std::string m4a = (speechFolder().path() / "speech.m4a").string();
        if (!benchsupport::runFFmpeg({"-y", "-stream_loop", "-1", "-i", wav, "-t", "60", "-ac", "1", "-c:a", "aac",
                                      "-b:a", "64k", m4a},
                                     "make a minute of speech"))
            return std::string();
        return m4a;
    }();
    return path;
}

using benchsupport::threadSeconds;

// The whole run on the calling thread: reading, resampling and recognising 60 s of speech. The model is
// loaded before the clock starts (the store keeps its recogniser, so only the first file pays for it).
void BM_Transcribe(benchmark::State& state) {
    const std::string& speech = minuteOfSpeech();
    PocketSphinxRecognizer recognizer;
    if (speech.empty() || !recognizer.available()) {
        state.SkipWithError("no speech file or no speech model");
        return;
    }
    { auto warm = recognizer.begin(); }
    std::size_t words = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double before = threadSeconds();
        const auto started = std::chrono::steady_clock::now();
        auto transcript = Transcripts::transcribe(speech, recognizer);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu = threadSeconds() - before;
        if (!transcript) {
            state.SkipWithError(transcript.error().message.c_str());
            return;
        }
        words = transcript->words.size();
    }
    state.counters["words"] = static_cast<double>(words);
    state.counters["time_per_sound_second"] = wall / 60;
    state.counters["cpu_per_sound_second"] = cpu / 60;
    state.SetLabel("target: time per sound second < 1.0");
}
BENCHMARK(BM_Transcribe)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Speech whose words are known, for counting the words heard wrong.
struct Recording {
    std::string path;  // a WAV file
    std::string text;  // what is said in it
    std::string kind;  // names its group in the figures: "book", "cards", "prompts", "synthetic"
};

// The recordings listed in a transcription file of pocketsphinx-testdata: lines "<s> words </s> (name)",
// each naming the recording "name.wav" beside it.
std::vector<Recording> sphinxRecordings(const fs::path& folder, const std::string& transcription,
                                        const std::string& kind) {
    std::vector<Recording> found;
    std::ifstream lines(folder / transcription);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t open = line.rfind('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string text = line.substr(0, open);
        for (const std::string mark : {"<s>", "</s>"})
            if (const std::size_t at = text.find(mark); at != std::string::npos) text.erase(at, mark.size());
        found.push_back({(folder / (line.substr(open + 1, close - open - 1) + ".wav")).string(), text, kind});
    }
    return found;
}

// Telephone prompts of asterisk-core-sounds-en-wav (one woman's voice, 8 kHz) with their texts from the
// list in asterisk-core-sounds-en: the first ten in that list that say six to twelve words and no digit,
// with no ellipsis, hyphenated word or bracketed description.
std::vector<Recording> asteriskPrompts() {
    const char* names[] = {"agent-incorrect", "agent-newlocation", "agent-pass", "agent-user",
                           "auth-incorrect", "cannot-complete-as-dialed", "check-number-dial-again",
                           "conf-getchannel", "conf-getconfno", "conf-getpin"};
    QProcess gzip;
    gzip.start("gzip", {"-dc", "/usr/share/doc/asterisk-core-sounds-en/core-sounds-en.txt.gz"});
    if (!gzip.waitForFinished(60000) || gzip.exitCode() != 0) return {};
    std::map<std::string, std::string> texts;
    for (const QString& line : QString::fromUtf8(gzip.readAllStandardOutput()).split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0) texts[line.left(colon).toStdString()] = line.mid(colon + 2).toStdString();
    }
    std::vector<Recording> prompts;
    for (const char* name : names) {
        const auto text = texts.find(name);
        if (text == texts.end()) return {};
        prompts.push_back(
            {"/usr/share/asterisk/sounds/en_US_f_Allison/" + std::string(name) + ".wav", text->second, "prompts"});
    }
    return prompts;
}

// Read-book clips, spoken card names and telephone prompts: real people's voices, with the texts their
// packages ship. Empty when a package is missing.
const std::vector<Recording>& realVoices() {
    static const std::vector<Recording> recordings = [] {
        const fs::path data = "/usr/share/pocketsphinx/test/data";
        std::vector<Recording> all = sphinxRecordings(data / "librivox", "transcription", "book");
        const std::vector<Recording> cards = sphinxRecordings(data / "cards", "cards.transcription", "cards");
        const std::vector<Recording> prompts = asteriskPrompts();
        if (all.size() != 5 || cards.size() != 5 || prompts.empty()) {
            std::fprintf(stderr, "the recordings of pocketsphinx-testdata or asterisk-core-sounds-en-wav are missing\n");
            return std::vector<Recording>();
        }
        all.insert(all.end(), cards.begin(), cards.end());
        all.insert(all.end(), prompts.begin(), prompts.end());
        for (const Recording& recording : all)
            if (std::error_code error; !fs::exists(recording.path, error)) {
                std::fprintf(stderr, "%s is missing\n", recording.path.c_str());
                return std::vector<Recording>();
            }
        return all;
    }();
    return recordings;
}

const std::vector<Recording>& syntheticVoice() {
    static const std::vector<Recording> recordings = [] {
        const std::string& wav = paragraphSpeech();
        return wav.empty() ? std::vector<Recording>() : std::vector<Recording>{{wav, paragraph, "synthetic"}};
    }();
    return recordings;
}

// The same sound inside an MP4 with AAC (48 kHz stereo) beside a small picture, as a camera or phone
// gives it. Empty when ffmpeg fails.
std::string asMovie(const Recording& recording) {
    return benchsupport::benchMedia(fs::path(recording.path).stem().string() + ".mp4",
                                    {"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25", "-i", recording.path, "-map",
                                     "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                     "yuv420p", "-c:a", "aac", "-ar", "48000", "-ac", "2", "-b:a", "128k", "-shortest"});
}

// Words heard wrong: the fewest substitutions, deletions and insertions that turn the words said into the
// words heard (the edit distance between the two lists).
std::size_t wordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= said.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[heard.size()];
}

enum class Container { wav, mp4 };

// Word error rate (words heard wrong over words said, after lower-casing and leaving out punctuation)
// of whole transcriptions through the editor's own path: the file read, resampled and recognised. The
// figures come two ways: each recording on a recogniser of its own (`first`, as the first file the program
// hears after it starts) and all of them on one recogniser in order (`in_a_row`, as the store's later
// files, whose decoder is used again). A recording is heard from its own sound alone, so the two give the
// same words; where they differ, what the decoder heard before leaks into what it hears next. The clock runs
// over the transcriptions alone; models load before it starts.
//
// For scale, on the twenty real recordings (184 words): the engine's own pocketsphinx_continuous, with the
// same model and its defaults, one run per recording on 16 kHz WAV (the prompts resampled by ffmpeg), gets
// 65 % of the words wrong (63 % on the sound taken back out of the MP4). The editor got 67 % first and 42 %
// (WAV) or 46 % (MP4) in a row while its decoder started from the model's own voice level and carried it
// over from file to file; starting each recording from the level measured in its own first seconds, it
// gets 35 % both ways. Synthetic speech is about 20 % to 25 % either way.
enum class Decoders { first, inARow };

void BM_WordErrors(benchmark::State& state, const std::vector<Recording>& (*voices)(), Container container,
                   Decoders decoders) {
    const std::vector<Recording>& recordings = voices();
    if (recordings.empty() || !PocketSphinxRecognizer().available()) {
        state.SkipWithError("no recordings or no speech model");
        return;
    }
    std::vector<std::string> files;
    double soundSeconds = 0;
    for (const Recording& recording : recordings) {
        files.push_back(container == Container::wav ? recording.path : asMovie(recording));
        auto probed = av::probeMediaFile(recording.path);
        if (files.back().empty() || !probed || probed->tracks.empty()) {
            state.SkipWithError("a recording couldn't be read or put in a movie");
            return;
        }
        soundSeconds += probed->tracks.front().range.duration;
    }
    std::size_t said = 0, errors = 0;
    std::map<std::string, std::pair<std::size_t, std::size_t>> kinds;  // errors and words said, per group
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        said = errors = 0;
        kinds.clear();
        cpu = wall = 0;
        std::unique_ptr<PocketSphinxRecognizer> recognizer;
        for (std::size_t i = 0; i < recordings.size(); ++i) {
            if (!recognizer || decoders == Decoders::first) {
                state.PauseTiming();
                recognizer = std::make_unique<PocketSphinxRecognizer>();
                { auto warm = recognizer->begin(); }
                state.ResumeTiming();
            }
            const double before = threadSeconds();
            const auto started = std::chrono::steady_clock::now();
            auto transcript = Transcripts::transcribe(files[i], *recognizer);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            cpu += threadSeconds() - before;
            if (!transcript) {
                state.SkipWithError(transcript.error().message.c_str());
                return;
            }
            const std::vector<std::string> expected = lowercasedWords(recordings[i].text);
            const std::size_t wrong = wordErrors(expected, lowercasedWords(Transcript::text(transcript->words)));
            said += expected.size();
            errors += wrong;
            kinds[recordings[i].kind].first += wrong;
            kinds[recordings[i].kind].second += expected.size();
        }
    }
    state.counters["recordings"] = static_cast<double>(recordings.size());
    state.counters["words"] = static_cast<double>(said);
    state.counters["errors"] = static_cast<double>(errors);
    const auto percent = [](std::size_t wrong, std::size_t words) {
        return 100.0 * static_cast<double>(wrong) / static_cast<double>(std::max<std::size_t>(words, 1));
    };
    state.counters["wer_percent"] = percent(errors, said);
    if (kinds.size() > 1)
        for (const auto& [kind, counts] : kinds) state.counters["wer_" + kind] = percent(counts.first, counts.second);
    state.counters["time_per_sound_second"] = wall / soundSeconds;
    state.counters["cpu_per_sound_second"] = cpu / soundSeconds;
    state.SetLabel("captions are read: fewest errors first, then time per sound second < 1.0");
}
BENCHMARK_CAPTURE(BM_WordErrors, real_wav_first, realVoices, Container::wav, Decoders::first)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WordErrors, real_wav_in_a_row, realVoices, Container::wav, Decoders::inARow)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WordErrors, real_mp4_aac_first, realVoices, Container::mp4, Decoders::first)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WordErrors, real_mp4_aac_in_a_row, realVoices, Container::mp4, Decoders::inARow)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WordErrors, synthetic_wav_first, syntheticVoice, Container::wav, Decoders::first)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WordErrors, synthetic_mp4_aac_first, syntheticVoice, Container::mp4, Decoders::first)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A library search as the person types: the prefix of a phrase that no transcript holds, so every word of
// every transcript is looked at. The transcripts' search texts are made once, as the store keeps them.
void BM_PhraseSearch(benchmark::State& state) {
    std::vector<std::string> searchTexts;
    for (unsigned i = 0; i < 100; ++i)
        searchTexts.push_back(Transcript::searchText(benchsupport::syntheticTranscript(9000, i + 1).words));
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const std::vector<std::string> typed = lowercasedWords("better cup of te");
        for (const auto& text : searchTexts) found += Transcript::containsPhrase(typed, true, text);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetLabel("100 transcripts of 9,000 words; target < 10 ms");
}
BENCHMARK(BM_PhraseSearch)->Unit(benchmark::kMillisecond);

// A thousand small files without transcripts, made once.
const std::vector<std::string>& lookedUpFiles() {
    static benchsupport::BenchFolder media("lumivane-bench-lookup");
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 1000; ++i) {
            const fs::path path = media.path() / ("clip" + std::to_string(i) + ".wav");
            std::ofstream(path) << "x";
            made.push_back(path.string());
        }
        return made;
    }();
    return paths;
}

// The caption and search code ask often; a file without a transcript costs a look at its attributes (for
// the cache name) and a failed read, every time.
void BM_TranscriptLookup(benchmark::State& state) {
    const std::vector<std::string>& paths = lookedUpFiles();
    Transcripts store;
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const std::string& path : paths) hits += store.transcript(path) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetLabel("1,000 files; target < 5 ms");
}
BENCHMARK(BM_TranscriptLookup)->Unit(benchmark::kMillisecond);

// For scale: the two system calls a miss cannot do without (the media file's attributes for the cache name,
// and the failed open of the cache file), with nothing else around them.
void BM_TranscriptLookupSystemCalls(benchmark::State& state) {
    const std::vector<std::string>& paths = lookedUpFiles();
    std::vector<std::string> caches;
    for (std::size_t i = 0; i < paths.size(); ++i)
        caches.push_back((home.path() / "data" / "Transcripts" / ("clip" + std::to_string(i) + ".json")).string());
    for (auto _ : state) {
        int found = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            struct stat info {};
            found += ::stat(paths[i].c_str(), &info) == 0;
            const int fd = ::open(caches[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_TranscriptLookupSystemCalls)->Unit(benchmark::kMillisecond);

// A transcript of 2,000 words (some thirteen minutes of speech) read from its cache file into the store, as
// the first look at it after the program starts does: the file read and decoded, and what the store makes
// of it for searching.
void BM_TranscriptLoad(benchmark::State& state) {
    static benchsupport::BenchFolder media("lumivane-bench-load");
    const std::string path = (media.path() / "clip.wav").string();
    std::ofstream(path) << "x";
    Transcripts store;
    (void)store.cacheFolder();
    if (!TranscriptFile::write(benchsupport::syntheticTranscript(2000), store.cacheFile(path))) {
        state.SkipWithError("the cache file couldn't be written");
        return;
    }
    std::size_t words = 0;
    for (auto _ : state) {
        store.forget(path);
        const auto loaded = store.transcript(path);
        words = loaded ? loaded->words.size() : 0;
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_TranscriptLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
