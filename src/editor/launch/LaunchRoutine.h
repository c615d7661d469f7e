#pragma once

#include <QObject>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/launch/LaunchArguments.h"
#include "editor/launch/LaunchHooks.h"
#include "editor/launch/LaunchTask.h"

class QWidget;

namespace lumivane {

class EditorModel;
class SceneTagStore;
class ThemeStore;
class Transcripts;

// The editor's launch routine: started once, shortly after the editor is made, it does one of three
// things.
//
//   "--open" file    opens the file, then runs the switch chain of scripted-run checks below
//   "--selftest"     nothing more (the self-test runs on its own)
//   otherwise        waits while the application is still launching (at most 100 waits of 20 ms), then
//                    restores the last session (which skips itself when documents arrived at launch)
//
// The switch chain, in this fixed order: 1 "--seek", 2 "--pps", 3 "--rows", 4 "--select-first",
// 5 "--reverse-first", 6 "--edit-marker", 7 "--loop-test" (ends the process), 8 "--scrub-test" (first
// stage), 9 "--show-export", 10 "--show-agents", 11 "--import-test", 12 "--switch-theme",
// 13 "--scrub-test" (second stage, after 12 s), 14 "--media-menu", 15 "--toggle-time", 16 "--scenes",
// 17 "--transcribe", 18 "--play", 19 "--captions-test", 20 "--handoff-test", 21 "--magic",
// 22 "--magic-ask", 23 "--magic-note", 24 "--magic-local", 25 "--magic-ai", 26 "--curve-menu",
// 27 "--queue-exports", 28 "--viewer-fullscreen". A check whose switch is absent or does not count is
// passed over at once. The places that other parts of the program provide (LaunchHooks) are passed
// over while they are empty.
//
// While the chain runs the editor is in its scripted-run state: autosave never writes the "--open" file
// (Save still does), and the changes are let go with the run. A run started with "--open" never touches
// the person's recovery file, "recoveryFor" or "lastSession". Checks go on editing after the chain has
// ended (an import's check, a hand-off, an assistant's run), so when any check's switch is on the
// command line the state lasts for the rest of the process; with "--open" alone (or with "--play") the
// program is an ordinary session again once the chain has ended.
//
// Waits are timer steps on the main thread (precise timers), never nested event loops: the interface,
// playback and the tool server go on meanwhile, and quitting during a wait simply drops the routine.
// After cancel() every later wait ends at the next turn of the event loop.
//
// Report lines go to standard error (see LaunchReport.h). Checks are free functions taking the routine
// (PlaybackChecks.h, PanelChecks.h, ImportCheck.h, AnalysisChecks.h, HandoffCheck.h, ExportChecks.h; the
// captions check is the application's, through LaunchHooks); what they share is here.
//
// Thread contract: main thread only.
class LaunchRoutine : public QObject {
    Q_OBJECT

public:
    // A wait of the routine: resumes the coroutine from the event loop after the time has passed.
    class Pause {
    public:
        Pause(LaunchRoutine& routine, int milliseconds) : routine_(routine), milliseconds_(milliseconds) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { routine_.resumeAfter(milliseconds_, waiting); }
        void await_resume() const noexcept {}

    private:
        LaunchRoutine& routine_;
        int milliseconds_;
    };

    // A wait for work that ends elsewhere: `start` is called with a `done` function that the work calls
    // once, from any thread, with its result; the coroutine goes on with it on the main thread at a later
    // turn of the event loop (never inside `start`). A routine that is gone by then resumes nothing.
    template <class T>
    class Completion {
    public:
        using Done = std::function<void(T)>;
        Completion(std::weak_ptr<const bool> alive, std::function<void(Done)> start)
            : alive_(std::move(alive)), start_(std::move(start)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            start_([alive = alive_, slot = slot_, waiting](T value) {
                *slot = std::move(value);
                resumeOnMain(alive, waiting);
            });
        }
        T await_resume() { return std::move(**slot_); }

    private:
        std::weak_ptr<const bool> alive_;
        std::function<void(Done)> start_;
        std::shared_ptr<std::optional<T>> slot_ = std::make_shared<std::optional<T>>();
    };

    LaunchRoutine(EditorModel& model, std::shared_ptr<const LaunchHooks> hooks, QObject* parent = nullptr);
    ~LaunchRoutine() override;

    // Begins the routine; later calls do nothing.
    void start();
    // Every wait from now on ends at once (at the next turn of the event loop); the steps still run.
    void cancel();
    bool started() const { return started_; }
    // The routine has reached its end (a check that ended the process leaves it unfinished).
    bool finished() const { return routine_.done() && started_; }
    bool chainRunning() const { return chainRunning_; }

    // --- What the checks use ------------------------------------------------------------------------
    EditorModel& model() const { return model_; }
    const LaunchArguments& arguments() const { return arguments_; }
    const LaunchHooks& hooks() const { return *hooks_; }
    // The transcript and scene-tag stores the analysis checks use (the hooks', else the shared ones).
    Transcripts& transcripts() const;
    SceneTagStore& sceneTags() const;
    // A wait of `seconds` (times the hooks' time scale).
    Pause sleep(double seconds);
    // Monotonic seconds.
    double clock() const;
    // `seconds` times the time scale: the length of a measuring span.
    double scaled(double seconds) const { return seconds * hooks_->timeScale; }
    void report(const std::string& text) const;
    // The main window (LaunchHooks::mainWindow); none when there is no such window.
    QWidget* mainWindow() const;
    ThemeStore& themes() const;
    // Ends the process with the status; the chain stops after the check that asked.
    void exitProcess(int status);
    bool ended() const { return ended_; }
    // Runs a task alongside the chain (checks that go on after it has moved on); it lives as long as the
    // routine.
    void spawn(LaunchTask task);
    // Whether a task run alongside the chain is still running.
    bool spawnedRunning() const;
    // Resumes the coroutine at the next turn of the event loop (unless the routine has gone by then).
    void resumeSoon(std::coroutine_handle<> waiting);
    // Waits for work that reports back through a callback (see Completion).
    template <class T>
    Completion<T> completion(std::function<void(std::function<void(T)>)> start) const {
        return Completion<T>(alive_, std::move(start));
    }
    // Runs blocking work on the launch checks' own background queue ("lumivane.launch") and waits for its
    // result.
    template <class T>
    Completion<T> background(std::function<T()> work) const {
        return completion<T>([work = std::move(work)](std::function<void(T)> done) {
            runInBackground([work, done = std::move(done)] { done(work()); });
        });
    }
    // Whether any check of the chain has its switch on the command line ("--play" is no check).
    static bool hasCheckSwitch(const LaunchArguments& arguments);

private:
    static void resumeOnMain(std::weak_ptr<const bool> alive, std::coroutine_handle<> waiting);
    static void runInBackground(std::function<void()> work);
    void resumeAfter(int milliseconds, std::coroutine_handle<> waiting);
    LaunchTask run();
    LaunchTask chain();
    LaunchTask provided(const LaunchHooks::Check& check);

    EditorModel& model_;
    std::shared_ptr<const LaunchHooks> hooks_;
    LaunchArguments arguments_;
    LaunchTask routine_;
    std::vector<LaunchTask> spawned_;
    std::map<std::uint64_t, std::coroutine_handle<>> waiting_;  // pending waits by number
    std::uint64_t nextWait_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
    bool chainRunning_ = false;
    bool ended_ = false;
    // Lives as long as the routine: completions that end after it resume nothing.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace lumivane
