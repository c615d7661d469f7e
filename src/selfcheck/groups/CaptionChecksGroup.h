#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "analysis/Transcript.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "platform/av/MediaReader.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The CAPTIONS group: captions end to end on a small project of its own and a transcript it gives itself
// (no speech is transcribed, no editor is used, nothing is written). The project, 1280 × 720 at 30 fps,
// holds the main video as a linked picture and sound pair at 5 s for 3 s, from 1 s of the media:
//
//   V1  [picture 5-8, source from 1, link L]
//   A1  [sound   5-8, source from 1, link L]
//
// and the transcript has nine words: "hello" (0.2) "so here's the thing." (1.1-2.0) "we made it" (2.8-3.5)
// "again" (4.5).
//
//   sound      captions asked for on the picture reach its linked sound clip alone
//   phrases    the two phrases within the clip's source: "so here's the thing.", "we made it"
//   placed     they start at 5.1 s and 6.8 s and end by the clip's end
//   follows    the clip moved to 7 s at speed 2: they start at 7.05 s and 7.9 s
//   fixed      "we made it!" typed over the second phrase, nothing over the first: one phrase left
//   drawn      that phrase drawn at 7.05 s: white words and the lit word in the band around 0.78 of the
//              height, nothing white elsewhere
//   removed    taking the captions off leaves no track, no captioned clip and no fixes
//   trackGoes  a captioned project without clips loses its track when normalised
//   afresh     captions on again: the plain phrases, the old fixes are gone
//   typing     fewer typed words show as typed ("we did"); more are spread over the phrase's span, and
//              typing its first words back restores it
//
// The edits of "fixed" and "typing" go through a kept block list; one with fewer than two blocks makes
// that step false.

// Pixels of the drawn frame, sampled at every third row and column.
struct CaptionDrawCounts {
    int white = 0;      // white, within 60 rows of the caption line
    int yellow = 0;     // the highlight colour, within 60 rows of the caption line
    int elsewhere = 0;  // white, 60 rows or more away
};

struct CaptionsChecks {
    bool sound = false, phrases = false, placed = false, follows = false, fixed = false, drawn = false,
         removed = false, trackGoes = false, afresh = false, typingFewer = false, typingMore = false;
    std::vector<std::string> phraseTexts;  // of "phrases"
    std::vector<std::string> startTexts;   // of "follows", "%.3f"
    std::optional<CaptionDrawCounts> counts;  // none when no frame was drawn
    av::VideoFrame frame;                     // the drawn frame (no pixels when none was drawn)
    std::vector<CaptionBlock> drawnBlocks;    // the blocks drawn into it
};

// The counts of a 1280 × 720 frame (8-bit sRGB, rows from the top); none for a frame without pixels.
std::optional<CaptionDrawCounts> countCaptionPixels(const av::VideoFrame& frame);
bool captionsDrawn(const CaptionDrawCounts& counts);
// The blocks' caption lines over black, at `seconds`, at the project's size.
av::VideoFrame drawCaptionFrame(const Project& project, const std::vector<CaptionBlock>& blocks, double seconds);

// The nine words of the group's transcript.
std::vector<Transcript::Word> captionCheckWords();
// Measures with the main video's id standing for the media, over the given transcript words. Main thread.
CaptionsChecks measureCaptions(const MediaAsset& mainVideo, const std::vector<Transcript::Word>& words = captionCheckWords());
bool captionsPasses(const CaptionsChecks& checks);
// "CAPTIONS draw white=… yellow=… elsewhere=…" when a frame was drawn, then "CAPTIONS OK|FAIL sound=…".
std::vector<std::string> captionsLines(const CaptionsChecks& checks);

// Over the run's main video (the first imported video with sound); with none every check is false.
void runCaptionsGroup(SelfTestRun& run);

}  // namespace lumivane
