// Transcripts: recognising a minute of synthesised speech, searching a hundred hour-long transcripts for a
// typed phrase, looking up files that have no transcript and loading one from its cache file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/SyntheticTranscript.h"
#include "analysis/TextUnits.h"
#include "analysis/TranscriptFile.h"
#include "analysis/Transcripts.h"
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

// A minute of flite's "slt" voice reading the paragraph (padded with its own start if it runs short), as
// AAC in an M4A file. Empty when flite or ffmpeg fails.
const std::string& minuteOfSpeech() {
    static const std::string path = [] {
        static benchsupport::BenchFolder folder("lumivane-bench-speech");
        if (!folder.made()) return std::string();
        const std::string wav = (folder.path() / "paragraph.wav").string();
        QProcess flite;
        flite.start("flite", {"-voice", "slt", "-t", paragraph, "-o", QString::fromStdString(wav)});
        if (!flite.waitForFinished(120000) || flite.exitCode() != 0) {
            std::fprintf(stderr, "flite couldn't read the paragraph\n");
            return std::string();
        }
        const std::string m4a = (folder.path() / "speech.m4a").string();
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
