#pragma once

#include <nlohmann/json.hpp>

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "analysis/Transcript.h"

namespace lumivane {

// "analyze_media": the best moments of a video or photo, or the tempo, beats and bars of a sound file.
// "get_transcript": what is said in a library item, as sentences and pauses with their times in the
// file (and every word on request), waiting for the transcription when it isn't made yet. Changes
// nothing; the same on a draft.
//
// Thread contract: main thread; the wait resumes there.
struct MCPInspectionTools {
    static Task<MCPToolOutcome> analyzeMedia(MCPToolContext context, const MCPToolSeams* seams);
    static Task<MCPToolOutcome> getTranscript(MCPToolContext context, const MCPToolSeams* seams);

    // The answer for a sound file: tempo, beats and the first 80 bar starts.
    static nlohmann::json musicJSON(const MusicAnalysis& analysis);
    // The answer for a video or photo of the asset, with moments of `momentLength` seconds.
    static nlohmann::json pictureJSON(const ClipAnalysis& analysis, const MediaAsset& asset, double momentLength);

    // The "ready" answer's "sentences" and "pauses" of a transcript of the asset's file (pauses within its
    // content, in the file's seconds).
    static nlohmann::json sentencesJSON(const std::vector<Transcript::Word>& words);
    static nlohmann::json pausesJSON(const std::vector<Transcript::Word>& words, const MediaAsset& asset);
};

}  // namespace lumivane
