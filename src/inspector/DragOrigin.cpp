/*
 * Keeps two snapshots: the clips that steps compute from and the clips the last step left, against
 * which `clipsFor` detects outside changes.
 */
#include "inspector/DragOrigin.h"

namespace lumivane {

void DragOrigin::begin(const SharedList<Clip>& clips) {
    state_ = State::active;
    origin_ = clips;
    last_ = clips;
}

void DragOrigin::end() {
    state_ = State::idle;
    origin_ = {};
    last_ = {};
}

void DragOrigin::drop() {
    // Dropping while idle must do nothing, or `underway` would report a gesture that never began.
    if (state_ == State::active) state_ = State::dropped;
}

const SharedList<Clip>& DragOrigin::clipsFor(const SharedList<Clip>& current) {
    if (!(current == last_)) {
        origin_ = current;
        last_ = current;
    }
    return origin_;
}

}  // namespace lumivane
