#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace lumivane {

// Whether the caller of one tool call still wants it carried out. The call is cancelled when its
// connection closes, or when its client sends "notifications/cancelled" for its request, but only until
// its edit begins: from then on the edit finishes as one undo step whatever the caller does, and a
// cancel changes nothing. A call that is cancelled while it waits for the editor is dropped there,
// before anything is applied.
//
// Thread contract: main thread only.
class MCPCallCancel {
public:
    enum class Why {
        closed,  // the connection closed (or its peer ended its side) before the answer
        asked,   // the client's "notifications/cancelled"
    };

    const std::optional<Why>& why() const { return why_; }
    bool cancelled() const { return why_.has_value(); }
    // The call was dropped where it waited: nothing of it was applied.
    bool dropped() const { return dropped_; }

    // Cancels the call unless its edit has begun; false when it had, or was cancelled already. Wakes
    // the wait that listens for it.
    bool cancel(Why why) {
        if (begun_ || why_) return false;
        why_ = why;
        if (auto wake = std::exchange(wake_, nullptr)) wake();
        return true;
    }

    // The edit begins, with nothing in between that waits: false when the call was cancelled first,
    // and it is then dropped.
    bool begin() {
        wake_ = nullptr;
        if (why_) {
            dropped_ = true;
            return false;
        }
        begun_ = true;
        return true;
    }

    // `wake` runs once if the call is cancelled from now on; it replaces the one given before.
    void onCancel(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::optional<Why> why_;
    bool begun_ = false;
    bool dropped_ = false;
    std::function<void()> wake_;
};

}  // namespace lumivane
