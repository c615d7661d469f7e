#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace lumivane {

// A step of the launch routine written as a coroutine: it runs on the main thread and suspends only at
// its waits (LaunchRoutine::Pause and the like), which resume it from the event loop, so the interface,
// playback and timers go on meanwhile and nothing nests an event loop.
//
// A task starts when it is awaited (or, for the routine's own tasks, when LaunchRoutine starts it), and
// the awaiting coroutine goes on when it ends. Destroying a task destroys its coroutine, wherever it is
// suspended, together with the tasks it is awaiting.
//
// Thread contract: main thread only.
class LaunchTask {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        LaunchTask get_return_object() { return LaunchTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept {
                const auto next = done.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    LaunchTask() = default;
    LaunchTask(LaunchTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    LaunchTask& operator=(LaunchTask&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    LaunchTask(const LaunchTask&) = delete;
    LaunchTask& operator=(const LaunchTask&) = delete;
    ~LaunchTask() { reset(); }

    // Runs the task up to its first wait (a task that is running or has ended is left alone).
    void start() {
        if (handle_ && !started_) {
            started_ = true;
            handle_.resume();
        }
    }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task runs it; the awaiting coroutine goes on when it has ended.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        started_ = true;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    explicit LaunchTask(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
    bool started_ = false;
};

}  // namespace lumivane
