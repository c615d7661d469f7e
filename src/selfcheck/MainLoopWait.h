#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainTask.h"
#include "platform/dispatch/MainThread.h"

class QEventLoop;

namespace lumivane {

// How the self-check routines wait: they run on the main thread and keep its event loop running while
// they wait, so that completions, timers and the window go on meanwhile. Main thread only.
class MainLoopWait {
public:
    MainLoopWait();
    ~MainLoopWait();
    MainLoopWait(const MainLoopWait&) = delete;
    MainLoopWait& operator=(const MainLoopWait&) = delete;

    // Ends the wait; harmless before wait() begins (which then returns at once) and when repeated.
    void finish();
    // Runs the event loop until finish() or until the limit has passed; true when finished.
    bool wait(std::chrono::milliseconds limit);

private:
    std::unique_ptr<QEventLoop> loop_;
    bool finished_ = false;
};

// Runs the event loop for the whole pause.
void pauseMainLoop(std::chrono::milliseconds pause);

// Starts an operation that reports once through its completion (on the main thread) and waits for the
// report; none when it has not come within the limit. A report that comes later is dropped.
template <class T>
std::optional<T> awaitCompletion(const std::function<void(std::function<void(T)>)>& start,
                                 std::chrono::milliseconds limit) {
    struct Pending {
        std::optional<T> value;
        MainLoopWait* wait = nullptr;
    };
    auto pending = std::make_shared<Pending>();
    MainLoopWait wait;
    pending->wait = &wait;
    start([pending](T value) {
        if (!pending->wait || pending->value) return;
        pending->value = std::move(value);
        pending->wait->finish();
    });
    wait.wait(limit);
    pending->wait = nullptr;
    return std::move(pending->value);
}

// Runs blocking work on the queue and waits for its result with the event loop running; none when it has
// not come within the limit (a later result is dropped, the work itself runs to its end).
template <class T>
std::optional<T> awaitWork(DispatchQueue& queue, std::function<T()> work, std::chrono::milliseconds limit) {
    return awaitCompletion<T>(
        [&](std::function<void(T)> done) {
            queue.async([work = std::move(work), done = std::move(done)] {
                auto value = std::make_shared<T>(work());
                runOnMain([done, value] { done(std::move(*value)); });
            });
        },
        limit);
}

// Starts the task in the scope (which the caller owns, and which must go before anything the task uses)
// and waits for its result; none when it has not ended within the limit. An unfinished task goes with the
// scope, so nothing of it runs once the caller has moved on.
template <class T>
std::optional<T> awaitTask(MainTaskScope& scope, MainTask<T> task, std::chrono::milliseconds limit) {
    return awaitCompletion<T>([&](std::function<void(T)> done) { scope.start(std::move(task), std::move(done)); },
                              limit);
}
// The same for a task without a result: whether it ended within the limit.
bool awaitTask(MainTaskScope& scope, MainTask<void> task, std::chrono::milliseconds limit);

}  // namespace lumivane
