/*
 * Checks how an editor keeps hold of media files that change place on disk, first when received
 * files follow a project into its folder on saving, then when an imported file gives way to one
 * with another extension. Each run function measures, writes one line, records the result and
 * removes the work folder last, because the measuring step reads the disk until its end. The
 * measured values start out false, so a step that is not reached counts against the group. The
 * steps within a measurement build on one another and cannot be reordered.
 */
#include "selfcheck/groups/ReceivedFilesGroups.h"

#include <cmath>
#include <system_error>

#include "editor/EditorModel.h"
#include "editor/ProjectPaths.h"
#include "editor/PromisedMedia.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LibraryGroupSupport.h"
#include "selfcheck/kit/FixtureFiles.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The error code overload keeps a failed removal from throwing and ending the run; the checks that
// follow look at the disk or the project instead.
void removeFile(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Points the folder for received media at the group's folder while it lives, and back afterwards.
class ReceivedFolderOverride {
public:
    explicit ReceivedFolderOverride(const fs::path& folder) { receivedMediaFolderOverride() = standardPath(folder); }
    ~ReceivedFolderOverride() { clearReceivedMediaFolderOverride(); }
    // A copy's destructor would clear the override while the first object still relies on it, so
    // there is one owner per override.
    ReceivedFolderOverride(const ReceivedFolderOverride&) = delete;
    ReceivedFolderOverride& operator=(const ReceivedFolderOverride&) = delete;
};

}  // namespace

PromisedFilesChecks measurePromisedFiles(SelfTestRun& run) {
    const fs::path work = run.outDir() / "held-test";
    const fs::path held = work / "From Photos", projectFolder = work / "Project";
    renewWorkFolder(work, "From Photos");
    renewWorkFolder(projectFolder);
    // Declared before the editor and therefore destroyed after it, so the editor sees the group's
    // folder for its whole life.
    ReceivedFolderOverride received(held);
    copyFixtureFile("c_clip.mp4", "IMG_0001.mov", run.mediaDir(), held);
    copyFixtureFile("d_clip.mp4", "IMG_0002.mov", run.mediaDir(), held);

    PromisedFilesChecks c;
    const auto editor = loadedEditor(lockedProject(), mediaPacing::settleBeforeImport);
    // Only the first of the two files is imported; the second stays unused so that the clearing
    // below has something to take away.
    const std::vector<MediaAsset> imported =
        importEClipWithoutReveal(*editor, held / "IMG_0001.mov", run.limits().importLimit);
    c.heldWhileUnsaved = standardPath(editor->receiveDestination()) == standardPath(held) && imported.size() == 1;

    editor->clearIncomingStaging(editor->receivedFiles());
    // Both halves are needed: clearing everything would satisfy the first alone, and clearing
    // nothing would satisfy the second alone.
    c.unusedCleared = !somethingAt(held / "IMG_0002.mov") && somethingAt(held / "IMG_0001.mov");

    (void)editor->saveTo(projectFolder / "Trip.lumi");  // a failed save shows in movedOnSave
    const std::string expected = standardPath(projectFolder / "From Photos/IMG_0001.mov");
    // Without an import there is no id to look up, so movedOnSave stays false and the group fails.
    if (!imported.empty()) {
        // Looked up again by id, since `imported` holds copies made before the save that still
        // carry the old path.
        const MediaAsset* asset = lumivane::asset(editor->project(), imported[0].id);
        c.movedOnSave = asset && asset->path == expected && somethingAt(expected) && !somethingAt(held / "IMG_0001.mov") &&
                        standardPath(editor->receiveDestination()) == standardPath(projectFolder / "From Photos");
    }
    return c;
}

bool promisedFilesPasses(const PromisedFilesChecks& c) { return c.heldWhileUnsaved && c.unusedCleared && c.movedOnSave; }

std::string promisedFilesLine(const PromisedFilesChecks& c) {
    using ReportText::of;
    return std::string("PROMISED FILES ") + (promisedFilesPasses(c) ? "OK" : "FAIL") +
           " heldWhileUnsaved=" + of(c.heldWhileUnsaved) + " unusedCleared=" + of(c.unusedCleared) +
           " movedOnSave=" + of(c.movedOnSave);
}

void runPromisedFilesGroup(SelfTestRun& run) {
    const PromisedFilesChecks checks = measurePromisedFiles(run);
    run.log(promisedFilesLine(checks));
    run.record(promisedFilesPasses(checks));
    removeWorkFolder(run.outDir() / "held-test");
}

std::optional<ReplacedFileChecks> measureReplacedFile(SelfTestRun& run) {
    const fs::path work = run.outDir() / "replace-test";
    renewWorkFolder(work);
    copyFixtureFile("c_clip.mp4", "amusement-park.mp4", run.mediaDir(), work);

    const auto editor = loadedEditor(lockedProject(), mediaPacing::settleBeforeImport);
    MainTaskScope scope;  // after the editor: its unfinished tasks go first
    const std::vector<MediaAsset> imported =
        importEClipWithoutReveal(*editor, work / "amusement-park.mp4", run.limits().importLimit);
    if (imported.empty()) return std::nullopt;
    // A copy, so the id can still be compared after the project has changed underneath.
    const MediaAsset original = imported[0];
    editor->commit([original](Project& project) { appendAssetClip(project, original, 2); });

    ReplacedFileChecks c;
    // The old file goes before the new one arrives, so the sync meets an asset whose path leads
    // nowhere and one file with the same stem beside it.
    removeFile(work / "amusement-park.mp4");
    copyFixtureFile("d_clip.mp4", "amusement-park.mov", run.mediaDir(), work);
    runLibraryTask(run, scope, editor->syncMediaFolders());
    const std::string newPath = standardPath(work / "amusement-park.mov");
    const MediaAsset* asset = lumivane::asset(editor->project(), original.id);
    // The length tells the new file from the old path merely renamed: 3.05 s passes, 3.2 s does
    // not.
    c.sameItemNewFile = asset && asset->path == newPath && editor->project().assets.size() == 1 &&
                        editor->project().clips.size() == 1 && std::abs(asset->endSecond - 3) < 0.1;

    // The asset now names a .mov that is gone, while .m4v and .mkv both share its stem, so neither
    // is the obvious successor.
    removeFile(work / "amusement-park.mov");
    copyFixtureFile("c_clip.mp4", "amusement-park.m4v", run.mediaDir(), work);
    copyFixtureFile("e_clip.mp4", "amusement-park.mkv", run.mediaDir(), work);
    runLibraryTask(run, scope, editor->adoptReplacedFiles());
    // Fetched anew, because the earlier pointer may not outlive a change to the project's assets.
    asset = lumivane::asset(editor->project(), original.id);
    // This compares with the .mov path, so it also fails when the sync above never took the .mov;
    // read it together with sameItemNewFile.
    c.twoCandidatesLeftAlone = asset && asset->path == newPath;
    return c;
}

// An empty optional, from an import that gave nothing, is a failure and not a skip.
bool replacedFilePasses(const std::optional<ReplacedFileChecks>& c) {
    return c && c->sameItemNewFile && c->twoCandidatesLeftAlone;
}

std::string replacedFileLine(const std::optional<ReplacedFileChecks>& c) {
    using ReportText::of;
    if (!c) return "REPLACED FILE FAIL no import";
    return std::string("REPLACED FILE ") + (replacedFilePasses(c) ? "OK" : "FAIL") +
           " sameItemNewFile=" + of(c->sameItemNewFile) + " twoCandidatesLeftAlone=" + of(c->twoCandidatesLeftAlone);
}

void runReplacedFileGroup(SelfTestRun& run) {
    const auto checks = measureReplacedFile(run);
    run.log(replacedFileLine(checks));
    run.record(replacedFilePasses(checks));
    removeWorkFolder(run.outDir() / "replace-test");
}

}  // namespace lumivane
