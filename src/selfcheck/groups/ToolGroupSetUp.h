#pragma once

#include <memory>
#include <optional>

#include "model/MediaAsset.h"

namespace lumivane {

class EditorModel;
class SelfTestRun;

// What each tool-call group starts from: a fresh self-test editor whose open document (no file, no
// missing-media warning) is a new default project holding the run's video assets in library order, and the
// group's gate, the first of those videos with sound lasting at least 4 s (none: the group makes no call).
struct ToolGroupStart {
    std::unique_ptr<EditorModel> editor;
    std::optional<MediaAsset> gate;
};
ToolGroupStart startToolGroup(const SelfTestRun& run);

}  // namespace lumivane
