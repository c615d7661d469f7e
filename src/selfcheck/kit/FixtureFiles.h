#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// Putting fixture files in place and importing them through an editor as a person or an agent would,
// waiting for the editor's own import to end. Nothing here prints or throws: a refused copy is silent, an
// import that gives nothing (or not within its limit) gives an empty list. Main thread.

// Copies <sourceFolder>/<sourceName> to <destinationFolder>/<destinationName>. Never replaces a file that
// is there, and drops every error (no source, no room): the group finds out from what it reads later.
void copyFixtureFile(const std::string& sourceName, const std::string& destinationName,
                     const std::filesystem::path& sourceFolder, const std::filesystem::path& destinationFolder);

// Imports the files with EditorModel::importURLs (reveal on: the import ends as the interface's own do)
// and waits, with the event loop running, for its completion: the assets it added. An empty list gives
// an empty list at once (the import would never complete); so does an import still running at the limit
// (its late completion is dropped).
std::vector<MediaAsset> importFilesAndWait(EditorModel& model, const std::vector<std::filesystem::path>& files,
                                           std::chrono::milliseconds limit = SelfTestLimits{}.importLimit,
                                           bool reveal = true);
// The same for one file.
std::vector<MediaAsset> importOneFileAndWait(EditorModel& model, const std::filesystem::path& file, bool reveal = true,
                                             std::chrono::milliseconds limit = SelfTestLimits{}.importLimit);
// An import made as on an agent's behalf: the file or folder (such as the media folder's "e_clip.mp4")
// with reveal off, so nothing is shown in the library and no sequence match is offered.
std::vector<MediaAsset> importEClipWithoutReveal(EditorModel& model, const std::filesystem::path& file,
                                                 std::chrono::milliseconds limit = SelfTestLimits{}.importLimit);

// How waitForImports pauses: the event loop runs for the whole pause (tests count the pauses instead).
using ImportSleeper = std::function<void(std::chrono::milliseconds pause)>;
void sleepWithEventLoop(std::chrono::milliseconds pause);

// Makes 100 checks of the editor's importCount, pausing 0.1 s after each that finds an import running;
// so it returns at once when none runs and after about 10 s at most. Never reports.
void waitForImports(EditorModel& model, const ImportSleeper& sleep = sleepWithEventLoop);

// Forgets the test folder a group put in place of the folder for received media, so that it is
// "From Photos" in the program's support folder again.
void clearReceivedMediaFolderOverride();

}  // namespace lumivane
