#pragma once

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "analysis/Transcript.h"

namespace lumivane {

// "get_transcript": what is said in a library item, as sentences and pauses with their times in the
// file (and every word on request), waiting for the transcription when it isn't made yet. Changes
// nothing; the same on a draft.
//
// Thread contract: main thread; the wait resumes there.
struct MCPInspectionTools {
    static Task<MCPToolOutcome> getTranscript(MCPToolContext context, const MCPToolSeams* seams);

    // The "ready" answer's "sentences" and "pauses" of a transcript of a file lasting `duration` seconds.
    static nlohmann::json sentencesJSON(const std::vector<Transcript::Word>& words);
    static nlohmann::json pausesJSON(const std::vector<Transcript::Word>& words, double duration);
};

}  // namespace lumivane
