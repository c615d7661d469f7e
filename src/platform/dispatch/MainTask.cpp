#include "platform/dispatch/MainTask.h"

#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {

MainTaskScope::MainTaskScope() : alive_(std::make_shared<const bool>(true)) {}

MainTaskScope::~MainTaskScope() {
    alive_.reset();  // results that arrive from now on resume nothing
    // Destroying an outer task destroys the tasks it was awaiting with it.
    auto roots = std::move(roots_);
    roots_.clear();
    for (void* root : roots) std::coroutine_handle<>::from_address(root).destroy();
}

MainTaskScope::Root MainTaskScope::driveVoid(MainTask<void> task, std::function<void()> done) {
    co_await std::move(task);
    if (done) done();
}

void MainTaskScope::launch(Root root) {
    root.handle.promise().scope = this;
    root.handle.promise().alive = alive_;
    if (!alive_) {
        root.handle.destroy();
        return;
    }
    roots_.insert(root.handle.address());
    runOnMain([alive = maintask::AliveToken(alive_), handle = root.handle] {
        if (!alive.expired()) handle.resume();
    });
}

namespace maintask {

void runOnWorker(std::function<void()> work) {
    // Disk walks and other short blocking reads of the library; a few at once.
    static const auto queue = DispatchQueue::concurrent("lumivane.tasks", 4);
    queue->async(std::move(work));
}

}  // namespace maintask

maintask::CallbackAwaiter<bool> sleepFor(std::chrono::milliseconds delay) {
    return maintask::CallbackAwaiter<bool>([delay](std::function<void(bool)> done) {
        runOnMainAfter(delay, [done = std::move(done)] { done(true); });
    });
}

}  // namespace lumivane
