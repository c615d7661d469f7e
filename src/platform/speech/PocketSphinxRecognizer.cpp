#include "platform/speech/PocketSphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace lumivane {

namespace {

struct DecoderFree {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
using Decoder = std::unique_ptr<ps_decoder_t, DecoderFree>;

struct FrontEndFree {
    void operator()(fe_t* frontEnd) const { fe_free(frontEnd); }
};
using FrontEnd = std::unique_ptr<fe_t, FrontEndFree>;

// A decoder with what each recognition on it needs besides.
struct Engine {
    Decoder decoder;
    // A front end made like the decoder's own, which measures the sound before the decoder hears it.
    FrontEnd measure;
    // The model's start value for the cepstral mean, for sound in which the front end hears nothing.
    std::vector<mfcc_t> modelMean;
};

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
    std::vector<Engine> idle;

    void giveBack(Engine engine) {
        std::lock_guard guard(lock);
        if (idle.empty()) idle.push_back(std::move(engine));  // one is enough: recognitions run one at a time
    }
};

namespace {

class SphinxRecognition : public SpeechRecognition {
public:
    SphinxRecognition(Engine engine, std::weak_ptr<PocketSphinxRecognizer::Pool> pool, int sampleRate)
        : engine_(std::move(engine)), pool_(std::move(pool)), sampleRate_(sampleRate) {
        cmd_ln_t* config = ps_get_config(engine_.decoder.get());
        framesPerSecond_ = std::max(1, static_cast<int>(cmd_ln_int32_r(config, "-frate")));
        const std::size_t values = engine_.modelMean.size();  // per frame, as many as the front end gives
        sums_.assign(values, 0);
        measured_.assign(measureBlock * values, 0);
        for (std::size_t i = 0; i < measureBlock; ++i) rows_[i] = measured_.data() + i * values;
    }

    ~SphinxRecognition() override {
        if (!engine_.decoder) return;
        if (open_) ps_end_utt(engine_.decoder.get());
        if (!broken_)
            if (auto pool = pool_.lock()) pool->giveBack(std::move(engine_));
    }

    Result<void> start() {
        fe_start_stream(engine_.measure.get());
        if (fe_start_utt(engine_.measure.get()) < 0) return fail();
        if (ps_start_stream(engine_.decoder.get()) < 0 || ps_start_utt(engine_.decoder.get()) < 0) return fail();
        open_ = true;
        return {};
    }

    Result<void> feed(std::span<const std::int16_t> samples) override {
        if (!open_) return makeError(ErrorKind::failed, "The speech recognition has ended.");
        if (!measuring_) return decode(samples);
        // All the sound held so far has been measured; of this sound, what still fits in the hold is.
        const auto holdable = static_cast<std::size_t>(longestHold * sampleRate_);
        const std::size_t room = holdable - std::min(holdable, held_.size());
        if (auto measured = measure(samples.first(std::min(samples.size(), room))); !measured) return measured;
        held_.insert(held_.end(), samples.begin(), samples.end());
        if (frames_ < primingFrames && held_.size() < holdable) return {};
        return startHearing();
    }

    Result<std::vector<RecognizedWord>> finish() override {
        if (!open_) return makeError(ErrorKind::failed, "The speech recognition has ended.");
        if (measuring_)
            if (auto heard = startHearing(); !heard) return heard.error();
        if (auto ended = endUtterance(); !ended) return ended.error();
        std::stable_sort(words_.begin(), words_.end(),
                         [](const RecognizedWord& a, const RecognizedWord& b) { return a.start < b.start; });
        return std::move(words_);
    }

private:
    static double longest() { return PocketSphinxRecognizer::longestUtterance; }
    // Frames of the measuring front end's output taken at a time.
    static constexpr std::size_t measureBlock = 64;
    // The decoder hears nothing until the measuring front end has given this many frames (ten seconds of
    // what the decoder will hear; its voice-activity detection leaves out long silences) ...
    static constexpr std::int64_t primingFrames = 1000;
    // ... or this many seconds of sound are held back, or the sound ends.
    static constexpr double longestHold = 60;

    Error failure() const { return makeError(ErrorKind::failed, "The speech recogniser stopped with an error."); }
    Error fail() {
        broken_ = true;
        open_ = false;
        return failure();
    }

    // Adds up the cepstra that the measuring front end makes of the sound, up to primingFrames of them, so
    // that the measure doesn't depend on how the sound was cut into calls.
    Result<void> measure(std::span<const std::int16_t> samples) {
        const std::int16_t* next = samples.data();
        std::size_t left = samples.size();
        while (left > 0 && frames_ < primingFrames) {
            const std::size_t before = left;
            auto frames = static_cast<std::int32_t>(std::min<std::int64_t>(measureBlock, primingFrames - frames_));
            if (fe_process_frames(engine_.measure.get(), &next, &left, rows_, &frames, nullptr) < 0) return fail();
            for (std::int32_t f = 0; f < frames; ++f)
                for (std::size_t c = 0; c < sums_.size(); ++c) sums_[c] += rows_[f][c];
            frames_ += frames;
            if (frames == 0 && left == before) break;
        }
        return {};
    }

    // Sets the decoder's cepstral mean (the level of voice and room it subtracts from every frame) to the mean
    // of the frames measured, then decodes the sound held back. Left as it was, the mean would start where the
    // decoder's last recognition left it, or at the model's own value on a new decoder, and move only after
    // some seconds: a short recording was heard much worse as the first after launch than after others, and
    // its words depended on what those others were.
    Result<void> startHearing() {
        measuring_ = false;
        std::int32_t last = 0;
        if (fe_end_utt(engine_.measure.get(), rows_[0], &last) < 0) return fail();
        std::vector<mfcc_t> mean = engine_.modelMean;
        if (frames_ > 0)
            for (std::size_t c = 0; c < mean.size(); ++c)
                mean[c] = static_cast<mfcc_t>(sums_[c] / static_cast<double>(frames_));
        cmn_live_set(ps_get_feat(engine_.decoder.get())->cmn_struct, mean.data());
        const std::vector<std::int16_t> held = std::exchange(held_, {});
        return decode(held);
    }

    // Hands the sound to the decoder, ending an utterance where it hears a pause or where it grows too long.
    Result<void> decode(std::span<const std::int16_t> samples) {
        ps_decoder_t* decoder = engine_.decoder.get();
        while (!samples.empty()) {
            const std::size_t n = std::min(samples.size(), chunkSamples);
            if (ps_process_raw(decoder, samples.data(), n, FALSE, FALSE) < 0) return fail();
            samples = samples.subspan(n);

            const bool speech = ps_get_in_speech(decoder) != 0;
            if (speech && !inSpeech_) {
                inSpeech_ = true;
                utteranceSamples_ = 0;
            }
            if (inSpeech_) utteranceSamples_ += static_cast<std::int64_t>(n);
            const bool tooLong = utteranceSamples_ >= static_cast<std::int64_t>(longest() * sampleRate_);
            if (inSpeech_ && (!speech || tooLong)) {
                if (auto ended = endUtterance(); !ended) return ended;
                if (ps_start_utt(decoder) < 0) return fail();
                open_ = true;
            }
        }
        return {};
    }

    // Ends the utterance and keeps its words.
    Result<void> endUtterance() {
        open_ = false;
        inSpeech_ = false;
        utteranceSamples_ = 0;
        ps_decoder_t* decoder = engine_.decoder.get();
        if (ps_end_utt(decoder) < 0) return fail();
        const double frame = 1.0 / framesPerSecond_;
        for (ps_seg_t* segment = ps_seg_iter(decoder); segment; segment = ps_seg_next(segment)) {
            const char* text = ps_seg_word(segment);
            if (!text || isFiller(text)) continue;
            int first = 0, last = 0;
            ps_seg_frames(segment, &first, &last);
            words_.push_back({first * frame, (last + 1) * frame, withoutPronunciationMark(text)});
        }
        return {};
    }

    Engine engine_;
    std::weak_ptr<PocketSphinxRecognizer::Pool> pool_;
    int sampleRate_;
    int framesPerSecond_ = 100;
    bool open_ = false;      // an utterance is started
    bool broken_ = false;    // the decoder failed: not used again
    bool inSpeech_ = false;  // the current utterance has heard speech
    std::int64_t utteranceSamples_ = 0;
    std::vector<RecognizedWord> words_;

    // Measuring the start of the sound before the decoder hears it.
    bool measuring_ = true;
    std::vector<std::int16_t> held_;  // the sound not yet decoded
    std::vector<double> sums_;        // per value, over the frames measured
    std::int64_t frames_ = 0;         // frames measured
    std::vector<mfcc_t> measured_;    // room for a block of frames
    mfcc_t* rows_[measureBlock] = {};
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

    Engine engine;
    {
        std::lock_guard guard(pool_->lock);
        if (!pool_->idle.empty()) {
            engine = std::move(pool_->idle.back());
            pool_->idle.pop_back();
        }
    }
    if (!engine.decoder) {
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
        engine.decoder.reset(ps_init(config));
        cmd_ln_free_r(config);  // the decoder keeps its own reference
        if (!engine.decoder) return makeError(ErrorKind::failed, unavailable);
        // The decoder's settings, the model's among them, make the measuring front end, which takes a reference
        // of its own to them (whatever the header says of ownership, this build retains what it is given).
        engine.measure.reset(fe_init_auto_r(ps_get_config(engine.decoder.get())));
        if (!engine.measure) return makeError(ErrorKind::failed, unavailable);
        cmn_t* normalisation = ps_get_feat(engine.decoder.get())->cmn_struct;
        if (!normalisation || normalisation->veclen != fe_get_output_size(engine.measure.get()))
            return makeError(ErrorKind::failed, unavailable);
        engine.modelMean.resize(static_cast<std::size_t>(normalisation->veclen));
        cmn_live_get(normalisation, engine.modelMean.data());
    }
    auto recognition = std::make_unique<SphinxRecognition>(std::move(engine), pool_, sampleRate());
    if (auto started = recognition->start(); !started) return started.error();
    return std::unique_ptr<SpeechRecognition>(std::move(recognition));
}

}  // namespace lumivane
