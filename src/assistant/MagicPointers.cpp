/*
 * Copies what the editor points at into a plain value: clip pointers serve only for sorting inside
 * the call, and the result keeps ids, so it outlives them.
 */
#include "assistant/MagicPointers.h"

#include "editor/EditorModel.h"

namespace lumivane {

MagicPointers MagicPointers::capture(const EditorModel& editor) {
    const Project& project = editor.project();
    std::vector<const Clip*> clips;
    for (const Clip& clip : project.clips)
        if (editor.selection().contains(clip.id)) clips.push_back(&clip);
    sortInClipOrder(project, clips);
    MagicPointers out;
    out.playhead = editor.playhead;
    for (const Clip* clip : clips) out.selected.push_back(clip->id);
    out.range = inOutRange(project);
    return out;
}

}  // namespace lumivane
