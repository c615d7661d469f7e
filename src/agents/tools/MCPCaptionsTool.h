#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "analysis/CaptionBlock.h"

namespace lumivane {

// "set_captions": captions from speech on or off for clips, the caption track's style, and corrections
// of single captions, as one "Captions" change per call. Before captioning it waits for the target
// clips' transcripts, one clip after another; corrections are found on a preview of the captions.
//
// Thread contract: main thread; the waits resume there.
struct MCPCaptionsTool {
    static Task<MCPToolOutcome> setCaptions(MCPToolContext context, const MCPToolSeams* seams);

    // The caption an edit at `at` (timeline seconds) means: the first block showing then, else the block
    // whose middle is nearest (the earlier on a tie) when `at` lies within half a second of it.
    static std::optional<CaptionBlock> captionAt(const std::vector<CaptionBlock>& blocks, double at);
    // The track's style, the captioned clips and the first 60 captions; null without a caption track.
    static nlohmann::json captionsJSON(const Project& project, const std::vector<CaptionBlock>& blocks);
};

}  // namespace lumivane
