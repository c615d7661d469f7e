#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "model/Project.h"
#include "platform/dispatch/MainTask.h"
#include "selfcheck/MediaStretch.h"

namespace lumivane {

class EditorModel;
class SelfTestRun;

// What the library groups (IMPORT SHOWN to FOLDERS) share: their work folders and their editors (their
// pauses are the stretch's, mediaPacing). They compare paths in standard form (standardPath). Main thread.

// Whether something is at the path (a failed look counts as nothing).
bool somethingAt(const std::filesystem::path& path);

// Removes a group's work folder with everything in it, ignoring a failure.
void removeWorkFolder(const std::filesystem::path& folder);
// Removes the work folder, then makes it (and `inside` below it) again; failures are ignored.
void renewWorkFolder(const std::filesystem::path& folder, const std::filesystem::path& inside = {});

// The default project with its settings locked, so that no import offers to match the sequence.
Project lockedProject();

// A new editor with the project loaded as its open document (no file, nothing reported missing), after
// the pause.
std::unique_ptr<EditorModel> loadedEditor(const Project& project, std::chrono::milliseconds pause);

// Runs one of the editor's library tasks (a folder sync, a reload, the replaced-file pass) in the scope
// and waits for it under the run's import limit.
void runLibraryTask(const SelfTestRun& run, MainTaskScope& scope, MainTask<void> task);

}  // namespace lumivane
