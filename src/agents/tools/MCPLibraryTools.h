#pragma once

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "model/MediaAsset.h"

namespace lumivane {

// The library as the agents see it: "import_media" brings files and folders in through the editor's
// importer, "download_media" fetches one music file from the web into the download folder and imports
// it (on a draft too, where the draft also gets the item), and "note_media" keeps what an agent learned
// about a file for later calls.
//
// Thread contract: main thread; the waiting tools resume there.
struct MCPLibraryTools {
    static Task<MCPToolOutcome> importMedia(MCPToolContext context);
    static Task<MCPToolOutcome> downloadMedia(MCPToolContext context, const MCPToolSeams* seams);
    static MCPContent noteMedia(MCPToolContext& context);

    // The base description of one library item: id, name, kind, path, and what its kind has of
    // duration, size, frame rate and sound.
    static nlohmann::json itemJSON(const MediaAsset& asset);
};

}  // namespace lumivane
