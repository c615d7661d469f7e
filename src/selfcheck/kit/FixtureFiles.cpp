/*
 * Puts fixture files on disk and turns the editor's asynchronous import into a call that returns
 * the added assets. The three import functions narrow down to importFilesAndWait, which blocks in
 * awaitCompletion until the import's callback delivers or the limit passes. A caller cannot tell a
 * timeout from an import that added nothing.
 */
#include "selfcheck/kit/FixtureFiles.h"

#include <system_error>

#include "editor/EditorModel.h"
#include "editor/PromisedMedia.h"
#include "selfcheck/MainLoopWait.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr int importChecks = 100;
constexpr std::chrono::milliseconds importPause{100};

}  // namespace

void copyFixtureFile(const std::string& sourceName, const std::string& destinationName, const fs::path& sourceFolder,
                     const fs::path& destinationFolder) {
    std::error_code ignored;
    // With copy_options::none an existing destination is an error, which lands in the ignored code
    // and leaves that file as it was.
    fs::copy_file(sourceFolder / sourceName, destinationFolder / destinationName, fs::copy_options::none, ignored);
}

std::vector<MediaAsset> importFilesAndWait(EditorModel& model, const std::vector<fs::path>& files,
                                           std::chrono::milliseconds limit, bool reveal) {
    if (files.empty()) return {};
    using Assets = std::vector<MediaAsset>;
    auto added = awaitCompletion<Assets>(
        [&](std::function<void(Assets)> done) { model.importURLs(files, reveal, std::move(done)); }, limit);
    return added ? std::move(*added) : Assets{};
}

std::vector<MediaAsset> importOneFileAndWait(EditorModel& model, const fs::path& file, bool reveal,
                                             std::chrono::milliseconds limit) {
    return importFilesAndWait(model, {file}, limit, reveal);
}

std::vector<MediaAsset> importEClipWithoutReveal(EditorModel& model, const fs::path& file,
                                                 std::chrono::milliseconds limit) {
    return importOneFileAndWait(model, file, false, limit);
}

void sleepWithEventLoop(std::chrono::milliseconds pause) { pauseMainLoop(pause); }

void waitForImports(EditorModel& model, const ImportSleeper& sleep) {
    // The loop does not stop at the first idle check, so an import that begins during a pause is
    // still waited for by the checks that remain.
    for (int check = 0; check < importChecks; ++check)
        if (model.importCount() > 0) sleep(importPause);
}

void clearReceivedMediaFolderOverride() { receivedMediaFolderOverride().reset(); }

}  // namespace lumivane
