#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

}  // namespace lumivane
