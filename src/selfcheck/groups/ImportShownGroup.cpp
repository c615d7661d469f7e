/*
 * Checks how the media library's picks and reveal request react to imports and to commands on the
 * timeline. The five checks share one editor and run in a fixed order, each starting from the
 * state the previous one left: the first import supplies the asset for the later clip, and that
 * clip gives Select All something to select. The run function writes the line and records the
 * verdict before it removes the work folder.
 */
#include "selfcheck/groups/ImportShownGroup.h"

#include "editor/EditorModel.h"
#include "editor/ProjectPaths.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LibraryGroupSupport.h"
#include "selfcheck/kit/FixtureFiles.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

bool revealAims(const EditorModel& editor, const MediaPick& target) {
    // Compares the target only; a repeated request for the same item shows up only in a comparison
    // of whole library views.
    return editor.mediaReveal() && editor.mediaReveal()->target == target;
}

UuidSet idsOf(const std::vector<MediaAsset>& assets) {
    UuidSet ids;
    for (const MediaAsset& asset : assets) ids.insert(asset.id);
    return ids;
}

}  // namespace

LibraryViewState libraryViewOf(const EditorModel& editor) {
    return {editor.mediaSelection(), editor.folderSelection(), editor.mediaReveal()};
}

ImportShownChecks measureImportShown(SelfTestRun& run) {
    const fs::path work = run.outDir() / "reveal-test";
    renewWorkFolder(work, "Clips");
    copyFixtureFile("c_clip.mp4", "one.mp4", run.mediaDir(), work / "Clips");
    const auto limit = run.limits().importLimit;

    ImportShownChecks c;
    const auto editor = loadedEditor(lockedProject(), mediaPacing::settleBeforeImport);

    const std::vector<MediaAsset> first =
        importFilesAndWait(*editor, {run.mediaDir() / "a_clip.mp4", run.mediaDir() / "d_clip.mp4"}, limit);
    // The count is tested before the first asset is read. The picks are compared as a set, so only
    // the reveal depends on the import order.
    c.files = first.size() == 2 && editor->mediaSelection() == idsOf(first) &&
              revealAims(*editor, MediaPick::asset(first[0].id));

    // The editor's folder picks are compared as text, so the path is put in standard form first.
    const std::string clips = standardPath(work / "Clips");
    importOneFileAndWait(*editor, clips, true, limit);
    c.folder = editor->folderSelection() == std::set<std::string>{clips} &&
               revealAims(*editor, MediaPick::folder(clips)) && !editor->mediaFolder();

    // Taken while the folder is still picked and revealed, so that an import that cleared or
    // renewed either would show as a change.
    const LibraryViewState before = libraryViewOf(*editor);
    importEClipWithoutReveal(*editor, run.mediaDir() / "e_clip.mp4", limit);
    c.agentLeavesIt = libraryViewOf(*editor) == before;

    // Without an imported asset there is nothing to reveal, and the check keeps its false default.
    if (!first.empty() && !editor->project().videoTracks.empty()) {
        const Clip clip = selfTestClip(ClipKind::video, editor->project().videoTracks[0].id, first[0].id, 0, 1);
        editor->commit([clip](Project& project) { project.clips.push_back(clip); });
        editor->select({clip.id});
        // Emptied first, so that the asset pick found below comes from the reveal and not from
        // before. The timeline's own selection must survive it.
        editor->setMediaSelection({});
        editor->revealInMedia();
        c.revealInMedia = editor->mediaSelection() == UuidSet{first[0].id} &&
                          revealAims(*editor, MediaPick::asset(first[0].id)) && editor->selection() == UuidSet{clip.id};
    }

    // Picks are set again, because finding none after Select All means something only if there
    // were some. The timeline must also end up with a selection, which the clip added above
    // provides.
    editor->setMediaSelection(idsOf(first));
    editor->selectAll();
    c.selectAll = editor->mediaSelection().empty() && !editor->selection().empty();
    return c;
}

bool importShownPasses(const ImportShownChecks& c) {
    return c.files && c.folder && c.agentLeavesIt && c.revealInMedia && c.selectAll;
}

std::string importShownLine(const ImportShownChecks& c) {
    using ReportText::of;
    return std::string("IMPORT SHOWN ") + (importShownPasses(c) ? "OK" : "FAIL") + " files=" + of(c.files) +
           " folder=" + of(c.folder) + " agentLeavesIt=" + of(c.agentLeavesIt) +
           " revealInMedia=" + of(c.revealInMedia) + " selectAll=" + of(c.selectAll);
}

void runImportShownGroup(SelfTestRun& run) {
    const ImportShownChecks checks = measureImportShown(run);
    run.log(importShownLine(checks));
    run.record(importShownPasses(checks));
    removeWorkFolder(run.outDir() / "reveal-test");
}

}  // namespace lumivane
