#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "analysis/SceneTags.h"
#include "model/MediaAsset.h"

namespace lumivane {

// The library as the agents see it: "list_media" and "search_media" read what is known of each item
// (scene tags, cached transcripts, notes, its folder) without starting any analysis; "import_media" brings files and folders in through the editor's
// importer, "download_media" fetches one music file from the web into the download folder and imports
// it (on a draft too, where the draft also gets the item), and "note_media" keeps what an agent learned
// about a file for later calls.
//
// Thread contract: main thread; the waiting tools resume there.
struct MCPLibraryTools {
    static MCPContent listMedia(MCPToolContext& context);
    static MCPContent searchMedia(MCPToolContext& context);
    static Task<MCPToolOutcome> importMedia(MCPToolContext context);
    static Task<MCPToolOutcome> downloadMedia(MCPToolContext context, const MCPToolSeams* seams);
    static MCPContent noteMedia(MCPToolContext& context);

    // The base description of one library item: id, name, kind, path, and what its kind has of
    // duration, size, frame rate and sound.
    static nlohmann::json itemJSON(const MediaAsset& asset);
    // The tag names carried by at least 0.6 of the tagged items, when at least 4 items are tagged.
    static std::set<std::string> commonTags(const std::vector<SceneTags>& tagged);
    // The first `count` characters as a person counts them, and "…" when the text was longer.
    static std::string cutText(const std::string& text, int count);
};

}  // namespace lumivane
