#pragma once

#include <mutex>
#include <utility>

namespace lumivane {

// A function that tests set to step into file work at a given moment (a fault, a file swept away);
// empty in the program. It is set and taken under a lock and called outside it, so that it may itself
// do the work it steps into.
//
// Thread contract: any thread.
template <class Function>
class TestHook {
public:
    void set(Function function) {
        std::lock_guard<std::mutex> hold(mutex_);
        function_ = std::move(function);
    }
    Function get() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return function_;
    }

private:
    mutable std::mutex mutex_;
    Function function_;
};

}  // namespace lumivane
