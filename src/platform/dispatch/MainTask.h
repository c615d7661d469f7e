#pragma once

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "platform/dispatch/MainThread.h"

namespace lumivane {

// Asynchronous runs on the main thread, written as C++ coroutines.
//
// A MainTask<T> is a coroutine that runs on the main thread and suspends only where it says
// co_await: on another task (which then runs at once, until its own first wait), on a callback
// (whenCalled), on work given to a worker thread (onWorker) or on a pause (sleepFor). Between two
// waits nothing else runs on the main thread, so whatever a task reads after a wait stays current
// until its next wait; what it read before a wait must be read again after it.
//
// Tasks are lazy: nothing runs until a task is awaited by another task or started in a
// MainTaskScope. The scope owns what it started: destroying it destroys every unfinished task with
// the tasks it was awaiting, and a callback or worker result that arrives afterwards is dropped
// instead of resuming anything. So a task may use its owner freely: it never outlives it.
//
// Coroutine functions take their parameters by value: a task runs after its caller has returned.
// Exceptions must not leave a task (the program ends).
//
// A lambda (or any braced temporary) written inside a co_await expression is destroyed twice by GCC 12,
// which frees what it captured twice. So whenCalled and onWorker take the callable as a named variable,
// made in a statement of its own, and coroutine lambdas are not used at all:
//
//     auto scan = [folder] { return mediaFilesInFolder(folder); };
//     const std::vector<std::string> found = co_await onWorker(scan);
//
// Thread contract: main thread only, except the work given to onWorker.

namespace maintask {

// Whether the scope that owns a chain of tasks still exists.
using AliveToken = std::weak_ptr<const bool>;

struct PromiseBase {
    std::coroutine_handle<> continuation;  // the task awaiting this one
    AliveToken alive;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> done) noexcept {
            std::coroutine_handle<> next = done.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
    T take() { return std::move(*value); }
};

template <>
struct ValuePromise<void> : PromiseBase {
    void return_void() noexcept {}
    void take() {}
};

}  // namespace maintask

template <class T = void>
class [[nodiscard]] MainTask {
public:
    struct promise_type : maintask::ValuePromise<T> {
        MainTask get_return_object() { return MainTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    MainTask(MainTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    MainTask& operator=(MainTask&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    MainTask(const MainTask&) = delete;
    MainTask& operator=(const MainTask&) = delete;
    ~MainTask() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a task runs it at once, inside the awaiting task's turn, and gives its result.
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> caller) noexcept {
        handle_.promise().continuation = caller;
        handle_.promise().alive = caller.promise().alive;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

private:
    friend class MainTaskScope;
    explicit MainTask(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Owns started tasks (see above). Main thread only.
class MainTaskScope {
public:
    MainTaskScope();
    ~MainTaskScope();
    MainTaskScope(const MainTaskScope&) = delete;
    MainTaskScope& operator=(const MainTaskScope&) = delete;

    // Starts the task at the next pass of the main event loop; done, when given, receives its result
    // when it ends. Neither runs once the scope is gone.
    template <class T>
    void start(MainTask<T> task, std::type_identity_t<std::function<void(T)>> done = {}) {
        launch(drive(std::move(task), std::move(done)));
    }
    void start(MainTask<void> task, std::function<void()> done = {}) {
        launch(driveVoid(std::move(task), std::move(done)));
    }

    // Started tasks that have not ended yet.
    std::size_t running() const { return roots_.size(); }

private:
    // The outermost coroutine of a started task: it frees itself when it ends.
    struct Root {
        struct promise_type : maintask::PromiseBase {
            MainTaskScope* scope = nullptr;
            Root get_return_object() { return Root{std::coroutine_handle<promise_type>::from_promise(*this)}; }
            void return_void() noexcept {}
            struct Release {
                bool await_ready() noexcept { return false; }
                void await_suspend(std::coroutine_handle<promise_type> done) noexcept {
                    done.promise().scope->roots_.erase(done.address());
                    done.destroy();
                }
                void await_resume() noexcept {}
            };
            Release final_suspend() noexcept { return {}; }
        };
        std::coroutine_handle<promise_type> handle;
    };

    template <class T>
    static Root drive(MainTask<T> task, std::function<void(T)> done) {
        T result = co_await std::move(task);
        if (done) done(std::move(result));
    }
    static Root driveVoid(MainTask<void> task, std::function<void()> done);
    void launch(Root root);

    std::shared_ptr<const bool> alive_;
    std::unordered_set<void*> roots_;  // frame addresses
};

namespace maintask {

// What a callback hands back to the task waiting on it.
template <class T>
struct CallbackState {
    std::optional<T> value;
    std::coroutine_handle<> waiting;  // set once the task has suspended
    AliveToken alive;
};

template <class T>
class CallbackAwaiter {
public:
    using Begin = std::function<void(std::function<void(T)>)>;
    explicit CallbackAwaiter(Begin begin) : begin_(std::move(begin)), state_(std::make_shared<CallbackState<T>>()) {}

    bool await_ready() const noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> task) {
        std::shared_ptr<CallbackState<T>> state = state_;
        state->alive = task.promise().alive;
        begin_([state](T value) {
            if (state->value) return;  // answered already
            state->value.emplace(std::move(value));
            if (state->waiting && !state->alive.expired()) std::exchange(state->waiting, {}).resume();
        });
        if (state->value) return false;  // answered at once: go on without suspending
        state->waiting = task;
        return true;
    }
    T await_resume() { return std::move(*state_->value); }

private:
    Begin begin_;
    std::shared_ptr<CallbackState<T>> state_;
};

// Queues work on the shared worker pool ("lumivane.tasks").
void runOnWorker(std::function<void()> work);

}  // namespace maintask

// Suspends until the callback handed to begin is called (on the main thread) and gives its value.
// begin (a named callable taking std::function<void(T)>) runs at once; a callback called while it runs
// resumes nothing and the task goes on straight away.
template <class T, class Begin>
maintask::CallbackAwaiter<T> whenCalled(Begin& begin) {
    return maintask::CallbackAwaiter<T>(begin);
}

// Runs work (a named callable) on a worker thread of the shared pool and gives its result back on the
// main thread. The work must not touch anything of the main thread's: give it copies.
template <class Work, class Result = std::invoke_result_t<Work&>>
maintask::CallbackAwaiter<Result> onWorker(Work& work) {
    return maintask::CallbackAwaiter<Result>([work](std::function<void(Result)> done) mutable {
        maintask::runOnWorker([work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            runOnMain([result = std::move(result), done = std::move(done)]() mutable { done(std::move(result)); });
        });
    });
}

// Suspends for the delay without blocking the main thread.
maintask::CallbackAwaiter<bool> sleepFor(std::chrono::milliseconds delay);

}  // namespace lumivane
