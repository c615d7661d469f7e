#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

class EditorModel;
class MCPDraft;

// What the tool calls made inside an agent draft leave for the check of that draft: the editor whose project
// the draft was copied from, that project as it was before the draft opened, the draft itself, the sound
// asset the clips were added from, the three added clips' ids as the answers gave them (empty when an answer
// had none), and the outcomes of the four calls the check reads.
struct DraftHandOver {
    std::unique_ptr<EditorModel> editor;
    Project before;
    std::shared_ptr<MCPDraft> draft;
    MediaAsset soundAsset;
    std::string idA;
    std::string idB;
    std::string idC;
    // set_speed: its parsed answer, and whether it gave an error.
    std::optional<nlohmann::json> speedResult;
    bool speedFailed = false;
    // set_speed_ramp: its error text, none when it succeeded.
    std::optional<std::string> rampError;
    // save_project and get_frame: whether each gave an error.
    bool saveFailed = false;
    bool frameFailed = false;
};

}  // namespace lumivane
