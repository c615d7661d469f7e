#include "platform/av/LargePictureTurn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>

#include "platform/av/FreedMemory.h"
#include "platform/av/PictureBudget.h"

namespace lumivane::av {

namespace {

std::mutex& turns() {
    static std::mutex mutex;
    return mutex;
}

thread_local int turnsHeldHere = 0;

// The exports running, and a signal when the last one ends. Never freed: jobs may still wait while the
// process exits.
struct Exports {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};
Exports& exports() {
    static Exports& shared = *new Exports();
    return shared;
}

}  // namespace

bool LargePictureTurn::needed(int width, int height) {
    return width > 0 && height > 0 && std::int64_t{width} * height > largestOrdinaryPicture;
}

LargePictureTurn::LargePictureTurn(int width, int height) {
    if (!needed(width, height)) return;
    turn_ = std::unique_lock(turns());
    ++turnsHeldHere;
}

LargePictureTurn::~LargePictureTurn() {
    if (turn_.owns_lock()) --turnsHeldHere;
}

bool LargePictureTurn::heldHere() { return turnsHeldHere > 0; }

LargePictureTurn::Export::Export() {
    Exports& e = exports();
    std::lock_guard guard(e.lock);
    ++e.running;
}

LargePictureTurn::Export::~Export() {
    Exports& e = exports();
    {
        std::lock_guard guard(e.lock);
        --e.running;
    }
    e.ended.notify_all();
}

bool LargePictureTurn::exportRunning() {
    Exports& e = exports();
    std::lock_guard guard(e.lock);
    return e.running > 0;
}

bool LargePictureTurn::waitForExports(const std::function<bool()>& stop) {
    // What the job let go of goes back to the system before the export needs it.
    if (exportRunning()) returnFreedMemory();
    Exports& e = exports();
    std::unique_lock guard(e.lock);
    bool waited = false;
    while (e.running > 0 && !(stop && stop())) {
        waited = true;
        e.ended.wait_for(guard, std::chrono::milliseconds(50));
    }
    return waited;
}

}  // namespace lumivane::av
