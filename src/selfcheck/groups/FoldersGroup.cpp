/*
 * Takes one editor through a chain of changes to a real folder tree and checks the project after
 * each. Changes on disk reach the project through a sync and a wait for the imports, and only then
 * is it read. The steps depend on their order: ids found early identify assets after later
 * renames, and the undos put back assets that the next steps count on. The flags then go to the
 * verdict and the report, and the tree is removed once measuring is over.
 */
#include "selfcheck/groups/FoldersGroup.h"

#include <system_error>

#include "editor/EditorModel.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "model/ProjectQueries.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Trash.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LibraryGroupSupport.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/FixtureFiles.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

std::size_t assetCount(const EditorModel& editor) { return editor.project().assets.size(); }

bool oneFolder(const EditorModel& editor) {
    return editor.project().folders && editor.project().folders->size() == 1;
}

std::optional<MediaAsset> assetEndingWith(const EditorModel& editor, const std::string& suffix) {
    return firstAssetWithPathSuffix(editor.project().assets.values(), suffix);
}

// Looks up by id, so an asset whose path or name has changed since is still found. None wanted
// gives false.
bool hasAsset(const EditorModel& editor, const std::optional<MediaAsset>& wanted) {
    return wanted && asset(editor.project(), wanted->id);
}

// A failed rename is not reported here; it shows in the check that follows, which looks for the
// new path.
void move(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    fs::rename(from, to, ignored);
}

// No folder (nullopt) stands for the top level, which must hold the root and no loose assets. The
// root has one asset directly in it, interview.mp4, but an item count of 3, since street.mp4 and
// air.mp4 in its sub-folders count too. An import of exactly 3 also shows that notes.txt was left
// out.
bool importBuiltTheTree(const EditorModel& editor, std::size_t imported, const std::string& root) {
    const Project& project = editor.project();
    const MediaTree tree(project);
    return imported == 3 && oneFolder(editor) &&
           tree.childFolders(std::nullopt) == std::vector<std::string>{root} &&
           tree.childFolders(root) == std::vector<std::string>{root + "/B-roll"} &&
           tree.assetsIn(root, project.assets).size() == 1 && tree.itemCount(root) == 3 &&
           tree.folderTitle(root + "/B-roll/Drone") == "Shoot / B-roll / Drone" &&
           tree.assetsIn(std::nullopt, project.assets).empty();
}

}  // namespace

FoldersChecks measureFolders(SelfTestRun& run) {
    const fs::path work = run.outDir() / "folders-test";
    const fs::path shoot = work / "Shoot", shootMoved = work / "Shoot Moved";
    renewWorkFolder(work, "Shoot/B-roll/Drone");
    copyFixtureFile("a_clip.mp4", "interview.mp4", run.mediaDir(), shoot);
    copyFixtureFile("c_clip.mp4", "B-roll/street.mp4", run.mediaDir(), shoot);
    copyFixtureFile("d_clip.mp4", "B-roll/Drone/air.mp4", run.mediaDir(), shoot);
    (void)writeFileAtomically(shoot / "notes.txt", "notes");

    FoldersChecks c;
    const auto editor = loadedEditor(Project{}, mediaPacing::settleBeforeFolderImport);
    MainTaskScope scope;  // after the editor: its unfinished tasks go first
    // Both waits are needed: the sync may start imports that are still running when its own task
    // is done, and the counts would then be read too early.
    const auto syncAndWait = [&] {
        runLibraryTask(run, scope, editor->syncMediaFolders());
        waitForImports(*editor);
    };

    // Brought into standard form because it is compared as text with the folder paths in the
    // project.
    const std::string root = standardPath(shoot);
    const std::size_t imported = importEClipWithoutReveal(*editor, shoot, run.limits().importLimit).size();
    c.import = importBuiltTheTree(*editor, imported, root);

    copyFixtureFile("e_clip.mp4", "B-roll/new.mp4", run.mediaDir(), shoot);
    syncAndWait();
    const auto added = assetEndingWith(*editor, "/B-roll/new.mp4");
    c.added = assetCount(*editor) == 4 && added;
    const auto street = assetEndingWith(*editor, "street.mp4");
    // The later steps need both assets. The flag is reset because the new file may have been found
    // and the count right while the street file is missing.
    if (!added || !street) {
        c.added = false;
        c.endedEarly = true;
        return c;
    }

    move(shoot / "B-roll/street.mp4", shoot / "B-roll/street-2.mp4");
    syncAndWait();
    // Found by the id from before the rename. An asset dropped and imported again would have
    // another id, and a second one beside it would make the count 5.
    const MediaAsset* renamed = asset(editor->project(), street->id);
    c.rename = renamed && renamed->path.ends_with("/B-roll/street-2.mp4") && renamed->name == "street-2" &&
               assetCount(*editor) == 4;

    // The file itself stays on disk, so the sync finds it again; the count has to go from 4 to 3
    // and stay there.
    editor->deletePickedMedia({added->id}, {});
    syncAndWait();
    c.hidden = assetCount(*editor) == 3 && oneFolder(*editor);
    // Besides being a check of its own, this brings the count back to 4, which the move below
    // expects.
    editor->undo();
    c.undo = assetCount(*editor) == 4 && oneFolder(*editor);

    move(shoot, shootMoved);
    syncAndWait();
    const std::string movedPath = standardPath(shootMoved);
    {
        const Project& project = editor->project();
        c.moved = project.folders && !project.folders->empty() && (*project.folders)[0].path == movedPath &&
                  assetCount(*editor) == 4 && allAssetsInFolder(project.assets.values(), movedPath) &&
                  MediaTree(project).itemCount(movedPath) == 4 && editor->missingAssets().empty();
    }

    // Two assets must go, 4 to 2: air.mp4 with its picked folder and interview.mp4 picked by
    // itself. If the interview isn't found only one goes and the check fails.
    const std::size_t before = assetCount(*editor);
    const auto interview = assetEndingWith(*editor, "/interview.mp4");
    editor->setFolderSelection({movedPath + "/B-roll/Drone"});
    editor->setMediaSelection(interview ? UuidSet{interview->id} : UuidSet{});
    editor->deleteSelection(false);
    c.picked = assetCount(*editor) + 2 == before && editor->folderSelection().empty() &&
               editor->mediaSelection().empty() && isHidden(editor->project(), movedPath + "/B-roll/Drone/air.mp4");

    // Brings both assets back, so that air.mp4 and street-2.mp4 can be looked up for the next
    // step.
    editor->undo();
    const auto air = assetEndingWith(*editor, "air.mp4");
    const auto street2 = assetEndingWith(*editor, "street-2.mp4");
    // Puts the street file to use in a clip before it is deleted from disk; that use is what sets
    // it apart from air.mp4, which no clip uses.
    if (street2) editor->commit([used = *street2](Project& project) { appendAssetClip(project, used, 1.0); });
    const auto trashed = moveToTrash(fs::path(movedPath) / "B-roll/Drone/air.mp4");
    std::error_code ignored;
    fs::remove(fs::path(movedPath) / "B-roll/street-2.mp4", ignored);
    syncAndWait();
    // The test of air itself matters: hasAsset is false for none too, so an asset that was never
    // found would otherwise count as gone.
    c.goneFromMedia = air && !hasAsset(*editor, air) &&
                      !MediaTree(editor->project()).hasFolder(movedPath + "/B-roll/Drone");
    editor->undo();
    c.undoKeepsItGone = air && !hasAsset(*editor, air);
    // Returns the project to where it stood before the undo, so the used asset is looked for with
    // its clip in place.
    editor->redo();
    c.usedOneStays = hasAsset(*editor, street2);
    if (trashed) removeFromTrash(*trashed);
    c.trash = c.goneFromMedia && c.undoKeepsItGone && c.usedOneStays;

    // The clip made from street-2.mp4 goes first, so the folder is deleted while none of its
    // assets is in use.
    editor->commitRemoveAllClips();
    editor->deleteFolder(movedPath);
    // The interview was removed from the library once but its file was never touched, so finding
    // it on disk shows that deleting the folder leaves files alone.
    c.deleted = editor->project().assets.empty() && !editor->project().folders &&
                somethingAt(fs::path(movedPath) / "interview.mp4");
    return c;
}

// The three trash details aren't named here because the trash flag already joins them.
bool foldersPasses(const FoldersChecks& c) {
    return !c.endedEarly && c.import && c.added && c.rename && c.hidden && c.undo && c.moved && c.trash &&
           c.picked && c.deleted;
}

std::vector<std::string> foldersLines(const FoldersChecks& c) {
    using ReportText::of;
    // After an early end the later flags were never measured, so printing their false values would
    // report failures of steps that didn't run.
    if (c.endedEarly) return {"FOLDERS FAIL import=" + of(c.import) + " added=false"};
    std::vector<std::string> lines;
    if (!c.trash)
        lines.push_back("FOLDERS detail goneFromMedia=" + of(c.goneFromMedia) + " undoKeepsItGone=" +
                        of(c.undoKeepsItGone) + " usedOneStays=" + of(c.usedOneStays));
    lines.push_back(std::string("FOLDERS ") + (foldersPasses(c) ? "OK" : "FAIL") + " import=" + of(c.import) +
                    " added=" + of(c.added) + " rename=" + of(c.rename) + " hidden=" + of(c.hidden) +
                    " undo=" + of(c.undo) + " moved=" + of(c.moved) + " trash=" + of(c.trash) +
                    " picked=" + of(c.picked) + " delete=" + of(c.deleted));
    return lines;
}

void runFoldersGroup(SelfTestRun& run) {
    const FoldersChecks checks = measureFolders(run);
    for (const std::string& line : foldersLines(checks)) run.log(line);
    run.record(foldersPasses(checks));
    // The editor that followed this tree is gone once measureFolders has returned. The removal
    // comes before endEarly, so the folder is cleared on that path too.
    removeWorkFolder(run.outDir() / "folders-test");
    if (checks.endedEarly) run.endEarly("the followed folder did not take in a new file");
}

}  // namespace lumivane
