/*
 * Drives a launch through coroutines: start() runs run(), which either opens the "--open" file and
 * walks through chain(), or restores the last session unless "--selftest" is given. A timed wait
 * parks its coroutine handle in waiting_ until a timer resumes it, and cancel() wakes the parked
 * ones early. Tasks that outlast their place in the chain are owned by spawned_. The hooks can
 * replace the stores, the report output, the window and the exit; what they leave empty falls back
 * to the shared or application-wide one.
 */
#include "editor/launch/LaunchRoutine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "editor/WindowLookup.h"
#include "editor/launch/AnalysisChecks.h"
#include "editor/launch/ExportChecks.h"
#include "editor/launch/HandoffCheck.h"
#include "editor/launch/ImportCheck.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/PanelChecks.h"
#include "editor/launch/PlaybackChecks.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// The restore waits while the application is still launching: at most this many waits of 20 ms.
constexpr int launchingChecks = 100;
// With launchingChecks this makes at most about 2 s at a time scale of 1.
constexpr double launchingCheckSeconds = 0.02;

// The switches of the chain's checks: with any of them the scripted-run state outlasts the chain.
constexpr const char* checkSwitches[] = {
    "--seek",          "--pps",          "--rows",         "--select-first", "--reverse-first",  "--edit-marker",
    "--loop-test",     "--scrub-test",   "--show-export",  "--show-agents",  "--import-test",    "--switch-theme",
    "--media-menu",    "--toggle-time",  "--scenes",       "--transcribe",   "--captions-test",  "--handoff-test",
    "--magic",         "--magic-ask",    "--magic-note",   "--magic-local",  "--magic-ai",       "--curve-menu",
    "--queue-exports", "--viewer-fullscreen"};

}  // namespace

// A null hooks pointer is replaced by an empty set, so the rest of the class can dereference
// hooks_ without a test.
LaunchRoutine::LaunchRoutine(EditorModel& model, std::shared_ptr<const LaunchHooks> hooks, QObject* parent)
    : QObject(parent),
      model_(model),
      hooks_(hooks ? std::move(hooks) : std::make_shared<const LaunchHooks>()),
      arguments_(model.arguments()) {}

LaunchRoutine::~LaunchRoutine() {
    // The coroutines go first; their waits' timers belong to this object and go with it.
    routine_ = LaunchTask();
    spawned_.clear();
}

void LaunchRoutine::start() {
    // A second call does nothing, so the running task is not replaced.
    if (started_) return;
    started_ = true;
    routine_ = run();
    routine_.start();
}

// Does not destroy the coroutines: the pending waits end early and later ones take no time, so the
// checks run on without pauses.
void LaunchRoutine::cancel() {
    cancelled_ = true;
    // The map is emptied before anything resumes, so timers still pending find no entry under
    // their number and can't resume the same handle a second time.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const auto& [number, handle] : waiting) resumeSoon(handle);
}

LaunchRoutine::Pause LaunchRoutine::sleep(double seconds) {
    if (hooks_->waited) hooks_->waited(seconds);
    // Negative waits become 0, and the result is rounded to whole milliseconds: 0.002 s is 2 ms,
    // but at a time scale of 0.1 it is 0.2 ms and rounds to 0.
    const double milliseconds = cancelled_ ? 0 : std::max(0.0, scaled(seconds) * 1000);
    return Pause(*this, static_cast<int>(std::lround(milliseconds)));
}

void LaunchRoutine::resumeAfter(int milliseconds, std::coroutine_handle<> waiting) {
    if (cancelled_) {
        resumeSoon(waiting);
        return;
    }
    // A number for each wait ties a timer to the wait it was made for, even when the same
    // coroutine waits again later.
    const std::uint64_t number = nextWait_++;
    waiting_[number] = waiting;
    // A coarse timer may be off by about 5 percent, which would shift the timed steps of the
    // longer waits.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, [this, number] {
        const auto found = waiting_.find(number);
        if (found == waiting_.end()) return;  // cancelled: resumed already
        const auto handle = found->second;
        // The entry must go before the resume: the coroutine can start its next wait inside
        // resume() and so change the map.
        waiting_.erase(found);
        handle.resume();
    });
}

// Resumes from the event loop, so the caller returns before the coroutine runs. With this object
// as context, the call is dropped if the routine is destroyed first.
void LaunchRoutine::resumeSoon(std::coroutine_handle<> waiting) {
    QTimer::singleShot(0, this, [waiting] { waiting.resume(); });
}

void LaunchRoutine::resumeOnMain(std::weak_ptr<const bool> alive, std::coroutine_handle<> waiting) {
    runOnMain([alive = std::move(alive), waiting] {
        // Tested on the main thread just before resuming; once the token has expired, the handle
        // is left alone.
        if (!alive.expired()) waiting.resume();
    });
}

void LaunchRoutine::runInBackground(std::function<void()> work) {
    // Made at first use and shared by all routines, so background work runs one piece after
    // another.
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.launch");
    queue->async(std::move(work));
}

bool LaunchRoutine::hasCheckSwitch(const LaunchArguments& arguments) {
    return std::any_of(std::begin(checkSwitches), std::end(checkSwitches),
                       [&](const char* word) { return arguments.has(word); });
}

Transcripts& LaunchRoutine::transcripts() const {
    return hooks_->transcripts ? *hooks_->transcripts : Transcripts::shared();
}

SceneTagStore& LaunchRoutine::sceneTags() const {
    return hooks_->sceneTags ? *hooks_->sceneTags : SceneTagStore::shared();
}

double LaunchRoutine::clock() const {
    // A steady clock, so a change of the system time can't distort a measured span. Only
    // differences between two readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LaunchRoutine::report(const std::string& text) const {
    if (hooks_->report)
        hooks_->report(text);
    else
        writeToStandardError(text);
}

QWidget* LaunchRoutine::mainWindow() const {
    return hooks_->mainWindow ? hooks_->mainWindow() : applicationMainWindow();
}

ThemeStore& LaunchRoutine::themes() const { return hooks_->themes ? *hooks_->themes : ThemeStore::shared(); }

void LaunchRoutine::exitProcess(int status) {
    // Set first, because QCoreApplication::exit returns to its caller and a hook may too; chain()
    // reads the flag after the loop check and stops there.
    ended_ = true;
    if (hooks_->exit)
        hooks_->exit(status);
    else
        QCoreApplication::exit(status);
}

void LaunchRoutine::spawn(LaunchTask task) {
    // Stored before it starts, so the routine owns the task from its first step. A finished task
    // is not taken out here; spawnedRunning() asks each one whether it is done.
    spawned_.push_back(std::move(task));
    spawned_.back().start();
}

bool LaunchRoutine::spawnedRunning() const {
    return std::any_of(spawned_.begin(), spawned_.end(), [](const LaunchTask& task) { return !task.done(); });
}

LaunchTask LaunchRoutine::run() {
    model_.scheduleRebuild();
    if (const auto file = arguments_.path("--open")) {
        // A file that can't be opened reports itself; the chain runs on whatever is open then.
        model_.open(*file);
        co_await chain();
        co_return;
    }
    if (arguments_.has("--selftest")) co_return;
    // The loop has no early end: once the launching hook answers false, the passes left only ask
    // again, without waiting.
    for (int i = 0; i < launchingChecks; ++i)
        if (hooks_->launching && hooks_->launching()) co_await sleep(launchingCheckSeconds);
    model_.restoreLastSession();
}

// A check that another part of the program provides, when it has been provided.
LaunchTask LaunchRoutine::provided(const LaunchHooks::Check& check) {
    // An empty hook finishes at once, so the chain needs no tests. The reference stays valid
    // across the wait because it points into hooks_, which this object holds.
    if (check) co_await check(*this);
}

// An awaited check finishes before the next one begins. The ones called plainly return at once,
// and the import and hand-off checks continue from their callbacks while later checks run, so the
// order of the lines is also the order in which the checks affect the model.
LaunchTask LaunchRoutine::chain() {
    chainRunning_ = true;
    model_.setScriptedRun(true);
    co_await seekCheck(*this);           // 1
    co_await zoomCheck(*this);           // 2
    co_await rowsCheck(*this);           // 3
    selectFirstCheck(*this);             // 4
    reverseFirstCheck(*this);            // 5
    co_await editMarkerCheck(*this);     // 6
    co_await loopCheck(*this);           // 7
    if (ended_) co_return;
    co_await scrubCheck(*this);          // 8
    showExportCheck(*this);              // 9
    showAgentsCheck(*this);              // 10
    importCheck(*this);                  // 11
    co_await switchThemeCheck(*this);    // 12
    co_await filmstripCheck(*this);      // 13
    co_await mediaMenuCheck(*this);      // 14
    co_await toggleTimeCheck(*this);     // 15
    co_await scenesCheck(*this);         // 16
    co_await transcribeCheck(*this);     // 17
    // This switch is not among checkSwitches, so with just "--open" and "--play" the scripted-run
    // state ends with the chain while playback goes on.
    if (arguments_.has("--play")) model_.play();  // 18
    co_await provided(hooks_->captionsTest);  // 19
    handoffCheck(*this);                 // 20
    co_await provided(hooks_->magic);         // 21
    co_await provided(hooks_->magicAsk);      // 22
    co_await provided(hooks_->magicNote);     // 23
    co_await provided(hooks_->magicLocal);    // 24
    co_await provided(hooks_->magicAI);       // 25
    co_await curveMenuCheck(*this);      // 26
    queueExportsCheck(*this);            // 27
    co_await viewerFullScreenCheck(*this);  // 28
    // Checks that go on after the chain keep editing: their changes stay out of the "--open" file.
    if (!hasCheckSwitch(arguments_)) model_.setScriptedRun(false);
    // Covers the chain alone; tasks still at work in spawned_ are answered for by
    // spawnedRunning().
    chainRunning_ = false;
}

}  // namespace lumivane
