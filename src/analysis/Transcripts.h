#pragma once

#include <QObject>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/Transcript.h"
#include "media/StallGuard.h"
#include "model/Result.h"

namespace lumivane {

class SpeechRecognizer;

// The transcripts of the media files of the running program: kept in memory by file path, cached as one
// small JSON file per version of a media file in the "Transcripts" folder (named by cacheFileName, so a
// changed file is transcribed afresh), and made in the background, one file at a time, on the queue
// "lumivane.transcribe". Callers wait for a transcript with a time limit.
//
// Transcription needs the recogniser's model files (available()); without them the store reads cached
// transcripts but never starts work: enqueue does nothing and ready gives what the cache has, else none.
//
// Per path, the published state (states(), statesChanged on every change) is none (never asked for, or
// forgotten), waiting (queued, or asked for again while a forgotten run still goes on), working, ready or
// failed (the last run gave nothing; asking again retries). forget() cannot stop a running transcription:
// the run is marked stale instead and its result is not kept; its waiters get that result, unless the file
// was asked for again meanwhile: then it runs again afterwards (at the back of the queue) and the waiters
// wait for that run.
//
// Waiters are callbacks, each called exactly once on the main thread with the transcript or with none (a
// failure, or the limit passed first), in the order they arrived.
//
// Thread contract: main thread only, every member except transcribe(), which blocks and runs anywhere.
// Results of runs come back through the main loop and are dropped once the store is gone.
class Transcripts : public QObject {
    Q_OBJECT

public:
    enum class State { waiting, working, ready, failed };
    using Waiter = std::function<void(std::shared_ptr<const Transcript>)>;
    // Runs work on the main thread once the delay has passed (default: runOnMainAfter).
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // What the store stands on; each left empty takes the program's own.
    struct Setup {
        std::shared_ptr<SpeechRecognizer> recognizer;       // PocketSphinx with the packaged model
        std::function<std::filesystem::path()> cacheFolder;  // the "Transcripts" application folder (not made)
        Scheduler schedule;                                   // waiters' time limits
        StallGuard::Options guard;                            // how runs watch their reads
    };

    // How one transcription runs.
    struct RunOptions {
        std::stop_token stop;                   // a stop ends the run with an error of kind cancelled
        std::function<void(double)> progress;   // seconds of sound read ÷ duration; called on the run's thread
        StallGuard::Options guard;              // the read's watchdog (tests force stalls through it)
    };

    // The program's one store, made on first use (its work stops when the application quits).
    static Transcripts& shared();

    explicit Transcripts(Setup setup = {}, QObject* parent = nullptr);
    ~Transcripts() override;

    // Whether transcription can run here (the recogniser's model files are present). Callers pick the
    // sentence they show from it.
    bool available() const;
    // The recogniser the store's runs use (any thread may use it; the "--transcribe" check times a run with
    // it outside the queue, through transcribe()).
    const std::shared_ptr<SpeechRecognizer>& recognizer() const { return setup_.recognizer; }

    const std::map<std::string, State>& states() const { return states_; }
    // The file's transcript without starting work: from memory, else from its cache file (then kept in
    // memory, without a state). A miss is not remembered. Null when there is none.
    std::shared_ptr<const Transcript> transcript(const std::string& path);
    // ready when the transcript is in memory, else the published state, else none.
    std::optional<State> state(const std::string& path) const;
    // The search text of the file's transcript (Transcript::searchText), for searching it by phrase: made
    // with the transcript when it is read or transcribed and let go with it, so no search makes it and none
    // finds the words of a transcript since replaced. Null without a transcript (looked up as transcript()).
    // A library search asks for every asset at each keystroke, so a file found to have no cache file is
    // remembered and not looked for again until the store makes or reads its transcript, forgets it or is
    // asked to enqueue it, or checkCacheFolder() finds the folder changed. Nothing is remembered before the
    // first checkCacheFolder().
    std::shared_ptr<const std::string> searchText(const std::string& path);
    // One look at the cache folder, made before a round of searchText() calls: unless the folder is as it was
    // at the look before (no file made, renamed or removed in it since, nor the folder replaced or moved),
    // the files remembered as having no cache file are forgotten, so that a cache file put there since, by
    // this program or another, is found.
    void checkCacheFolder();
    // Whether searchText() remembers that the file has no cache file.
    bool remembersMissing(const std::string& path) const { return missing_.count(path) != 0; }

    // Asks for a transcript and returns at once: nothing when known or running; from the cache file when
    // it decodes; else queued (at the front with `front`; a queued file moves there) and the pump runs.
    void enqueue(const std::string& path, bool front);
    // The transcript at once when there is one; none at once without the model or after a failed run;
    // otherwise the file goes to the front of the queue and the waiter waits at most `limit` seconds.
    void ready(const std::string& path, double limit, Waiter waiter);
    // Adds a waiter for the file; after `limit` seconds every waiter of the file still waiting gets none.
    // Callers enqueue the file at the front first.
    void addWaiter(Waiter waiter, const std::string& path, double limit);
    // Every waiter of the file gets none now; the run goes on.
    void timeOut(const std::string& path);
    // Reload from Disk: the transcript and the state go; a running transcription of the file becomes
    // stale. The queue, the waiters and the cache file stay.
    void forget(const std::string& path);
    // The pump: starts the first queued file unless one is running.
    void startNext();
    // A run's end (none: it failed).
    void finish(const std::string& path, std::shared_ptr<const Transcript> result);
    // Writes the cache file; a failure is ignored.
    void save(const Transcript& transcript, const std::string& path);
    // The cache folder, made (with its parents) when missing; a failure shows later as a failed write.
    std::filesystem::path cacheFolder() const;
    // The file's cache file ("<cacheFileName>.json" in the cache folder). Nothing is made here: a lookup
    // that finds no transcript costs a look at the media file's attributes and a failed open, no more.
    std::filesystem::path cacheFile(const std::string& path) const;
    // How far the running transcription of the file has got (0 to 1); none unless it is the working file.
    std::optional<double> progress(const std::string& path) const;
    // Quitting: the running transcription is told to stop (it keeps nothing) and no other starts.
    void stop();

    const std::deque<std::string>& queue() const { return queue_; }
    const std::optional<std::string>& working() const { return working_; }
    bool isStale(const std::string& path) const { return stale_.count(path) != 0; }
    std::size_t waiterCount(const std::string& path) const;

    // Transcribes the first sound track of the file: its sound is read at the recogniser's rate in mono,
    // clipped to 16 bits and fed as it is read, under a stall guard of StallGuard::readTimeout seconds for
    // each read (the recogniser's time over what was read is not counted).
    // A file without sound gives no words and language "". Fails when the file or its sound can't be read,
    // the recogniser fails, the read stalls (a stall is a failure, never a partial transcript) or the run is
    // stopped. Blocks; any thread.
    static Result<Transcript> transcribe(const std::string& path, SpeechRecognizer& recognizer,
                                         const RunOptions& options = {});

signals:
    void statesChanged();

private:
    void setState(const std::string& path, std::optional<State> state);
    void resumeWaiters(const std::string& path, const std::shared_ptr<const Transcript>& result);
    void remember(const std::string& path, std::shared_ptr<const Transcript> transcript);
    struct Known;
    // The file's transcript read from its cache file into memory, or null; a missing cache file is
    // remembered when noteMissing is set (see searchText).
    const Known* load(const std::string& path, bool noteMissing);

    Setup setup_;
    std::map<std::string, State> states_;
    // A transcript in memory and its search text, made together.
    struct Known {
        std::shared_ptr<const Transcript> transcript;
        std::shared_ptr<const std::string> searchText;
    };
    std::map<std::string, Known> made_;
    // The cache folder as checkCacheFolder() last saw it.
    struct FolderLook {
        std::string path;
        bool exists = false;
        std::uint64_t device = 0, number = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        // Changed so lately that a file made in it now might leave its times as they are (they move in
        // steps of a clock tick, or of seconds on some file systems): what is remembered after this look
        // is dropped at the next.
        bool recent = false;
        bool sameFolderAs(const FolderLook& other) const;
    };
    std::optional<FolderLook> folderLook_;
    // Files without a cache file when last looked for, while the folder stays as folderLook_ saw it.
    std::unordered_set<std::string> missing_;
    std::deque<std::string> queue_;
    std::optional<std::string> working_;
    std::map<std::string, std::vector<Waiter>> waiters_;
    std::set<std::string> stale_;
    std::optional<std::stop_source> running_;  // the working file's run
    double progress_ = 0;
    bool stopped_ = false;
};

}  // namespace lumivane
