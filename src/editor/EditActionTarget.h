#pragma once

namespace lumivane {

// A view that answers the Edit menu's Cut, Copy, Paste and Select All while it has keyboard focus. The
// menu asks can…() each time it is shown and runs the action on the focused view; an action whose check
// fails is shown disabled.
//
// Thread contract: main thread only.
class EditActionTarget {
public:
    virtual ~EditActionTarget() = default;

    virtual bool canCut() const = 0;
    virtual void cut() = 0;
    virtual bool canCopy() const = 0;
    virtual void copy() = 0;
    virtual bool canPaste() const = 0;
    virtual void paste() = 0;
    virtual bool canSelectAll() const = 0;
    virtual void selectAll() = 0;
};

}  // namespace lumivane
