#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace lumivane {

// A named queue of work run on its own threads, labelled "lumivane.<area>" (e.g. "lumivane.compositor").
//
// A serial queue has one worker thread and runs its work one item at a time, in the order it was queued.
// A concurrent queue has up to maxConcurrent worker threads; work starts in the order it was queued and at
// most maxConcurrent items run at once. Worker threads carry the label as their system thread name
// (cut to the 15 characters Linux allows).
//
// Workers are started when work comes and no idle worker is there to take it, and end after they have
// waited idleLifetime without work: a queue nobody uses holds no thread. A busy worker takes the next item
// at once, so a serial queue fed faster than it works keeps its one thread.
//
// A serial queue made on another queue (serial(label, target)) has no threads of its own: it runs its work
// one item at a time, in order, on the target's workers, taking turns with the other work of the target
// (one item per turn), so that many such queues share the target's bounded set of threads. While it runs
// its work the thread carries its label.
//
// Work must not throw; an exception thrown by work given to async() is caught and logged, one thrown by
// work given to sync() is passed back to the caller of sync().
//
// Destroying the queue lets the work already queued finish, then joins the workers. A serial queue made on
// another queue doesn't wait: its queued work still runs, afterwards. Results of the work reach the main
// thread only through runOnMain() (platform/dispatch/MainThread.h).
//
// At the end of the process, work must not outlive what it uses (the application object, Qt's image
// readers and writers): finishAll() marks the process as closing, which long work polls through
// closing() to stop early, waits until every queue has run what it was given, and then ends the idle
// workers (work that still comes is run on a worker that ends when it is done). The program calls it
// after its windows and editor are gone and before the application object goes; the application
// object's destruction calls it too, for any other way out.
class DispatchQueue {
    struct PrivateTag {};

public:
    // How long an idle worker waits for more work before it ends.
    static constexpr std::chrono::milliseconds defaultIdleLifetime{10'000};

    static std::shared_ptr<DispatchQueue> serial(std::string label);
    static std::shared_ptr<DispatchQueue> concurrent(std::string label, int maxConcurrent,
                                                     std::chrono::milliseconds idleLifetime = defaultIdleLifetime);
    static std::shared_ptr<DispatchQueue> serial(std::string label, std::shared_ptr<DispatchQueue> target);

    DispatchQueue(PrivateTag, std::string label, int workers, std::chrono::milliseconds idleLifetime,
                  std::shared_ptr<DispatchQueue> target);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const;

    // Queues the work and returns at once.
    void async(std::function<void()> work);

    // Queues the work and waits until it has run. Called from one of this queue's own workers (which would
    // otherwise wait on itself for ever), the work runs at once on the calling thread instead.
    void sync(const std::function<void()>& work);

    // True when the calling thread is one of this queue's workers (for a queue made on another, while it
    // runs this queue's work).
    bool isCurrent() const;

    // See above. Work that waits for something that never comes can't be waited for without end: after
    // `limit` finishAll gives up, says which queues were still busy, and answers false. Main thread.
    static bool finishAll(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Whether the process is closing: long work stops at its next step. Any thread.
    static bool closing();

    // The worker threads running now, busy or idle (none for a queue made on another).
    int threadCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace lumivane
