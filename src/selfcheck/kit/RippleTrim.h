#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "assistant/MagicPointers.h"
#include "model/Clip.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

class EditorModel;

// The media groups' small fixtures and drivers: an editor with a four-clip timeline for ripple-trim checks
// and the text of its clip ranges, the in-process "set_transform" call, an on-device zoom request applied,
// and two clip predicates for combined requests. (The awaited import of files is with the other imports,
// in FixtureFiles.h.) Main thread.

// A self-test editor holding, with empty undo and redo stacks, the default project with a third audio
// track and four clips: V1 video 0–4 s on V1 linked to A1 audio 0–4 s on A1, V2 video 4–8 s on V1, and M
// audio 0–8 s on the third audio track.
struct RippleTrimModel {
    std::unique_ptr<EditorModel> model;
    Uuid v1, v2, m;
};
RippleTrimModel makeRippleTrimModel();

// Orders clips by the text of their track ids, and on one track by start.
bool clipTrackThenStartOrder(const Clip& a, const Clip& b);
// Every clip of the editor's project as "%.1f-%.1f" of its start and end, sorted as texts and joined
// with one blank: "0.0-4.0 0.0-4.0 0.0-8.0 4.0-8.0" for the fixture as made.
std::string clipRangesText(const EditorModel& model);
// The ranges read "0.0-3.0 0.0-3.0 0.0-7.0 3.0-7.0" exactly.
bool isRippleTrimmedLayout(const EditorModel& model);

// Calls "set_transform" on the live editor in process; none when it succeeds, else the tool's refusal
// message (or the error's text).
std::optional<std::string> runSetTransformTool(const nlohmann::json& arguments, EditorModel& model,
                                               std::chrono::milliseconds limit = toolCallLimit);

// A copy of the project with every task's edit of the plan applied in task order at full effect; the
// project as it is without a plan.
Project withPlanApplied(const Project& project, const std::optional<MagicPlan>& plan);

// A copy of the project with every task's edit of the zoom request's plan applied in order at full effect
// (to this project, not to the plan's base); the project as it was when the request is refused.
Project applyLocalZoomRequest(const QString& request, const MagicPointers& pointers, const Project& project);

// A video clip of that asset.
bool isVideoClipOfAsset(const Clip& clip, const Uuid& assetID);
// A title reading exactly "Title" that ends within 0.05 s of the other clip's end (taken as -1 s without
// one, which no real clip ends at).
bool isTitleEndingWithClip(const Clip& clip, const std::optional<Clip>& other);

}  // namespace lumivane
