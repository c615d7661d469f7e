#pragma once

namespace lumivane {

// The Edit menu's clipboard commands and Delete.
enum class EditAction { cut, copy, paste, delete_, selectAll };

// What a view that is not a text field does for the Edit menu's Cut, Copy, Paste, Delete and Select
// All. The menu looks for it on the focused widget and then on its parents: text fields do their own, a
// view that implements this (the timeline canvas does) gets the commands, and with neither the items
// are disabled. The menu asks canPerform whenever it refreshes (focus changes, selection and project
// changes, and when the menu opens). The Delete key goes the same way (the shortcut dispatcher), so
// that it deletes what the focused view shows picked.
//
// Thread contract: main thread only.
class EditActionTarget {
public:
    virtual ~EditActionTarget() = default;

    virtual bool canPerform(EditAction action) const = 0;
    virtual void perform(EditAction action) = 0;
};

}  // namespace lumivane
