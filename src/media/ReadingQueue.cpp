#include "media/ReadingQueue.h"

#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

namespace {

// Threads enough for the permitted reads and a few more waiting at the gate; further work waits in the
// queue itself.
constexpr int readingThreads = 8;

}  // namespace

DispatchQueue& ReadingQueue::queue() {
    gate();  // made first, so it outlives the queue's workers at exit
    static auto queue = DispatchQueue::concurrent("lumivane.reading", readingThreads);
    return *queue;
}

std::counting_semaphore<>& ReadingQueue::gate() {
    static std::counting_semaphore<> gate(permits);
    return gate;
}

void ReadingQueue::submit(std::function<void()> body) {
    queue().async([body = std::move(body)] {
        gate().acquire();
        body();
        gate().release();
    });
}

}  // namespace lumivane
