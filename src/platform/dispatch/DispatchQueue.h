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
// Work must not throw; an exception thrown by work given to async() is caught and logged, one thrown by
// work given to sync() is passed back to the caller of sync().
//
// Destroying the queue lets the work already queued finish, then joins the workers. Results of the work
// reach the main thread only through runOnMain() (platform/dispatch/MainThread.h).
//
// At the end of the process, work must not outlive what it uses (the application object, Qt's image
// readers and writers): finishAll() marks the process as closing, which long work polls through
// closing() to stop early, and waits until every queue has run what it was given. The program calls it
// after its windows and editor are gone and before the application object goes; the application
// object's destruction calls it too, for any other way out.
class DispatchQueue {
    struct PrivateTag {};

public:
    static std::shared_ptr<DispatchQueue> serial(std::string label);
    static std::shared_ptr<DispatchQueue> concurrent(std::string label, int maxConcurrent);

    DispatchQueue(PrivateTag, std::string label, int workers);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const;

    // Queues the work and returns at once.
    void async(std::function<void()> work);

    // Queues the work and waits until it has run. Called from one of this queue's own workers (which would
    // otherwise wait on itself for ever), the work runs at once on the calling thread instead.
    void sync(const std::function<void()>& work);

    // True when the calling thread is one of this queue's workers.
    bool isCurrent() const;

    // See above. Work that waits for something that never comes can't be waited for without end: after
    // `limit` finishAll gives up, says which queues were still busy, and answers false. Main thread.
    static bool finishAll(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Whether the process is closing: long work stops at its next step. Any thread.
    static bool closing();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace lumivane
