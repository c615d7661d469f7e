/*
 * Gives the library groups their work folders, prepared editors and a bounded wait for library
 * tasks. File errors go into error codes that are dropped, so a failed removal or creation doesn't
 * stop a group and shows only in its checks.
 */
#include "selfcheck/groups/LibraryGroupSupport.h"

#include <system_error>

#include "editor/EditorModel.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace fs = std::filesystem;

bool somethingAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

void removeWorkFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void renewWorkFolder(const fs::path& folder, const fs::path& inside) {
    // Clears what an earlier run may have left, so the group doesn't find old files.
    removeWorkFolder(folder);
    std::error_code ignored;
    fs::create_directories(folder / inside, ignored);
}

Project lockedProject() {
    Project project;
    project.settingsLocked = true;
    return project;
}

std::unique_ptr<EditorModel> loadedEditor(const Project& project, std::chrono::milliseconds pause) {
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    // Comes after the load, so the caller receives the editor with the project already open and
    // the pause over.
    pauseMainLoop(pause);
    return editor;
}

void runLibraryTask(const SelfTestRun& run, MainTaskScope& scope, MainTask<void> task) {
    awaitTask(scope, std::move(task), run.limits().importLimit);
}

}  // namespace lumivane
