#include "platform/dispatch/DispatchQueue.h"

#include <malloc.h>
#include <pthread.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivane {

// Shared between the queue and its workers (or, for a queue made on another, the turns queued there), so
// that they outlive the queue safely when the last owner of the queue lets go of it from inside its work.
struct DispatchQueue::State {
    std::string label;
    int maxWorkers = 1;
    std::chrono::milliseconds idleLifetime{0};
    std::shared_ptr<DispatchQueue> target;  // set for a queue made on another

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    int running = 0;                        // work items under way
    std::condition_variable drained;        // nothing queued, nothing running
    std::vector<std::thread> workers;       // started and not yet joined
    std::vector<std::thread::id> finished;  // workers that have left their loop, to be joined
    int idle = 0;                           // workers waiting for work
    bool turnQueued = false;                // a queue made on another: a turn waits or runs on the target
};

namespace {

// The queue whose worker the current thread is, and the queue made on another whose work it runs now.
thread_local const DispatchQueue::State* currentQueueState = nullptr;
thread_local const DispatchQueue::State* currentTurnState = nullptr;

std::atomic<bool> processClosing{false};

// Every queue that exists, for finishAll().
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<DispatchQueue::State>>& registry() {
    static std::vector<std::weak_ptr<DispatchQueue::State>> queues;
    return queues;
}

void finishAllAtExit() { DispatchQueue::finishAll(); }

void enlist(const std::shared_ptr<DispatchQueue::State>& state) {
    // Registered once, with the first queue: the application object's destruction then waits too.
    static const bool atExit = [] {
        qAddPostRoutine(finishAllAtExit);
        return true;
    }();
    (void)atExit;
    std::lock_guard lock(registryMutex());
    auto& queues = registry();
    // The queues gone are dropped whenever the list has doubled since the last time: a queue costs the
    // same however many exist (a program with thousands of files open has a grabber's queue per file).
    static std::size_t pruneAt = 64;
    if (queues.size() >= pruneAt) {
        std::erase_if(queues, [](const auto& queue) { return queue.expired(); });
        pruneAt = std::max<std::size_t>(64, 2 * queues.size());
    }
    queues.push_back(state);
}

// After one work item: what it held goes before the queue counts as drained, then finishAll() hears of it.
void finishedOne(DispatchQueue::State& state, std::function<void()>& done) {
    done = nullptr;
    std::lock_guard lock(state.mutex);
    if (--state.running == 0 && state.work.empty()) state.drained.notify_all();
}

void nameThisThread(const std::string& label) {
    // Linux allows 15 characters plus the terminating zero.
    const std::string shortName = label.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

void runLogged(const std::string& label, std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: work threw an exception: %s\n", label.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: work threw an exception\n", label.c_str());
    }
}

void runWorker(std::shared_ptr<DispatchQueue::State> state) {
    nameThisThread(state->label);
    currentQueueState = state.get();
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(state->mutex);
            ++state->idle;
            const bool woken = state->wake.wait_for(lock, state->idleLifetime,
                                                    [&] { return state->stopping || !state->work.empty(); });
            --state->idle;
            if (state->work.empty()) {
                if (woken && !state->stopping) continue;
                // Stopping with everything queued run, or idle for its whole lifetime: this worker ends.
                state->finished.push_back(std::this_thread::get_id());
                break;
            }
            next = std::move(state->work.front());
            state->work.pop_front();
            ++state->running;
        }
        runLogged(state->label, next);
        finishedOne(*state, next);
    }
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // A burst of work is over: what it freed goes back to the system instead of staying in the heaps.
    // (Under AddressSanitizer the heaps are the sanitizer's, and glibc's, never set up, can't be trimmed.)
    malloc_trim(0);
#endif
}

// Joins the workers that have left their loop. Called without the lock held.
void joinFinished(std::vector<std::thread>& leaving) {
    for (std::thread& worker : leaving)
        if (worker.joinable()) worker.join();
}

// Under the lock: takes out of `workers` those that have left their loop.
std::vector<std::thread> takeFinished(DispatchQueue::State& state) {
    std::vector<std::thread> leaving;
    if (state.finished.empty()) return leaving;
    for (auto it = state.workers.begin(); it != state.workers.end();) {
        if (std::find(state.finished.begin(), state.finished.end(), it->get_id()) != state.finished.end()) {
            leaving.push_back(std::move(*it));
            it = state.workers.erase(it);
        } else {
            ++it;
        }
    }
    state.finished.clear();
    return leaving;
}

void queueTurn(const std::shared_ptr<DispatchQueue::State>& state);

// One turn of a queue made on another, on one of the target's workers: runs the next item, then queues the
// next turn behind whatever else the target has, or ends the turns when nothing is left.
void runTurn(const std::shared_ptr<DispatchQueue::State>& state) {
    std::function<void()> next;
    {
        std::lock_guard lock(state->mutex);
        if (state->work.empty()) {
            state->turnQueued = false;
            return;
        }
        next = std::move(state->work.front());
        state->work.pop_front();
        ++state->running;
    }
    const DispatchQueue::State* outer = currentTurnState;
    currentTurnState = state.get();
    nameThisThread(state->label);
    runLogged(state->label, next);
    finishedOne(*state, next);
    nameThisThread(state->target->label());
    currentTurnState = outer;
    bool more;
    {
        std::lock_guard lock(state->mutex);
        more = !state->work.empty();
        if (!more) state->turnQueued = false;
    }
    if (more) queueTurn(state);
}

void queueTurn(const std::shared_ptr<DispatchQueue::State>& state) {
    state->target->async([state] { runTurn(state); });
}

// Ends the idle workers of every queue that has nothing left to do, and waits for them: a thread that drew
// text keeps font caches of its own, which it frees as it ends only while the application's statics are
// there (ended later, by a queue kept in a static, it would leave them behind). From here on the queue
// starts a worker for work that still comes, which ends once that is done.
void endIdleWorkers(const std::vector<std::shared_ptr<DispatchQueue::State>>& queues) {
    const auto self = std::this_thread::get_id();
    for (const auto& queue : queues) {
        if (queue->target) continue;
        std::vector<std::thread> leaving;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->running > 0 || !queue->work.empty()) continue;  // left to the queue's own end
            queue->stopping = true;
            for (auto it = queue->workers.begin(); it != queue->workers.end();) {
                if (it->get_id() == self) {
                    ++it;
                    continue;
                }
                leaving.push_back(std::move(*it));
                it = queue->workers.erase(it);
            }
        }
        queue->wake.notify_all();
        std::vector<std::thread::id> ids;
        for (const std::thread& worker : leaving) ids.push_back(worker.get_id());
        joinFinished(leaving);
        // Each noted itself as finished on its way out.
        std::lock_guard lock(queue->mutex);
        std::erase_if(queue->finished, [&](std::thread::id id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
    }
}

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label) {
    return std::make_shared<DispatchQueue>(PrivateTag{}, std::move(label), 1, defaultIdleLifetime, nullptr);
}

std::shared_ptr<DispatchQueue> DispatchQueue::concurrent(std::string label, int maxConcurrent,
                                                         std::chrono::milliseconds idleLifetime) {
    return std::make_shared<DispatchQueue>(PrivateTag{}, std::move(label), maxConcurrent < 1 ? 1 : maxConcurrent,
                                           idleLifetime, nullptr);
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label, std::shared_ptr<DispatchQueue> target) {
    if (!target) return serial(std::move(label));
    return std::make_shared<DispatchQueue>(PrivateTag{}, std::move(label), 1, defaultIdleLifetime, std::move(target));
}

DispatchQueue::DispatchQueue(PrivateTag, std::string label, int workers, std::chrono::milliseconds idleLifetime,
                             std::shared_ptr<DispatchQueue> target)
    : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    state_->maxWorkers = workers;
    state_->idleLifetime = idleLifetime;
    state_->target = std::move(target);
    enlist(state_);
}

DispatchQueue::~DispatchQueue() {
    if (state_->target) return;  // its turns hold the state and run what is queued
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        workers = std::move(state_->workers);
        state_->workers.clear();
    }
    state_->wake.notify_all();
    const auto self = std::this_thread::get_id();
    for (auto& worker : workers) {
        if (worker.get_id() == self)
            worker.detach();  // dropped from inside its own work: it finishes the queue and ends by itself
        else
            worker.join();
    }
}

const std::string& DispatchQueue::label() const { return state_->label; }

void DispatchQueue::async(std::function<void()> work) {
    if (!work)
        return;
    if (state_->target) {
        bool startTurns = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->work.push_back(std::move(work));
            startTurns = !state_->turnQueued;
            state_->turnQueued = true;
        }
        if (startTurns) queueTurn(state_);
        return;
    }
    std::vector<std::thread> leaving;
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(work));
        leaving = takeFinished(*state_);
        // Every item waiting beyond the idle workers gets a worker of its own, up to the limit.
        const int live = static_cast<int>(state_->workers.size());
        if (static_cast<int>(state_->work.size()) > state_->idle && live < state_->maxWorkers)
            state_->workers.emplace_back(runWorker, state_);
    }
    state_->wake.notify_one();
    joinFinished(leaving);
}

void DispatchQueue::sync(const std::function<void()>& work) {
    if (!work)
        return;
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

bool DispatchQueue::isCurrent() const {
    return currentQueueState == state_.get() || currentTurnState == state_.get();
}

int DispatchQueue::threadCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->workers.size() - state_->finished.size());
}

bool DispatchQueue::closing() { return processClosing.load(); }

bool DispatchQueue::finishAll(std::chrono::milliseconds limit) {
    processClosing.store(true);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Work of one queue may give work to another: repeat until a whole pass finds every queue idle.
    for (;;) {
        std::vector<std::shared_ptr<State>> queues;
        {
            std::lock_guard lock(registryMutex());
            for (const auto& weak : registry())
                if (auto queue = weak.lock(); queue && queue.get() != currentQueueState)
                    queues.push_back(std::move(queue));
        }
        bool allIdle = true;
        std::string busy;
        for (const auto& queue : queues) {
            std::unique_lock lock(queue->mutex);
            const auto isIdle = [&] { return queue->running == 0 && queue->work.empty(); };
            if (isIdle())
                continue;
            allIdle = false;
            if (!queue->drained.wait_until(lock, deadline, isIdle))
                busy += (busy.empty() ? "" : ", ") + queue->label;
        }
        if (!busy.empty()) {
            std::fprintf(stderr, "Work still running at the end: %s\n", busy.c_str());
            return false;
        }
        if (allIdle) {
            endIdleWorkers(queues);
            return true;
        }
    }
}

}  // namespace lumivane
