#pragma once

#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "analysis/CaptionBlocks.h"
#include "analysis/TextUnits.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The caption edits on a project value: which clips carry captions and which a caption command
// reaches, turning captions on and off for clips, and recording typed corrections as fixes of the
// media's transcript words. Each changes the project in place (or answers a question about it); the
// caller runs it inside one commit. Pure functions; any thread.

// The clips a caption command reaches from the chosen ones: the chosen clips and their linked partners
// that are audio clips and not freeze frames.
UuidSet captionTargets(const Project& project, const UuidSet& ids);

// The audio clips likely to carry speech: not freeze frames, with an asset of the project, and either
// the sound of a video file or on a track that another audio track ducks under.
UuidSet speechClips(const Project& project);

// Marks the clips captioned, first giving the project a visible caption track of the default style
// when it has none.
void addCaptions(Project& project, const UuidSet& ids);

// Takes the captions off the clips. When no captioned clip is left the caption track and every fix go
// too; otherwise only the fixes of media that is still captioned stay.
void removeCaptions(Project& project, const UuidSet& ids);

// No caption track, no fixes and no captioned clip.
void clearCaptions(Project& project);

// Replaces the fixes within 0.0005 s of t by one fix at t with the text (merged when asked).
void upsertFix(SharedList<CaptionFix>& fixes, double t, const std::string& text, bool merged);

// Records the typed text as fixes of the block's media at the times its words stand for (their covers,
// CaptionBlock::sourceTimes): word for word when the counts agree; otherwise the whole text at the first
// time and the other times merged into it; a text without words leaves every word of the block out. The
// typed words are stored as typed (only split at whitespace).
void editCaption(Project& project, const CaptionBlock& block, const std::string& text);

}  // namespace lumivane
