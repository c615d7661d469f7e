#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "assistant/EditDecision.h"
#include "assistant/MagicMention.h"
#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Track.h"

namespace lumivane {

// Small functions the self-test groups apply to what they inspect. A test of an optional value answers
// none when the value is absent (a group counts only true as passed); a mapping keeps its list's length
// and order. Only isDownloadedSampleFile looks at anything else (the disk). Any thread.
// "Within x of y" means strictly less than x apart.

// Starts within 0.01 of 3 s.
std::optional<bool> startsAtThreeSeconds(const std::optional<Clip>& clip);
// Ends within 1e-6 of t and fades out (a clip ending at t without a fade-out is false).
std::optional<bool> endsAtWithFadeOut(const std::optional<Clip>& clip, double t);
// Muted at exactly -3 dB.
std::optional<bool> trackMutedAtMinusThree(const std::optional<Track>& track);
// The set holding the asset's id alone.
std::optional<UuidSet> assetIDSet(const std::optional<MediaAsset>& asset);
// The loudness (first) and the peak (second) of a measurement as "%.2f".
std::optional<std::string> formatLoudnessValue(const std::optional<std::pair<double, double>>& measured);
std::optional<std::string> formatPeakValue(const std::optional<std::pair<double, double>>& measured);
// The speed at source start + 5 s, or at the source start: the ramp's when the clip has one and is
// retimable, else its constant speed.
std::optional<double> speedFiveSecondsIn(const std::optional<Clip>& clip);
std::optional<double> speedAtSourceStart(const std::optional<Clip>& clip);
// A file is there and its name begins with "Test  Track One" (two blanks after "Test"; case counts).
std::optional<bool> isDownloadedSampleFile(const std::optional<std::filesystem::path>& file);
std::optional<double> optionalProjectDuration(const std::optional<Project>& project);
// Exactly the two lines "Welcome back. It's" and "raining.".
std::optional<bool> isTwoLineRainCaption(const std::optional<std::pair<std::string, std::string>>& lines);
// The sum of the shots' durations, first to last (0 without shots).
std::optional<double> planShotsDuration(const std::optional<EditDecision>& decision);

// Mappings.
std::vector<CaptionBlock::Word> captionWords(const std::vector<CaptionBlock>& blocks);  // flattened
std::vector<double> clipStarts(const std::vector<Clip>& clips);
std::vector<double> clipEnds(const std::vector<Clip>& clips);
// Each block's word texts joined with one blank ("" without words).
std::vector<std::string> captionBlockTexts(const std::vector<CaptionBlock>& blocks);
// Each block's start as "%.3f".
std::vector<std::string> captionBlockStartTexts(const std::vector<CaptionBlock>& blocks);
std::vector<Uuid> clipTrackIDs(const std::vector<Clip>& clips);
std::vector<std::string> assetNames(const std::vector<MediaAsset>& assets);
// i × 0.5 for i from `from` up to but not including `to`.
std::vector<double> halfSecondSteps(int from, int to);
// Each clip's start "-" end in the report's shortest form with a fraction ("1.5-3.5").
std::vector<std::string> clipSpanTexts(const std::vector<Clip>& clips);
std::vector<MagicMention> mentionsOfMatches(const std::vector<MagicMention::Found>& matches);

}  // namespace lumivane
