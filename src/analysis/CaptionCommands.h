#pragma once

#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The caption edits on a project value: which clips carry captions and which a caption command
// reaches, turning captions on and off for clips, and recording typed corrections as fixes of the
// media's transcript words. Each changes the project in place (or answers a question about it); the
// caller runs it inside one commit. Pure functions; any thread.

// The clips whose captions show: none without a caption track; else the captioned audio clips that
// are neither freeze frames nor reversed, in project order.
std::vector<Clip> captionedClips(const Project& project);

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

// The runs of text between whitespace, in order, empty runs dropped.
std::vector<std::string> splitAtWhitespace(const std::string& text);

// Replaces the fixes within 0.0005 s of t by one fix at t with the text (merged when asked).
void upsertFix(SharedList<CaptionFix>& fixes, double t, const std::string& text, bool merged);

// Records the typed text as fixes of the block's media at the media times of its words: word for word
// when the counts agree; otherwise the whole text at the first word and the other words merged into
// it; an empty text (no words at all) leaves every word of the block out. The text is taken as typed.
void editCaption(Project& project, const CaptionBlock& block, const std::string& text);

}  // namespace lumivane
