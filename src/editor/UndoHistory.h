#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The editor's whole-project history: undo and redo exchange the open project with a stored value.
// Entries share every list element their neighbours did not change, so a step costs about what it
// changed. Undo and redo restore the edit but not the library: media imported since stays, media
// gone from disk stays gone unless the restored clips use it, media folders and hidden media are
// carried over, and the assistant's request history is never undone. The one exception is what a
// step hid itself (a deletion hides the files and sub-folders it took out of followed folders): its
// undo takes those paths back, its redo hides them again. One file is never two items: an item
// imported since for the file of a restored item (the file of a deleted item imported again) gives
// way to the restored one, and the redo that takes the restored item away again brings it back.
//
// Invariants: at most `limit` entries on the undo stack, and on both stacks together; redoKnown has
// one entry per redo entry, and so have the items given way; every entry, undo or redo, has its
// step's hidden paths beside it.
//
// Thread contract: main thread only (owned by EditorModel).
class UndoHistory {
public:
    static constexpr std::size_t limit = 200;

    // What the library side knows, for the reconciliation of undo and redo.
    struct Library {
        const UuidSet& droppedFromDisk;   // assets whose files went away on disk
        const UuidSet& importingFolders;  // media folders being imported
    };

    const std::deque<Project>& undoStack() const { return undo_; }
    const std::deque<Project>& redoStack() const { return redo_; }
    // Per redo entry: the asset ids of the snapshot the undo that made it restored.
    const std::deque<UuidSet>& redoKnown() const { return redoKnown_; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    // One undoable step from before to after (the project it publishes). The oldest entry goes past
    // the limit; the redo history is emptied.
    void record(Project before, const Project& after);
    // A change from before to after folded into the last step instead of a step of its own (there
    // must be one); the redo history is emptied.
    void foldIntoLast(const Project& before, const Project& after);
    void clearRedo();
    void clear();

    // The project to publish in place of current, or none when there is nothing to undo (redo).
    std::optional<Project> undo(const Project& current, const Library& library);
    std::optional<Project> redo(const Project& current, const Library& library);

    // Gives a project that replaces current the library state undo keeps: current's media (newly
    // imported media stays; media gone from disk goes unless restored clips use it), media folders and
    // hidden media from both, and current's assistant request history.
    static void carryLibrary(Project& restored, const Project& current, const Library& library);

private:
    std::deque<Project> undo_;
    std::deque<Project> redo_;
    std::deque<UuidSet> redoKnown_;
    // Per entry of each stack: the hidden paths its step added, which only its undo takes back.
    std::deque<std::vector<std::string>> undoHidden_;
    std::deque<std::vector<std::string>> redoHidden_;
    // Per redo entry: the ids of the items its undo left out for a restored item of their file.
    std::deque<UuidSet> redoDisplaced_;
};

}  // namespace lumivane
