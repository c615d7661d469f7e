#include "platform/speech/PocketSphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>
#include <vector>

namespace lumivane {

namespace {

struct DecoderFree {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
using Decoder = std::unique_ptr<ps_decoder_t, DecoderFree>;

// Samples handed to the decoder at a time: a tenth of a second, so that a pause is noticed promptly.
constexpr std::size_t chunkSamples = 1600;

bool present(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The decoder's log goes nowhere; our own report lines use standard error.
void silenceDecoderLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

// Fillers and noises are no words: "<s>", "</s>", "<sil>", "[NOISE]", "+BREATH+" and the like.
bool isFiller(const std::string& word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

// "and(2)" names the second pronunciation of "and".
std::string withoutPronunciationMark(std::string word) {
    if (word.size() < 3 || word.back() != ')') return word;
    const std::size_t open = word.rfind('(');
    if (open == std::string::npos || open == 0 || open + 2 > word.size() - 1) return word;
    for (std::size_t i = open + 1; i + 1 < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return word;
    word.erase(open);
    return word;
}

}  // namespace

// Decoders not in use, kept for the next recognition.
struct PocketSphinxRecognizer::Pool {
    std::mutex lock;
    std::vector<Decoder> idle;

    void giveBack(Decoder decoder) {
        std::lock_guard guard(lock);
        if (idle.empty()) idle.push_back(std::move(decoder));  // one is enough: recognitions run one at a time
    }
};

namespace {

class SphinxRecognition : public SpeechRecognition {
public:
    SphinxRecognition(Decoder decoder, std::weak_ptr<PocketSphinxRecognizer::Pool> pool, int sampleRate)
        : decoder_(std::move(decoder)), pool_(std::move(pool)), sampleRate_(sampleRate) {
        cmd_ln_t* config = ps_get_config(decoder_.get());
        framesPerSecond_ = std::max(1, static_cast<int>(cmd_ln_int32_r(config, "-frate")));
    }

    ~SphinxRecognition() override {
        if (!decoder_) return;
        if (open_) ps_end_utt(decoder_.get());
        if (!broken_)
            if (auto pool = pool_.lock()) pool->giveBack(std::move(decoder_));
    }

    Result<void> start() {
        if (ps_start_stream(decoder_.get()) < 0 || ps_start_utt(decoder_.get()) < 0) return fail();
        open_ = true;
        return {};
    }

    Result<void> feed(std::span<const std::int16_t> samples) override {
        if (!open_) return makeError(ErrorKind::failed, "The speech recognition has ended.");
        while (!samples.empty()) {
            const std::size_t n = std::min(samples.size(), chunkSamples);
            if (ps_process_raw(decoder_.get(), samples.data(), n, FALSE, FALSE) < 0) return fail();
            samples = samples.subspan(n);

            const bool speech = ps_get_in_speech(decoder_.get()) != 0;
            if (speech && !inSpeech_) {
                inSpeech_ = true;
                utteranceSamples_ = 0;
            }
            if (inSpeech_) utteranceSamples_ += static_cast<std::int64_t>(n);
            const bool tooLong = utteranceSamples_ >= static_cast<std::int64_t>(longest() * sampleRate_);
            if (inSpeech_ && (!speech || tooLong)) {
                if (auto ended = endUtterance(); !ended) return ended;
                if (ps_start_utt(decoder_.get()) < 0) return fail();
                open_ = true;
            }
        }
        return {};
    }

    Result<std::vector<RecognizedWord>> finish() override {
        if (!open_) return makeError(ErrorKind::failed, "The speech recognition has ended.");
        if (auto ended = endUtterance(); !ended) return ended.error();
        std::stable_sort(words_.begin(), words_.end(),
                         [](const RecognizedWord& a, const RecognizedWord& b) { return a.start < b.start; });
        return std::move(words_);
    }

private:
    static double longest() { return PocketSphinxRecognizer::longestUtterance; }

    Error failure() const { return makeError(ErrorKind::failed, "The speech recogniser stopped with an error."); }
    Error fail() {
        broken_ = true;
        open_ = false;
        return failure();
    }

    // Ends the utterance and keeps its words.
    Result<void> endUtterance() {
        open_ = false;
        inSpeech_ = false;
        utteranceSamples_ = 0;
        if (ps_end_utt(decoder_.get()) < 0) return fail();
        const double frame = 1.0 / framesPerSecond_;
        for (ps_seg_t* segment = ps_seg_iter(decoder_.get()); segment; segment = ps_seg_next(segment)) {
            const char* text = ps_seg_word(segment);
            if (!text || isFiller(text)) continue;
            int first = 0, last = 0;
            ps_seg_frames(segment, &first, &last);
            words_.push_back({first * frame, (last + 1) * frame, withoutPronunciationMark(text)});
        }
        return {};
    }

    Decoder decoder_;
    std::weak_ptr<PocketSphinxRecognizer::Pool> pool_;
    int sampleRate_;
    int framesPerSecond_ = 100;
    bool open_ = false;      // an utterance is started
    bool broken_ = false;    // the decoder failed: not used again
    bool inSpeech_ = false;  // the current utterance has heard speech
    std::int64_t utteranceSamples_ = 0;
    std::vector<RecognizedWord> words_;
};

}  // namespace

std::filesystem::path PocketSphinxRecognizer::defaultModelFolder() { return "/usr/share/pocketsphinx/model/en-us"; }

PocketSphinxRecognizer::PocketSphinxRecognizer(std::filesystem::path modelFolder)
    : folder_(std::move(modelFolder)), pool_(std::make_shared<Pool>()) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::available() const {
    return present(folder_ / "en-us" / "mdef") && present(folder_ / "en-us.lm.bin") &&
           present(folder_ / "cmudict-en-us.dict");
}

Result<std::unique_ptr<SpeechRecognition>> PocketSphinxRecognizer::begin() {
    const std::string unavailable = "Couldn't load the speech model in “" + folder_.string() + "”.";
    if (!available()) return makeError(ErrorKind::notFound, unavailable);

    Decoder decoder;
    {
        std::lock_guard guard(pool_->lock);
        if (!pool_->idle.empty()) {
            decoder = std::move(pool_->idle.back());
            pool_->idle.pop_back();
        }
    }
    if (!decoder) {
        silenceDecoderLog();
        const std::string hmm = (folder_ / "en-us").string();
        const std::string lm = (folder_ / "en-us.lm.bin").string();
        const std::string dict = (folder_ / "cmudict-en-us.dict").string();
        const std::string rate = std::to_string(sampleRate());
        // The search is as wide as the engine's own defaults. Captions are read, so words come before speed:
        // tighter limits on active models and word exits per frame halve the time on clear synthetic speech,
        // but cost words on real voices (bench/analysis/TranscriptBench.cpp measures both).
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                       dict.c_str(), "-samprate", rate.c_str(), nullptr);
        if (!config) return makeError(ErrorKind::failed, unavailable);
        decoder.reset(ps_init(config));
        cmd_ln_free_r(config);  // the decoder keeps its own reference
        if (!decoder) return makeError(ErrorKind::failed, unavailable);
    }
    auto recognition = std::make_unique<SphinxRecognition>(std::move(decoder), pool_, sampleRate());
    if (auto started = recognition->start(); !started) return started.error();
    return std::unique_ptr<SpeechRecognition>(std::move(recognition));
}

}  // namespace lumivane
