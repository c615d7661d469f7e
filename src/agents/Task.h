#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/dispatch/MainThread.h"

namespace lumivane {

// Work on the main thread that may wait (for a tool to finish, for the editor to be free, for a child
// process) without blocking the thread: a C++20 coroutine that starts at once, runs on the main thread
// and is resumed only there.
//
//   Task<int> answer() { co_await sleepOnMain(50ms); co_return 42; }
//   Task<void> caller() { int a = co_await answer(); ... }
//   answer().then([](int a) { ... });   // from plain code
//
// A Task is a handle on the result: dropping it does not stop the work, which finishes on its own; the
// result then goes nowhere. Awaiting a finished Task resumes at once. At most one party waits on a Task
// (one co_await or one then()).
//
// Thread contract: main thread only. The awaiters below hop back to the main thread themselves, so a
// completion called from any thread resumes the coroutine on the main thread.
template <class T>
class Task;

namespace detail {

template <class T>
struct TaskState {
    std::optional<T> value;
    std::function<void()> continuation;
    bool done = false;

    void finish() {
        done = true;
        if (auto next = std::exchange(continuation, nullptr)) next();
    }
};

template <>
struct TaskState<void> {
    std::function<void()> continuation;
    bool done = false;

    void finish() {
        done = true;
        if (auto next = std::exchange(continuation, nullptr)) next();
    }
};

template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame frees itself at the end; the result lives on in the shared state.
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

}  // namespace detail

template <class T>
class Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <class U>
        void return_value(U&& value) {
            this->state->value.emplace(std::forward<U>(value));
            this->state->finish();
        }
    };

    bool done() const { return state_->done; }

    // Runs `then` with the result when the task finishes (at once when it already has).
    void then(std::function<void(T)> then) {
        auto state = state_;
        if (state->done) {
            then(std::move(*state->value));
            return;
        }
        state->continuation = [state, then = std::move(then)] { then(std::move(*state->value)); };
    }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> waiting) { state_->continuation = [waiting] { waiting.resume(); }; }
    T await_resume() { return std::move(*state_->value); }

private:
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <>
class Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() { this->state->finish(); }
    };

    bool done() const { return state_->done; }

    void then(std::function<void()> then) {
        if (state_->done) {
            then();
            return;
        }
        state_->continuation = std::move(then);
    }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> waiting) { state_->continuation = [waiting] { waiting.resume(); }; }
    void await_resume() {}

private:
    explicit Task(std::shared_ptr<detail::TaskState<void>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState<void>> state_;
};

// Awaits a completion callback: `start` is called with a `done` function that the work calls once, from
// any thread, with its result. The awaiting coroutine resumes on the main thread at a later pass of the
// event loop (never inside `start`, never on another thread).
//
//   Result<int> r = co_await awaitCompletion<Result<int>>([](auto done) { worker.run(std::move(done)); });
template <class T>
class CompletionAwaiter {
public:
    using Done = std::function<void(T)>;
    explicit CompletionAwaiter(std::function<void(Done)> start) : start_(std::move(start)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto slot = slot_;
        start_([slot, waiting](T value) {
            slot->emplace(std::move(value));
            runOnMain([waiting] { waiting.resume(); });
        });
    }
    T await_resume() { return std::move(**slot_); }

private:
    std::function<void(Done)> start_;
    std::shared_ptr<std::optional<T>> slot_ = std::make_shared<std::optional<T>>();
};

template <class T>
CompletionAwaiter<T> awaitCompletion(std::function<void(std::function<void(T)>)> start) {
    return CompletionAwaiter<T>(std::move(start));
}

// Resumes the coroutine on the main thread once the delay has passed.
class SleepAwaiter {
public:
    explicit SleepAwaiter(std::chrono::milliseconds delay) : delay_(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        runOnMainAfter(delay_, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    std::chrono::milliseconds delay_;
};

inline SleepAwaiter sleepOnMain(std::chrono::milliseconds delay) { return SleepAwaiter(delay); }

}  // namespace lumivane
