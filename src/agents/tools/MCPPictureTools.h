#pragma once

#include <string>

#include "agents/tools/MCPToolFrame.h"

namespace lumivane {

// The tools that show an agent pictures: "look_at_media" a library item (a photo, or a contact sheet of
// frames from across a video, with its saved notes), "get_frame" the cut itself at one time, rendered by
// the editor from the working project. Both answer an image item and then a sentence, change nothing,
// and run the same on a draft.
//
// Thread contract: main thread; reading, drawing and encoding happen on workers and the calls resume on
// the main thread.
struct MCPPictureTools {
    static Task<MCPToolOutcome> lookAtMedia(MCPToolContext context);
    static Task<MCPToolOutcome> getFrame(MCPToolContext context);

    // The shortest decimal text that reads back as the same number, with a fractional part: "3.0", "2.25".
    static std::string roundTripText(double value);
};

}  // namespace lumivane
