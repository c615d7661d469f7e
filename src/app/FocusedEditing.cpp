/*
 * Answers whether an edit action can run on the focused widget, and runs it. Both functions try
 * the three Qt text fields first and only then look up the parent chain for an EditActionTarget,
 * so they must recognise the same kinds of field, or a menu item's state and its effect would
 * part.
 */
#include "app/FocusedEditing.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace lumivane {

namespace {

EditActionTarget* targetFor(QWidget* focus) {
    // The search starts at the focused widget itself, and the nearest target wins even if it can't
    // perform the action.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (auto* target = dynamic_cast<EditActionTarget*>(widget)) return target;
    return nullptr;
}

struct TextState {
    bool selection = false;
    bool editable = false;
};

// Deletes the selected text of an editable field.
void deleteSelected(QLineEdit* line) {
    // Without a selection del() would delete the character after the cursor, so the selection is
    // checked first.
    if (line->hasSelectedText() && !line->isReadOnly()) line->del();
}
template <class Editor>
void deleteSelected(Editor* editor) {
    // textCursor() returns a copy. Removing text through it changes the document, and
    // setTextCursor then gives the editor the resulting position.
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection() || editor->isReadOnly()) return;
    cursor.removeSelectedText();
    editor->setTextCursor(cursor);
}

// True means that the focus is this kind of field, not that anything changed. A cut without a
// selection still ends the search, so it never reaches a parent that is a target. A failed cast
// arrives as null and gives false.
template <class Editor>
bool apply(Editor* editor, EditAction action) {
    if (!editor) return false;
    switch (action) {
    case EditAction::cut: editor->cut(); break;
    case EditAction::copy: editor->copy(); break;
    case EditAction::paste: editor->paste(); break;
    case EditAction::delete_: deleteSelected(editor); break;
    case EditAction::selectAll: editor->selectAll(); break;
    }
    return true;
}

// None means that the focus is not a text field, which differs from a field with both flags false:
// that one refuses cut, copy, paste and delete without asking any parent.
std::optional<TextState> textState(QWidget* focus) {
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return TextState{line->hasSelectedText(), !line->isReadOnly()};
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return TextState{text->textCursor().hasSelection(), !text->isReadOnly()};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return TextState{plain->textCursor().hasSelection(), !plain->isReadOnly()};
    return std::nullopt;
}

}  // namespace

bool canPerformEditAction(EditAction action, QWidget* focus) {
    if (const auto text = textState(focus)) {
        switch (action) {
        case EditAction::cut:
        case EditAction::delete_: return text->selection && text->editable;
        case EditAction::copy: return text->selection;
        case EditAction::paste: return text->editable;
        case EditAction::selectAll: return true;
        }
    }
    const EditActionTarget* target = targetFor(focus);
    return target && target->canPerform(action);
}

void performEditAction(EditAction action, QWidget* focus) {
    if (apply(qobject_cast<QLineEdit*>(focus), action) || apply(qobject_cast<QTextEdit*>(focus), action) ||
        apply(qobject_cast<QPlainTextEdit*>(focus), action))
        return;
    if (EditActionTarget* target = targetFor(focus); target && target->canPerform(action)) target->perform(action);
}

}  // namespace lumivane
