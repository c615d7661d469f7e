#pragma once

#include "model/Clip.h"
#include "model/SharedList.h"

namespace lumivane {

// The clips an inspector gesture (a Speed drag, a speed ramp drag) computes every step from, so that
// one gesture is one live edit whose result never depends on its intermediate steps. The clip lists are
// project values: copies share their elements.
//
// Another change may come in while the gesture runs (an agent's tool call, an import, a disk check):
// it ends the live edit, and writing the old origin back would silently undo it. So the origin follows
// the project: when the project's clips are no longer those the gesture's last step left, the current
// clips become the origin before the next step. The other change then survives and the gesture makes
// two undo steps.
//
// A gesture whose subject went away (its clip deleted) is dropped: its later steps change nothing until
// it ends.
class DragOrigin {
public:
    // The gesture starts from these clips.
    void begin(const SharedList<Clip>& clips);
    // The gesture ended.
    void end();
    // The gesture's subject went away; it stays underway, inert, until end().
    void drop();

    // Begun and not dropped: steps apply.
    bool active() const { return state_ == State::active; }
    // Begun and not ended (dropped or not).
    bool underway() const { return state_ != State::idle; }

    // The clips a step starts from, given the project's clips now.
    const SharedList<Clip>& clipsFor(const SharedList<Clip>& current);
    // What the project's clips are after a step.
    void stepped(const SharedList<Clip>& after) { last_ = after; }

private:
    enum class State { idle, active, dropped };
    State state_ = State::idle;
    SharedList<Clip> origin_;
    SharedList<Clip> last_;
};

}  // namespace lumivane
