/*
 * Narrows the run's assets to its videos, loads them into a fresh editor as a new project and
 * picks the gate from the same list, so a gate is always among the loaded assets.
 */
#include "selfcheck/groups/ToolGroupSetUp.h"

#include "editor/EditorModel.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

ToolGroupStart startToolGroup(const SelfTestRun& run) {
    ToolGroupStart start{makeSelfTestEditor(), std::nullopt};
    Project project;
    const std::vector<MediaAsset> videos = videoAssets(run.project.assets);
    project.assets = SharedList<MediaAsset>(videos);
    start.editor->load(project, std::nullopt, false);
    start.gate = firstSoundAsset(videos);
    return start;
}

}  // namespace lumivane
