#pragma once

namespace lumivane {

// The Edit menu's four clipboard commands.
enum class EditAction { cut, copy, paste, selectAll };

// What a view that is not a text field does for the Edit menu's Cut, Copy, Paste and Select All. The
// menu looks for it on the focused widget and then on its parents: text fields do their own, a view
// that implements this (the timeline canvas does) gets the commands, and with neither the four items
// are disabled. The menu asks canPerform whenever it refreshes (focus changes, selection and project
// changes, and when the menu opens).
//
// Thread contract: main thread only.
class EditActionTarget {
public:
    virtual ~EditActionTarget() = default;

    virtual bool canPerform(EditAction action) const = 0;
    virtual void perform(EditAction action) = 0;
};

}  // namespace lumivane
