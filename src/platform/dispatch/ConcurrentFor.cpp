#include "platform/dispatch/ConcurrentFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

namespace {

int helperCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1); }

// Never destroyed: queues made before it drain their work at exit only after it would be gone, and that
// work may still run in parallel. Its idle workers just wait until the process ends.
DispatchQueue& helpers() {
    static const auto* const queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::concurrent("lumivane.parallel", helperCount()));
    return **queue;
}

// One run, shared with the helpers, which may start only after the caller has returned.
struct Run {
    int count = 0;
    const std::function<void(int)>* body = nullptr;  // read only for a claimed index, i.e. before the run ends
    std::atomic<int> next{0};
    std::atomic<int> unfinished{0};
    std::mutex mutex;
    std::condition_variable finished;

    void work() {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*body)(i);
            if (unfinished.fetch_sub(1) == 1) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

}  // namespace

void runConcurrently(int count, const std::function<void(int index)>& body) {
    if (count <= 1) {
        if (count == 1)
            body(0);
        return;
    }
    auto run = std::make_shared<Run>();
    run->count = count;
    run->body = &body;
    run->unfinished = count;
    for (int i = std::min(count - 1, helperCount()); i > 0; --i)
        helpers().async([run] { run->work(); });
    run->work();
    std::unique_lock lock(run->mutex);
    run->finished.wait(lock, [&] { return run->unfinished.load() == 0; });
}

}  // namespace lumivane
