/*
 * Runs delete, undo and redo once, in that order, on a throwaway editor and takes one check after
 * each step, so every check depends on the steps before it. The picked ids and the starting count
 * come from the imported list, not from the editor.
 */
#include "selfcheck/groups/MediaDeleteGroup.h"

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

MediaDeleteChecks measureMediaDelete(const std::vector<MediaAsset>& imported) {
    MediaDeleteChecks checks;
    auto editor = makeSelfTestEditor();
    Project project;
    project.assets.assign(imported);
    editor->load(std::move(project), std::nullopt, false);
    const std::size_t start = imported.size();

    std::vector<Uuid> picked;
    for (const MediaAsset& a : imported) {
        if (picked.size() == 2) break;
        picked.push_back(a.id);
    }
    checks.picked = picked.size();
    editor->setMediaSelection(UuidSet(picked.begin(), picked.end()));

    editor->deleteSelection(false);
    checks.gone = noAssetsInModel(picked, *editor) && editor->mediaSelection().empty();
    editor->undo();
    checks.undo = allAssetsInModel(picked, *editor) && editor->project().assets.size() == start;
    editor->redo();
    // Adding 2 on the left avoids an unsigned wrap when fewer than two assets were imported: with
    // one, start - 2 would be a huge number. With five, three must remain, as 3 + 2 == 5.
    checks.redo = noAssetsInModel(picked, *editor) && editor->project().assets.size() + 2 == start;
    return checks;
}

bool mediaDeletePasses(const MediaDeleteChecks& checks) {
    // Fewer than two picks fail the group even if the three checks hold.
    return checks.gone && checks.undo && checks.redo && checks.picked == 2;
}

std::string mediaDeleteLine(const MediaDeleteChecks& checks) {
    return "MEDIA DELETE " + ReportText::verdict(mediaDeletePasses(checks)) + " " +
           ReportText::checks({{"gone", checks.gone}, {"undo", checks.undo}, {"redo", checks.redo}});
}

void runMediaDeleteGroup(SelfTestRun& run) {
    const MediaDeleteChecks checks = measureMediaDelete(run.project.assets.values());
    run.report(mediaDeleteLine(checks), mediaDeletePasses(checks));
}

}  // namespace lumivane
