#pragma once

#include "editor/EditActionTarget.h"

class QWidget;

namespace lumivane {

// Where the Edit menu's Cut, Copy, Paste, Delete and Select All go: the focused text field (a line edit
// or a text editor does its own), else the focused widget or its nearest parent that is an
// EditActionTarget; with neither, nowhere (the items are disabled). `focus` is the application's focus
// widget, or none.
//
// A text field can cut and delete when it has a selection and is editable, copy with a selection, paste
// when editable, and always select all.
//
// Thread contract: main thread only.
bool canPerformEditAction(EditAction action, QWidget* focus);
void performEditAction(EditAction action, QWidget* focus);

}  // namespace lumivane
