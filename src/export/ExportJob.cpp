#include "export/ExportJob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/av/FreedMemory.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/av/MediaWriter.h"
#include "platform/av/PictureBudget.h"
#include "platform/av/ReverseFrames.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/LeftoverFiles.h"
#include "platform/log/LogLine.h"
#include "playback/CompositionAudioReader.h"

namespace lumivane {

namespace {

// Pictures asked of the compositor ahead of the one being encoded: enough to keep the frame source
// decoding and composing while the encoder works, few enough to keep memory small (fewer for large
// pictures, within the picture budget).
constexpr int mostFramesAhead = 6;
// Sound frames mixed and encoded per step (a tenth of a second).
constexpr std::size_t soundBlock = 4800;
// How far the sound may run ahead of the pictures, so that the file's tracks stay interleaved.
constexpr double soundLead = 2.0;
// Progress moves in steps of at least this much.
constexpr double progressStep = 0.005;

// The process-wide serial queue of pair `index`: "lumivane.export.0" for the first pair (the pictures of
// an MP4, the sound of a WAV), "lumivane.export.1" for an MP4's sound.
DispatchQueue& pairQueue(int index) {
    static const std::shared_ptr<DispatchQueue> queues[] = {DispatchQueue::serial("lumivane.export.0"),
                                                             DispatchQueue::serial("lumivane.export.1")};
    return *queues[index];
}

// The process-wide queue that converts composed pictures for the video encoder (two at a time), so that
// composing the next pictures, converting these and encoding the last ones run side by side.
DispatchQueue& convertQueue() {
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::concurrent("lumivane.export.convert", 2);
    return *queue;
}

// What the partial file's name ends with.
constexpr const char* partialSuffix = ".lumivane-part";

Error cancelledExport() { return makeError(ErrorKind::cancelled, "The export was cancelled."); }

// The pictures asked for ahead, by frame number: composed and converted for the encoder on the frame
// source's queue, so that the encoding thread does nothing but encode.
struct FrameSlots {
    std::mutex lock;
    std::condition_variable filled;
    std::map<std::int64_t, Result<std::shared_ptr<av::MediaWriter::Picture>>> ready;
};

}  // namespace

struct ExportJob::State {
    std::filesystem::path partial;
    // Held from before the partial file is opened until it is renamed into place or removed.
    WorkingFileLock partialLock;
    // Shared with the conversions still running on the frame source's queue after a cancel.
    std::shared_ptr<av::MediaWriter> writer;
    std::unique_ptr<av::CompositionFrameSource> frames;  // null without pictures
    std::unique_ptr<CompositionAudioReader> sound;       // null without sound
    std::shared_ptr<FrameSlots> composed = std::make_shared<FrameSlots>();
    std::int64_t framesAhead = mostFramesAhead;
    // The largest pictures pass one at a time (see make()), and what the encoder and the decoder free
    // between them goes back to the system before the next one is read.
    bool oneAtATime = false;
    // Where the progress of the pictures' last pass starts: half way after a first pass.
    double lastPassFrom = 0;

    // From run() until the file is finished or given up: background work on very large pictures waits.
    std::optional<av::LargePictureTurn::Export> running;

    Progress progress;
    Completion completion;
    bool delivered = false;  // main thread: the completion has been called

    // Set on cancel or the first failure: both pairs stop at their next step.
    std::atomic<bool> stopping{false};
    std::mutex lock;  // guards what follows
    std::condition_variable paced;
    double picturesWritten = std::numeric_limits<double>::infinity();  // seconds; infinite without pictures
    std::optional<Error> failure;
    int pairsLeft = 0;

    void fail(Error error) {
        {
            std::lock_guard guard(lock);
            if (!failure) failure = std::move(error);
        }
        stopping = true;
        paced.notify_all();
    }
};

std::filesystem::path ExportJob::partialPath(const std::filesystem::path& url) {
    return url.parent_path() / ("." + url.filename().string() + partialSuffix);
}

bool ExportJob::isPartialName(std::string_view fileName) {
    const std::string_view suffix = partialSuffix;
    if (fileName.size() <= suffix.size() + 1 || fileName.front() != '.' || !fileName.ends_with(suffix)) return false;
    const std::string_view target = fileName.substr(1, fileName.size() - 1 - suffix.size());
    return target != "." && target != "..";
}

std::vector<std::filesystem::path> ExportJob::removeLeftovers(const std::filesystem::path& folder) {
    // A partial file is locked before it has its name: one unlocked is a leftover however new.
    std::vector<std::filesystem::path> removed =
        removeLeftoverFiles(folder, &ExportJob::isPartialName, std::chrono::seconds(0));
    for (const std::filesystem::path& file : removed)
        logLine("Removed \u201C" + file.string() + "\u201D, left by an export that never finished.");
    return removed;
}


Result<std::shared_ptr<ExportJob>> ExportJob::make(const BuiltTimeline& timeline, const ExportSettings& settings,
                                                   const std::filesystem::path& url, double width, double height,
                                                   double fps) {
    auto job = std::shared_ptr<ExportJob>(new ExportJob());
    job->url_ = url;
    job->replacesFile_ = settings.replacesFile;
    job->duration_ = timeline.duration;
    job->state_ = std::make_shared<State>();
    State& state = *job->state_;
    state.partial = partialPath(url);

    removeLeftovers(url.parent_path());
    auto lock = WorkingFileLock::take(state.partial);
    if (!lock)  // named as the writer names the file it can't write: by the target's name
        return makeError(lock.error().kind,
                         "Couldn't write \u201C" + url.filename().string() + "\u201D: " + failureReason(lock.error()) + ".");
    state.partialLock = std::move(lock.value());
    const bool wav = settings.format == ExportSettings::Format::wav;
    auto opened = av::MediaWriter::open(state.partial, wav ? av::MediaWriter::Container::wav
                                                           : av::MediaWriter::Container::mp4,
                                        url.filename().string());
    if (!opened) {
        std::error_code ignored;
        std::filesystem::remove(state.partial, ignored);
        return opened.error();
    }
    state.writer = std::move(opened.value());
    // From here on a failure removes the partial file again.
    auto failed = [&state](std::string message) -> Error {
        state.writer.reset();
        std::error_code ignored;
        std::filesystem::remove(state.partial, ignored);
        return makeError(ErrorKind::failed, std::move(message));
    };

    if (!wav) {
        const av::VideoComposition& composition = timeline.videoComposition;
        if (!timeline.composition || !composition.compositor || !composition.instruction ||
            composition.renderWidth < 1 || composition.renderHeight < 1)
            return failed("Couldn't set up video rendering.");
        av::VideoEncoding encoding;
        encoding.codec = settings.codec == ExportSettings::Codec::hevc ? av::VideoEncoding::Codec::hevc
                                                                       : av::VideoEncoding::Codec::h264;
        encoding.width = static_cast<int>(std::llround(width));
        encoding.height = static_cast<int>(std::llround(height));
        encoding.frameDuration = frameDuration(fps);
        encoding.bitRate = settings.videoBitRate(width, height, fps);
        encoding.keyFrameInterval = static_cast<int>(2 * std::llround(fps));
        // Very large source pictures that reach the encoder untouched go to it as decoded, never
        // turned into BGRA and back. The largest pass one at a time: the next is neither read nor
        // composed before the encoder is done with the last, so that meanwhile the decoder holds no
        // picture but the one it refers to. They are encoded in two passes, which spares the encoder
        // a quarter-size copy of every picture it holds.
        state.oneAtATime = av::isLargestPicture(encoding.width, encoding.height);
        encoding.twoPasses = state.oneAtATime;
        if (encoding.width < 2 || encoding.height < 2 || !state.writer->addVideoInput(encoding))
            return failed("This resolution isn't supported by the encoder.");
        state.frames = timeline.makeFrameSource(false, av::largestOrdinaryPicture, state.oneAtATime);
        // A composed picture larger than the whole budget is asked for only once the one before it has
        // been converted: decoding still runs ahead in the frame source, but no second one waits.
        const std::size_t composedBytes = av::bgraBytes(encoding.width, encoding.height);
        state.framesAhead = state.oneAtATime || composedBytes > av::pictureBudgetBytes
                                ? 0
                                : av::picturesWithinBudget(composedBytes, mostFramesAhead);
    }

    if (settings.carriesSound() && timeline.hasAudio && timeline.composition) {
        av::AudioEncoding encoding;
        encoding.codec = wav ? av::AudioEncoding::Codec::pcm24 : av::AudioEncoding::Codec::aac;
        encoding.bitRate = settings.audioBitRate();
        // A sound encoder that can't be set up leaves the sound out of an MP4.
        // The sound runs as long as the pictures, silent where nothing sounds: up to the end of the
        // timeline, not of its last sound.
        if (state.writer->addAudioInput(encoding))
            state.sound = std::make_unique<CompositionAudioReader>(*timeline.composition, timeline.audioMix.get(),
                                                                   av::TimeRange{0, timeline.length()});
        else if (!wav)
            logLine("The sound encoder couldn't be set up, so \u201C" + url.filename().string() +
                    "\u201D is written without sound.");
    }
    if (!state.frames && !state.sound) return failed("Nothing to export.");
    return job;
}

ExportJob::~ExportJob() {
    if (state_ && state_->writer) {  // made but never finished: nothing of it stays on disk
        state_->writer->close();
        state_->writer.reset();
        std::error_code ignored;
        std::filesystem::remove(state_->partial, ignored);
    }
}

void ExportJob::cancel() {
    cancelled_ = true;
    State& state = *state_;
    state.stopping = true;
    state.paced.notify_all();
    if (state.frames) state.frames->cancelAllPending();
    if (state.sound) state.sound->cancel();
}

void ExportJob::run(Progress progress, Completion completion) {
    State& state = *state_;
    state.progress = std::move(progress);
    state.completion = std::move(completion);
    state.pairsLeft = (state.frames ? 1 : 0) + (state.sound ? 1 : 0);
    state.running.emplace();
    // Reversed clips not played for a while give their decoded pictures up to the export.
    ReverseFrames::dropIdleChunks();
    auto self = shared_from_this();
    const double duration = std::max(duration_, 0.001);

    // Reports f on the main thread when it has moved half a percent since `last` (pair 0 only).
    auto report = [self](double f, double& last) {
        if (f - last < progressStep) return;
        last = f;
        runOnMain([self, f = std::min(f, 1.0)] {
            if (!self->state_->delivered && self->state_->progress) self->state_->progress(f);
        });
    };

    // The finishing step, on the thread of the pair that ended last.
    auto pairEnded = [self] {
        State& s = *self->state_;
        {
            std::lock_guard guard(s.lock);
            if (--s.pairsLeft > 0) return;
        }
        Result<void> outcome;
        if (s.failure) outcome = *s.failure;
        else if (self->cancelled_) outcome = cancelledExport();
        else outcome = s.writer->finish();
        s.writer->close();
        s.writer.reset();
        if (s.oneAtATime) av::returnFreedMemory();  // the encoder's, before whatever comes next takes more
        if (outcome && self->cancelled_) outcome = cancelledExport();
        if (outcome) {
            outcome = moveIntoPlace(s.partial, self->url_, self->replacesFile_);
            std::error_code ignored;
            if (!outcome && !self->replacesFile_ && std::filesystem::exists(self->url_, ignored))
                outcome = makeError(ErrorKind::io, "A file named " + self->url_.filename().string() +
                                                       " appeared there meanwhile, so the export wasn't put over it.");
        }
        if (!outcome) {
            std::error_code ignored;
            std::filesystem::remove(s.partial, ignored);
        }
        s.partialLock.release();
        s.running.reset();
        runOnMain([self, outcome] {
            State& main = *self->state_;
            main.delivered = true;
            if (main.completion) main.completion(outcome);
            main.progress = nullptr;
            main.completion = nullptr;
        });
    };

    auto soundPair = [self, report, pairEnded, duration, first = !state.frames] {
        State& s = *self->state_;
        std::vector<float> block(soundBlock * CompositionAudioReader::channelCount);
        std::int64_t framesDone = 0;
        double last = -1;
        while (!s.stopping) {
            const double done = static_cast<double>(framesDone) / CompositionAudioReader::sampleRate;
            {
                std::unique_lock guard(s.lock);
                s.paced.wait(guard, [&] { return s.stopping || done <= s.picturesWritten + soundLead; });
            }
            if (s.stopping) break;
            Result<std::size_t> read = s.sound->read(block.data(), soundBlock);
            if (!read) {
                if (!self->cancelled_) s.fail(read.error());
                break;
            }
            if (*read == 0) {
                if (Result<void> finished = s.writer->finishAudio(); !finished) s.fail(finished.error());
                break;
            }
            if (Result<void> appended = s.writer->appendAudio(block.data(), *read); !appended) {
                s.fail(appended.error());
                break;
            }
            framesDone += static_cast<std::int64_t>(*read);
            if (first) report(static_cast<double>(framesDone) / CompositionAudioReader::sampleRate / duration, last);
        }
        pairEnded();
    };

    // The first of two passes over the pictures (MediaWriter::firstPassNeeded): each is read, composed
    // and measured in turn, and let go before the next is read. The first half of the progress.
    auto firstPass = [self, report, duration] {
        State& s = *self->state_;
        av::CompositionFrameSource& frames = *s.frames;
        const std::int64_t count = frames.frameCount();
        double last = -1;
        for (std::int64_t n = 0; n < count && !s.stopping; ++n) {
            Result<void> measured;
            {
                Result<av::VideoFrame> frame = frames.frame(frames.frameTime(n), [&s] { return s.stopping.load(); });
                auto picture = frame ? s.writer->convertVideo(*frame)
                                     : Result<std::shared_ptr<av::MediaWriter::Picture>>(frame.error());
                measured = picture ? s.writer->appendFirstPass(std::move(*picture), n) : Result<void>(picture.error());
            }
            av::returnFreedMemory();
            if (!measured) {
                if (!self->cancelled_) s.fail(measured.error());
                return;
            }
            report(s.lastPassFrom * frames.frameTime(n + 1) / duration, last);
        }
        if (s.stopping) return;
        if (Result<void> finished = s.writer->finishFirstPass(); !finished) s.fail(finished.error());
        av::returnFreedMemory();
    };

    auto picturePair = [self, report, pairEnded, duration] {
        State& s = *self->state_;
        av::CompositionFrameSource& frames = *s.frames;
        std::shared_ptr<FrameSlots> composed = s.composed;
        std::shared_ptr<av::MediaWriter> writer = s.writer;
        const std::int64_t count = frames.frameCount();
        std::int64_t requested = 0;
        double last = -1;
        auto request = [&](std::int64_t n) {
            frames.requestFrame(frames.frameTime(n), [composed, writer, n](Result<av::VideoFrame> frame) {
                convertQueue().async([composed, writer, n, frame = std::move(frame)] {
                    auto converted = frame ? writer->convertVideo(*frame)
                                           : Result<std::shared_ptr<av::MediaWriter::Picture>>(frame.error());
                    std::lock_guard guard(composed->lock);
                    composed->ready.emplace(n, std::move(converted));
                    composed->filled.notify_all();
                });
            });
        };
        bool complete = true;
        for (std::int64_t n = 0; n < count; ++n) {
            if (s.stopping) {
                complete = false;
                break;
            }
            while (requested < std::min(count, n + 1 + s.framesAhead)) request(requested++);
            std::optional<Result<std::shared_ptr<av::MediaWriter::Picture>>> frame;
            {
                std::unique_lock guard(composed->lock);
                composed->filled.wait(guard, [&] { return composed->ready.count(n) > 0; });
                auto it = composed->ready.find(n);
                frame.emplace(std::move(it->second));
                composed->ready.erase(it);
            }
            if (s.stopping) {
                complete = false;
                break;
            }
            Result<void> appended = *frame ? s.writer->appendVideo(frame->value(), n) : Result<void>(frame->error());
            frame.reset();
            if (s.oneAtATime) av::returnFreedMemory();
            if (!appended) {
                s.fail(appended.error());
                complete = false;
                break;
            }
            {
                std::lock_guard guard(s.lock);
                s.picturesWritten = frames.frameTime(n + 1);
            }
            s.paced.notify_all();
            report(s.lastPassFrom + (1 - s.lastPassFrom) * frames.frameTime(n) / duration, last);
        }
        if (complete) {
            if (Result<void> finished = s.writer->finishVideo(); !finished) s.fail(finished.error());
        } else {
            frames.cancelAllPending();
        }
        {
            std::lock_guard guard(s.lock);
            s.picturesWritten = std::numeric_limits<double>::infinity();
        }
        s.paced.notify_all();
        pairEnded();
    };

    if (state.frames) {
        std::lock_guard guard(state.lock);
        state.picturesWritten = 0;
    }
    const bool twoPasses = state.frames && state.writer->firstPassNeeded();
    if (twoPasses) state.lastPassFrom = 0.5;
    // The pictures' first pass, if they have one; then the header; then the pairs side by side.
    pairQueue(0).async([self, picturePair, soundPair, firstPass, twoPasses] {
        State& s = *self->state_;
        if (twoPasses) firstPass();
        if (!s.stopping)
            if (Result<void> started = s.writer->start(); !started) s.fail(started.error());
        if (s.frames) {
            if (s.sound) pairQueue(1).async(soundPair);
            picturePair();
        } else {
            soundPair();
        }
    });
}

}  // namespace lumivane
