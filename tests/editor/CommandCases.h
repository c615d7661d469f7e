#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/EditorModel.h"

namespace lumivane::testsupport {

// One row of a command table: the state the command meets (selection, playhead, fields; no commit),
// the command, how many undo steps it must leave (0 or 1), and what the project or editor must show.
struct CommandCase {
    std::string name;
    std::function<void(EditorModel&)> prepare;
    std::function<void(EditorModel&)> command;
    std::size_t undoSteps = 1;
    std::function<void(EditorModel&)> check;
};

// Runs every row on a fresh editor holding the project. A row with one step must also come back to
// the starting project on Undo; a row with none must leave the project as it was.
inline void runCommandCases(const std::function<std::unique_ptr<EditorModel>()>& makeEditor, const Project& project,
                            const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EditorModel> editor = makeEditor();
        editor->load(project, std::nullopt, false);
        if (c.prepare) c.prepare(*editor);
        const Project before = editor->project();
        c.command(*editor);
        editor->endLiveEdit();
        EXPECT_EQ(editor->history().undoStack().size(), c.undoSteps);
        if (c.check) c.check(*editor);
        if (c.undoSteps == 0) {
            EXPECT_EQ(editor->project(), before);
        } else {
            editor->undo();
            EXPECT_EQ(editor->project(), before);
        }
    }
}

}  // namespace lumivane::testsupport
