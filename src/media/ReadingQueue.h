#pragma once

#include <functional>
#include <semaphore>
#include <utility>

namespace lumivane {

class DispatchQueue;

// Where blocking reads of whole media files run: the concurrent queue "lumivane.reading", behind a gate
// of three permits shared by the whole process, so that at most three such reads run at any moment.
//
// The caller is never blocked: run() returns at once. The permit is taken and given back on the queue's
// thread; reads that wait for a permit wait there, in their own queue threads.
class ReadingQueue {
public:
    static constexpr int permits = 3;

    // The process-wide queue and gate, made on first use. Any thread.
    static DispatchQueue& queue();
    static std::counting_semaphore<>& gate();

    // Runs work on the queue while holding one permit, then hands its result to resume, still on the
    // queue's thread and before the permit is given back. resume is called exactly once, with whatever work
    // returned; a work that can fail returns an optional. Neither may throw. Any thread.
    template <class T>
    static void run(std::function<T()> work, std::function<void(T)> resume) {
        submit([work = std::move(work), resume = std::move(resume)] { resume(work()); });
    }

private:
    // Queues `body` to run between taking and giving back a permit.
    static void submit(std::function<void()> body);
};

}  // namespace lumivane
