#pragma once

#include <filesystem>
#include <string>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "model/Project.h"

namespace lumivane {

class EditorModel;

// "export" puts the live timeline into the editor's export queue as a new MP4 or WAV, optionally waiting
// until it is written; "export_status" reports the queue. Both work on the editor itself: "export"
// refuses on a draft, and "export_status" reads the one queue everyone shares.
//
// The file goes into the folder the person last exported to, else beside the document, else the Videos
// folder; its name is cleaned (no separators, control characters or leading dots) and numbered ("Cut 2")
// until no file and no queued export has it, and the queue never puts it over a file that appears there
// meanwhile.
//
// Thread contract: main thread.
struct MCPExportTools {
    static Task<MCPToolOutcome> exportTool(MCPToolContext context, const MCPToolSeams* seams);
    static MCPContent exportStatus(MCPToolContext& context);

    static std::filesystem::path exportFolder(const Project& project, EditorModel& model);
    // The base name cleaned: trimmed of white space and line breaks (Unicode's too), "/" ":" and control
    // characters made "-", leading dots dropped; the display name when nothing is left.
    static std::string cleanedName(const std::string& name, const std::string& displayName);
    // The first of "<base>.<ext>", "<base> 2.<ext>", … in the folder that no file and no queued export has.
    static std::filesystem::path freeFile(const std::filesystem::path& folder, const std::string& base,
                                          const std::string& extension, EditorModel& model);
};

}  // namespace lumivane
