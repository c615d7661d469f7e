/*
 * Produces a segment run's sound in the block sizes the caller asks for, opening the file on the
 * first pull. A run at normal speed is copied from source_ straight to the caller. A stretched one
 * takes a longer path: feed sends source into the stretchers piece by piece, retrieve collects
 * what they make in output_, and pull copies from there. Both paths refill source_ through
 * readSource, and a read error travels up to pull's caller.
 */
#include "playback/SegmentRunReader.h"

#include <algorithm>
#include <cstdlib>

#include <rubberband/RubberBandStretcher.h>

#include "platform/av/MediaReader.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {

namespace {

constexpr int channels = 2;                 // of the output
constexpr std::size_t blockFrames = 16384;  // most frames handed to a stretcher at once

using Stretcher = RubberBand::RubberBandStretcher;

// Output length over input length, as Rubber Band counts it: 48000 source frames filling 24000
// give 0.5, which is double speed. A piece without source frames gets 1.0 instead of a division by
// zero.
double ratioOf(const SegmentRun::Piece& piece) {
    return piece.sourceFrames > 0 ? double(piece.targetFrames) / double(piece.sourceFrames) : 1.0;
}

}  // namespace

std::int64_t SegmentRun::targetFrames() const {
    std::int64_t total = 0;
    for (const Piece& piece : pieces) total += piece.targetFrames;
    return total;
}

// One stretched piece is enough to send the whole run through the stretchers. 1000 target frames
// from 1001 source frames still count as normal speed; from 1002 they don't.
bool SegmentRun::stretched() const {
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const Piece& p) { return std::llabs(p.targetFrames - p.sourceFrames) > 1; });
}

SegmentRunReader::SegmentRunReader(SegmentRun run, int sampleRate)
    : run_(std::move(run)), rate_(sampleRate), stretched_(run_.stretched()), sourceChannels_(run_.mono ? 1 : 2) {}

SegmentRunReader::~SegmentRunReader() = default;

void SegmentRunReader::cancel() {
    if (reader_) reader_->cancel();
}

Result<void> SegmentRunReader::open() {
    opened_ = true;
    auto reader = av::MediaReader::openAudio(run_.path, run_.streamIndex,
                                             av::TimeRange{run_.sourceStart, run_.sourceEnd - run_.sourceStart},
                                             av::AudioOutput{rate_, sourceChannels_});
    if (!reader) return reader.error();
    reader_ = std::move(reader).value();
    if (!stretched_) return {};

    // The finer engine in its short-window mode keeps the level of stretched sound (the faster engine
    // loses up to a decibel when speeding up) and costs less than either's standard window. Each channel
    // has a stretcher of its own, so that the channels are stretched side by side.
    const double firstRatio = run_.pieces.empty() ? 1.0 : ratioOf(run_.pieces.front());
    for (int c = 0; c < sourceChannels_; ++c) {
        stretchers_.push_back(std::make_unique<Stretcher>(
            std::size_t(rate_), 1,
            Stretcher::OptionProcessRealTime | Stretcher::OptionEngineFiner | Stretcher::OptionWindowShort |
                Stretcher::OptionThreadingNever,
            firstRatio, 1.0));
        // The padding below and feed both keep their blocks within this size, which Rubber Band
        // requires once it is set.
        stretchers_.back()->setMaxProcessSize(blockFrames);
    }
    // Silence ahead of the sound centres its first frame in the stretchers' window; the output made
    // before that frame is dropped.
    std::size_t pad = stretchers_.front()->getPreferredStartPad();
    // One plane of zeros serves every stretcher here. A pad of 20000 frames would go in as 16384
    // and then 3616.
    planes_[0].assign(blockFrames, 0.0f);
    while (pad > 0) {
        const std::size_t n = std::min(pad, blockFrames);
        const float* plane = planes_[0].data();
        for (auto& stretcher : stretchers_) stretcher->process(&plane, n, false);
        pad -= n;
    }
    // The stretchers are set up alike, so the first one's pad and delay hold for both channels.
    toDiscard_ = std::int64_t(stretchers_.front()->getStartDelay());
    return {};
}

// Replaces source_ as a whole, so it may be called only when everything in it has been used. Once
// the end is seen the reader isn't asked again.
Result<bool> SegmentRunReader::readSource() {
    source_.clear();
    sourceUsed_ = 0;
    if (sourceEnded_) return false;
    auto next = reader_->nextAudio();
    if (!next) return next.error();
    if (!*next || (*next)->frames <= 0) {
        sourceEnded_ = true;
        return false;
    }
    source_ = std::move((*next)->samples);
    return true;
}

void SegmentRunReader::retrieve() {
    for (;;) {
        int available = stretchers_.front()->available();
        // Only what both channels have ready is taken, so left and right stay on the same frame.
        // Rubber Band reports -1 when it has finished, which the test below also catches.
        for (const auto& stretcher : stretchers_) available = std::min(available, stretcher->available());
        if (available <= 0) return;
        const std::size_t n = std::min<std::size_t>(std::size_t(available), blockFrames);
        std::size_t got = n;
        for (int c = 0; c < sourceChannels_; ++c) {
            planes_[c].resize(std::max(planes_[c].size(), n));
            float* plane = planes_[c].data();
            got = std::min(got, stretchers_[std::size_t(c)]->retrieve(&plane, n));
        }
        // The start delay can span several rounds: with 3000 to drop and 1024 got each time, two
        // rounds vanish whole and the third loses 952 and keeps 72.
        const std::size_t skip = std::size_t(std::min<std::int64_t>(toDiscard_, std::int64_t(got)));
        toDiscard_ -= std::int64_t(skip);
        const float* left = planes_[0].data();
        // For a mono source this is plane 0 again, which puts the one channel on both sides.
        const float* right = planes_[sourceChannels_ - 1].data();
        for (std::size_t i = skip; i < got; ++i) {
            output_.push_back(left[i]);
            output_.push_back(right[i]);
        }
        // Without this, a stretcher that announces frames but hands out none would keep the loop
        // spinning.
        if (got == 0) return;
    }
}

Result<void> SegmentRunReader::feed() {
    const auto width = std::size_t(sourceChannels_);
    if (sourceUsed_ * width >= source_.size()) {
        auto more = readSource();
        if (!more) return more.error();
    }
    const std::size_t sourceLeft = source_.size() / width - sourceUsed_;

    // Move on to the piece the next source frame belongs to, with its ratio.
    while (piece_ < run_.pieces.size() && pieceFed_ >= run_.pieces[piece_].sourceFrames) {
        ++piece_;
        pieceFed_ = 0;
        if (piece_ < run_.pieces.size() && run_.pieces[piece_].sourceFrames > 0)
            for (auto& stretcher : stretchers_) stretcher->setTimeRatio(ratioOf(run_.pieces[piece_]));
    }
    // Either the file ended early or every piece has been fed. The empty block marked final makes
    // the stretchers release the tail they still hold; nothing may be fed after it, which
    // finalSent_ tells pull.
    if (sourceLeft == 0 || piece_ >= run_.pieces.size()) {
        for (auto& stretcher : stretchers_) {
            const float* plane = planes_[0].data();
            stretcher->process(&plane, 0, true);
        }
        finalSent_ = true;
        retrieve();
        return {};
    }
    // A block never crosses a piece's end, so the ratio changes exactly between pieces. With 800
    // frames decoded and 500 left in the piece, 500 go in now and the other 300 on the next call,
    // at the next ratio.
    const std::size_t n = std::min<std::size_t>(
        {sourceLeft, blockFrames, std::size_t(run_.pieces[piece_].sourceFrames - pieceFed_)});
    const float* in = source_.data() + sourceUsed_ * width;
    for (std::size_t c = 0; c < width; ++c) {
        planes_[c].resize(std::max(planes_[c].size(), n));
        for (std::size_t i = 0; i < n; ++i) planes_[c][i] = in[width * i + c];
    }
    // Each call touches only its own channel's plane and stretcher, so no lock is needed between
    // them.
    runConcurrently(sourceChannels_, [&](int c) {
        const float* plane = planes_[c].data();
        stretchers_[std::size_t(c)]->process(&plane, n, false);
    });
    sourceUsed_ += n;
    pieceFed_ += std::int64_t(n);
    retrieve();
    return {};
}

Result<void> SegmentRunReader::pull(float* out, std::size_t frames) {
    if (!opened_) {
        if (auto opened = open(); !opened) return opened.error();
    }
    const auto width = std::size_t(sourceChannels_);
    std::size_t k = 0;
    // What the run still owes, at most the frames asked for. With 300 remaining and 512 asked, 300
    // come from the run and 212 are silence.
    const std::size_t wanted = std::size_t(std::clamp<std::int64_t>(remaining(), 0, std::int64_t(frames)));
    while (!stretched_ && k < wanted) {
        // At normal speed the source is the output (a mono source in both channels).
        const std::size_t ready = source_.size() / width - sourceUsed_;
        if (ready == 0) {
            auto more = readSource();
            if (!more) return more.error();
            if (!*more) break;
            continue;
        }
        const std::size_t n = std::min(ready, wanted - k);
        const float* in = source_.data() + sourceUsed_ * width;
        float* to = out + k * channels;
        if (width == 1)
            for (std::size_t i = 0; i < n; ++i) to[2 * i] = to[2 * i + 1] = in[i];
        else
            std::copy_n(in, n * channels, to);
        sourceUsed_ += n;
        k += n;
    }
    while (stretched_ && k < wanted) {
        const std::size_t ready = (output_.size() - outputUsed_) / channels;
        if (ready > 0) {
            const std::size_t n = std::min(ready, wanted - k);
            std::copy_n(output_.begin() + std::ptrdiff_t(outputUsed_), n * channels, out + k * channels);
            // Counts single values, two per frame, whereas sourceUsed_ counts frames.
            outputUsed_ += n * channels;
            k += n;
            if (outputUsed_ == output_.size()) {
                output_.clear();
                outputUsed_ = 0;
            }
            continue;
        }
        // The final block is in, so feed must not run again; when another retrieve brings nothing,
        // the sound is over.
        if (finalSent_) {
            // The last of the stretchers' output, then silence.
            retrieve();
            if (output_.size() == outputUsed_) break;
            continue;
        }
        if (auto fed = feed(); !fed) return fed.error();
    }
    std::fill(out + k * channels, out + frames * channels, 0.0f);
    // Counts wanted rather than k: silence put in for missing sound uses up the run's length too,
    // so remaining still reaches zero on time.
    given_ += std::int64_t(wanted);
    return {};
}

}  // namespace lumivane
