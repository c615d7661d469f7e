#include "analysis/Transcripts.h"

#include <QCoreApplication>
#include <QPointer>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/CacheFolders.h"
#include "analysis/TranscriptFile.h"
#include "media/FileStamp.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/speech/PocketSphinxRecognizer.h"

namespace lumivane {

namespace {

// Transcriptions run here, one at a time.
DispatchQueue& transcribeQueue() {
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.transcribe");
    return *queue;
}

std::int16_t clipped(float sample) {
    const float scaled = std::round(sample * 32767.0f);
    if (!(scaled > -32768.0f)) return -32768;  // NaN too
    if (scaled > 32767.0f) return 32767;
    return static_cast<std::int16_t>(scaled);
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::chrono::milliseconds milliseconds(double seconds) {
    if (!(seconds > 0)) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(seconds, 1e9) * 1000));
}

}  // namespace

Transcripts& Transcripts::shared() {
    static Transcripts store;
    static const bool stopsAtQuit = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &store, &Transcripts::stop);
        return true;
    }();
    (void)stopsAtQuit;
    return store;
}

Transcripts::Transcripts(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    // Made first, so that the queue outlives the shared store at exit: the store's end stops its run, then
    // the queue's end waits for that run.
    transcribeQueue();
    if (!setup_.recognizer) setup_.recognizer = std::make_shared<PocketSphinxRecognizer>();
    if (!setup_.cacheFolder)
        setup_.cacheFolder = [] { return cacheSubfolderPath("Transcripts"); };
    if (!setup_.schedule) setup_.schedule = [](std::chrono::milliseconds delay, std::function<void()> work) {
        runOnMainAfter(delay, std::move(work));
    };
}

Transcripts::~Transcripts() {
    if (running_) running_->request_stop();
}

bool Transcripts::available() const { return setup_.recognizer->available(); }

std::shared_ptr<const Transcript> Transcripts::transcript(const std::string& path) {
    if (auto known = made_.find(path); known != made_.end()) return known->second.transcript;
    const Known* loaded = load(path, false);
    return loaded ? loaded->transcript : nullptr;
}

const Transcripts::Known* Transcripts::load(const std::string& path, bool noteMissing) {
    auto cached = TranscriptFile::load(cacheFile(path));
    if (!cached) {
        // Only a file that isn't there: one that is there but unreadable or damaged may be mended in place,
        // which leaves the folder as it was.
        if (noteMissing && folderLook_ && cached.error().kind == ErrorKind::notFound) missing_.insert(path);
        return nullptr;
    }
    remember(path, std::make_shared<const Transcript>(std::move(cached.value())));
    return &made_.at(path);
}

std::optional<Transcripts::State> Transcripts::state(const std::string& path) const {
    if (made_.count(path)) return State::ready;
    if (auto entry = states_.find(path); entry != states_.end()) return entry->second;
    return std::nullopt;
}

std::shared_ptr<const std::string> Transcripts::searchText(const std::string& path) {
    if (missing_.count(path)) return nullptr;  // first: most files searched have no transcript
    if (auto known = made_.find(path); known != made_.end()) return known->second.searchText;
    const Known* loaded = load(path, true);
    return loaded ? loaded->searchText : nullptr;
}

bool Transcripts::FolderLook::sameFolderAs(const FolderLook& other) const {
    return path == other.path && exists == other.exists && device == other.device && number == other.number &&
           modified == other.modified && changed == other.changed;
}

void Transcripts::checkCacheFolder() {
    FolderLook look;
    look.path = setup_.cacheFolder().native();
    struct stat info {};
    if (::stat(look.path.c_str(), &info) == 0) {
        const auto nanoseconds = [](const timespec& time) {
            return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
        };
        look.exists = true;
        look.device = static_cast<std::uint64_t>(info.st_dev);
        look.number = static_cast<std::uint64_t>(info.st_ino);
        look.modified = nanoseconds(info.st_mtim);
        look.changed = nanoseconds(info.st_ctim);
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // A file made or removed sets the modification time to the present tick, so only a recent one can
        // come out the same. Three seconds: beyond a clock tick, and beyond the two-second steps of the
        // coarsest file systems.
        look.recent = look.modified > nanoseconds(now) - 3'000'000'000;
    }
    if (!folderLook_ || folderLook_->recent || !folderLook_->sameFolderAs(look)) missing_.clear();
    folderLook_ = std::move(look);
}

void Transcripts::enqueue(const std::string& path, bool front) {
    missing_.erase(path);  // looked for again: the file may be back, with another cache name
    if (!available()) return;
    if (made_.count(path)) return;
    if (working_ == path && stale_.count(path)) {
        setState(path, State::waiting);  // runs again once the forgotten run ends
        return;
    }
    if (auto cached = TranscriptFile::read(cacheFile(path))) {
        remember(path, std::make_shared<const Transcript>(std::move(*cached)));
        setState(path, State::ready);
        return;
    }
    if (working_ == path) return;
    auto queued = std::find(queue_.begin(), queue_.end(), path);
    if (queued != queue_.end()) {
        if (!front) return;
        queue_.erase(queued);
    }
    if (front) queue_.push_front(path);
    else queue_.push_back(path);
    setState(path, State::waiting);
    startNext();
}

void Transcripts::ready(const std::string& path, double limit, Waiter waiter) {
    if (auto known = transcript(path)) {
        waiter(std::move(known));
        return;
    }
    auto entry = states_.find(path);
    if (!available() || (entry != states_.end() && entry->second == State::failed)) {
        waiter(nullptr);  // a failed file is not retried here
        return;
    }
    enqueue(path, true);
    addWaiter(std::move(waiter), path, limit);
}

void Transcripts::addWaiter(Waiter waiter, const std::string& path, double limit) {
    waiters_[path].push_back(std::move(waiter));
    QPointer<Transcripts> self(this);
    setup_.schedule(milliseconds(limit), [self, path] {
        if (self) self->timeOut(path);
    });
}

void Transcripts::timeOut(const std::string& path) {
    auto found = waiters_.find(path);
    if (found == waiters_.end()) return;
    std::vector<Waiter> waiting = std::move(found->second);
    waiters_.erase(found);
    for (Waiter& waiter : waiting) waiter(nullptr);
}

void Transcripts::forget(const std::string& path) {
    made_.erase(path);
    missing_.erase(path);
    setState(path, std::nullopt);
    if (working_ == path) stale_.insert(path);
}

void Transcripts::startNext() {
    if (working_ || queue_.empty() || stopped_) return;
    const std::string path = queue_.front();
    queue_.pop_front();
    working_ = path;
    progress_ = 0;
    setState(path, State::working);

    QPointer<Transcripts> self(this);
    running_.emplace();
    RunOptions options;
    options.stop = running_->get_token();
    options.guard = setup_.guard;
    options.progress = [self, path, sent = -1.0](double fraction) mutable {
        if (fraction - sent < 0.01 && fraction < 1) return;  // a handful of updates, not one per buffer
        sent = fraction;
        runOnMain([self, path, fraction] {
            if (self && self->working_ == path) self->progress_ = fraction;
        });
    };
    transcribeQueue().async([self, path, options = std::move(options), recognizer = setup_.recognizer] {
        std::shared_ptr<const Transcript> result;
        if (recognizer->available()) {
            auto made = transcribe(path, *recognizer, options);
            if (made) result = std::make_shared<const Transcript>(std::move(made.value()));
        }
        runOnMain([self, path, result] {
            if (self) self->finish(path, result);
        });
    });
}

void Transcripts::finish(const std::string& path, std::shared_ptr<const Transcript> result) {
    working_.reset();
    running_.reset();
    progress_ = 0;
    if (stale_.erase(path)) {
        auto entry = states_.find(path);
        if (entry != states_.end() && entry->second == State::waiting) {
            // Asked for again during the obsolete run: it runs again, and its waiters wait for that run.
            queue_.push_back(path);
            startNext();
            return;
        }
        setState(path, std::nullopt);
    } else if (result) {
        remember(path, result);
        setState(path, State::ready);
        save(*result, path);
    } else {
        setState(path, State::failed);
    }
    resumeWaiters(path, result);
    startNext();
}

void Transcripts::save(const Transcript& transcript, const std::string& path) {
    (void)cacheFolder();
    (void)TranscriptFile::write(transcript, cacheFile(path));
}

std::filesystem::path Transcripts::cacheFolder() const {
    std::filesystem::path folder = setup_.cacheFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path Transcripts::cacheFile(const std::string& path) const {
    // Joined as text: cheaper than composing paths, and lookups are frequent.
    std::string file = setup_.cacheFolder().native();
    if (!file.empty() && file.back() != '/') file += '/';
    return file + cacheFileName(path) + ".json";
}

std::optional<double> Transcripts::progress(const std::string& path) const {
    if (working_ != path) return std::nullopt;
    return progress_;
}

void Transcripts::stop() {
    stopped_ = true;
    if (running_) running_->request_stop();
}

std::size_t Transcripts::waiterCount(const std::string& path) const {
    auto found = waiters_.find(path);
    return found == waiters_.end() ? 0 : found->second.size();
}

void Transcripts::setState(const std::string& path, std::optional<State> state) {
    auto entry = states_.find(path);
    if (!state) {
        if (entry == states_.end()) return;
        states_.erase(entry);
    } else if (entry == states_.end()) {
        states_.emplace(path, *state);
    } else if (entry->second != *state) {
        entry->second = *state;
    } else {
        return;
    }
    emit statesChanged();
}

void Transcripts::resumeWaiters(const std::string& path, const std::shared_ptr<const Transcript>& result) {
    auto found = waiters_.find(path);
    if (found == waiters_.end()) return;
    std::vector<Waiter> waiting = std::move(found->second);
    waiters_.erase(found);
    for (Waiter& waiter : waiting) waiter(result);
}

void Transcripts::remember(const std::string& path, std::shared_ptr<const Transcript> transcript) {
    auto searchText = std::make_shared<const std::string>(Transcript::searchText(transcript->words));
    made_[path] = {std::move(transcript), std::move(searchText)};
    missing_.erase(path);
}

Result<Transcript> Transcripts::transcribe(const std::string& path, SpeechRecognizer& recognizer,
                                           const RunOptions& options) {
    auto probed = av::probeMediaFile(path);
    if (!probed) return probed.error();
    const auto& tracks = probed->tracks;
    const auto sound = std::find_if(tracks.begin(), tracks.end(),
                                    [](const av::TrackInfo& t) { return t.type == av::TrackType::audio; });
    if (sound == tracks.end()) return Transcript{};  // nothing to hear: no words, no language
    if (!sound->decodable)
        return makeError(ErrorKind::unsupported, "The sound of “" + path + "” can't be read.");

    auto recognition = recognizer.begin();
    if (!recognition) return recognition.error();
    const int rate = recognizer.sampleRate();
    auto opened = av::MediaReader::openAudio(path, sound->streamIndex, sound->range, {rate, 1});
    if (!opened) return opened.error();
    std::shared_ptr<av::MediaReader> reader = std::move(*opened);
    auto guard = StallGuard::watch(reader, StallGuard::readTimeout, options.guard);
    std::stop_callback stopReading(options.stop, [reader] { reader->cancel(); });

    // The sound goes to the recogniser as it is read: nothing queues up, so memory stays flat however
    // long the file.
    std::vector<std::int16_t> samples;
    std::int64_t fed = 0;
    for (;;) {
        auto buffer = reader->nextAudio();
        if (!buffer) {
            guard->stop();
            if (guard->stalled())
                return makeError(ErrorKind::failed, "Reading the sound of “" + path + "” stalled.");
            if (options.stop.stop_requested()) return makeError(ErrorKind::cancelled, "The transcription was stopped.");
            return buffer.error();
        }
        if (!*buffer) break;
        // Only the reads are watched: the recogniser may take its time over what was read (ending a long
        // utterance does the most, and more on a busy machine), and that is no stalled read.
        guard->touch();
        guard->rest();
        const av::AudioBuffer& read = **buffer;
        samples.resize(static_cast<std::size_t>(read.frames));
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = clipped(read.samples[i * static_cast<std::size_t>(read.channels)]);
        if (auto taken = (*recognition)->feed(samples); !taken) {
            guard->stop();
            return taken.error();
        }
        guard->touch();
        fed += read.frames;
        if (options.progress && sound->range.duration > 0)
            options.progress(std::min(1.0, static_cast<double>(fed) / rate / sound->range.duration));
    }
    guard->stop();
    if (options.stop.stop_requested()) return makeError(ErrorKind::cancelled, "The transcription was stopped.");

    auto heard = (*recognition)->finish();
    if (!heard) return heard.error();
    Transcript transcript;
    transcript.language = recognizer.language();
    for (const RecognizedWord& word : *heard) {
        std::string text = trimmed(word.text);
        if (text.empty()) continue;
        // The recogniser counts from the first sample it was fed, which is the start of the track's range.
        transcript.words.push_back({sound->range.start + word.start, sound->range.start + word.end, std::move(text)});
    }
    std::stable_sort(transcript.words.begin(), transcript.words.end(),
                     [](const Transcript::Word& a, const Transcript::Word& b) { return a.start < b.start; });
    return transcript;
}

}  // namespace lumivane
