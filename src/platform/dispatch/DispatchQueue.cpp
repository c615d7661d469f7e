#include "platform/dispatch/DispatchQueue.h"

#include <pthread.h>

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivane {

// Shared between the queue and its workers, so a worker outlives the queue safely when the last owner of
// the queue lets go of it from inside its own work.
struct DispatchQueue::State {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    int running = 0;               // work items under way
    std::condition_variable idle;  // nothing queued, nothing running
    std::vector<std::thread> workers;
};

namespace {

// The queue whose work the current thread is running, if any.
thread_local const DispatchQueue::State* currentQueueState = nullptr;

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
    std::erase_if(queues, [](const auto& queue) { return queue.expired(); });
    queues.push_back(state);
}

void nameThisThread(const std::string& label) {
    // Linux allows 15 characters plus the terminating zero.
    const std::string shortName = label.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

void runWorker(std::shared_ptr<DispatchQueue::State> state) {
    nameThisThread(state->label);
    currentQueueState = state.get();
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty())
                return;  // stopping, and everything queued has run
            next = std::move(state->work.front());
            state->work.pop_front();
            ++state->running;
        }
        try {
            next();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: work threw an exception: %s\n", state->label.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: work threw an exception\n", state->label.c_str());
        }
        next = nullptr;  // what the work held goes before the queue counts as idle
        std::lock_guard lock(state->mutex);
        if (--state->running == 0 && state->work.empty())
            state->idle.notify_all();
    }
}

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label) {
    return std::make_shared<DispatchQueue>(PrivateTag{}, std::move(label), 1);
}

std::shared_ptr<DispatchQueue> DispatchQueue::concurrent(std::string label, int maxConcurrent) {
    return std::make_shared<DispatchQueue>(PrivateTag{}, std::move(label), maxConcurrent < 1 ? 1 : maxConcurrent);
}

DispatchQueue::DispatchQueue(PrivateTag, std::string label, int workers) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    state_->workers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        state_->workers.emplace_back(runWorker, state_);
    enlist(state_);
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    const auto self = std::this_thread::get_id();
    for (auto& worker : state_->workers) {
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
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(work));
    }
    state_->wake.notify_one();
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

bool DispatchQueue::isCurrent() const { return currentQueueState == state_.get(); }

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
            if (!queue->idle.wait_until(lock, deadline, isIdle))
                busy += (busy.empty() ? "" : ", ") + queue->label;
        }
        if (!busy.empty()) {
            std::fprintf(stderr, "Work still running at the end: %s\n", busy.c_str());
            return false;
        }
        if (allIdle)
            return true;
    }
}

}  // namespace lumivane
