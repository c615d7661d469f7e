/*
 * Turns clips, captions, assets and other values into the plain answers that checks compare. The
 * functions on optionals pass absence through as none, which keeps "nothing to inspect" apart from
 * false or zero. Most of the list functions share one template that applies a small function to
 * each element in turn. They hold no state and change none of their arguments, so they can be
 * called in any order.
 */
#include "selfcheck/kit/CheckFunctions.h"

#include <cmath>
#include <system_error>

#include "selfcheck/ReportText.h"

namespace lumivane {

namespace {

// The element type is taken from the return type of map. The call to front sits inside decltype
// and is never run, so an empty list is fine and gives an empty result. The lambdas below return
// by value, so the results don't depend on the list staying alive.
template <class In, class Map>
auto mapped(const std::vector<In>& list, Map map) {
    std::vector<decltype(map(list.front()))> out;
    out.reserve(list.size());
    for (const In& element : list) out.push_back(map(element));
    return out;
}

}  // namespace

std::optional<bool> startsAtThreeSeconds(const std::optional<Clip>& clip) {
    if (!clip) return std::nullopt;
    return std::fabs(clip->start - 3) < 0.01;
}

// The end is a sum and can carry rounding: 1.1 + 2.2 gives slightly more than 3.3, yet must count
// as ending at 3.3.
std::optional<bool> endsAtWithFadeOut(const std::optional<Clip>& clip, double t) {
    if (!clip) return std::nullopt;
    return std::fabs(clip->start + clip->duration - t) < 0.000001 && clip->fadeOut > 0;
}

// The exact comparison works because -3 has an exact double value; a gain of -2.99 is false.
std::optional<bool> trackMutedAtMinusThree(const std::optional<Track>& track) {
    if (!track) return std::nullopt;
    return track->muted && track->gainDB == -3;
}

std::optional<UuidSet> assetIDSet(const std::optional<MediaAsset>& asset) {
    if (!asset) return std::nullopt;
    return UuidSet{asset->id};
}

// The pair holds the loudness first and the peak second, so this function and the next differ only
// in the member they read. A loudness of -14.236 becomes "-14.24".
std::optional<std::string> formatLoudnessValue(const std::optional<std::pair<double, double>>& measured) {
    if (!measured) return std::nullopt;
    return ReportText::fixed(measured->first, 2);
}

std::optional<std::string> formatPeakValue(const std::optional<std::pair<double, double>>& measured) {
    if (!measured) return std::nullopt;
    return ReportText::fixed(measured->second, 2);
}

// The 5 s are counted in the source, not on the timeline: a clip with source start 2 is asked for
// its speed at source position 7, whatever its start.
std::optional<double> speedFiveSecondsIn(const std::optional<Clip>& clip) {
    if (!clip) return std::nullopt;
    return clip->speedAt(clip->sourceStart + 5);
}

std::optional<double> speedAtSourceStart(const std::optional<Clip>& clip) {
    if (!clip) return std::nullopt;
    return clip->speedAt(clip->sourceStart);
}

std::optional<bool> isDownloadedSampleFile(const std::optional<std::filesystem::path>& file) {
    if (!file) return std::nullopt;
    std::error_code error;
    // The overload with an error code doesn't throw; a lookup that fails counts as a missing file
    // and gives false, unlike an absent path, which gives none.
    if (!std::filesystem::exists(*file, error)) return false;
    return file->filename().string().starts_with("Test  Track One");
}

std::optional<double> optionalProjectDuration(const std::optional<Project>& project) {
    if (!project) return std::nullopt;
    return duration(*project);
}

// Compared character by character, so a curly apostrophe or a trailing blank makes it false.
std::optional<bool> isTwoLineRainCaption(const std::optional<std::pair<std::string, std::string>>& lines) {
    if (!lines) return std::nullopt;
    return lines->first == "Welcome back. It's" && lines->second == "raining.";
}

// A decision without shots gives 0, while no decision gives none. Shots of 1.5, 2 and 0.5 s give
// 4.
std::optional<double> planShotsDuration(const std::optional<EditDecision>& decision) {
    if (!decision) return std::nullopt;
    double total = 0;
    for (const EditDecision::Shot& shot : decision->shots) total += shot.duration;
    return total;
}

// The result has one entry per word, not per block: blocks of three and two words give five, and a
// block without words adds nothing.
std::vector<CaptionBlock::Word> captionWords(const std::vector<CaptionBlock>& blocks) {
    std::vector<CaptionBlock::Word> words;
    for (const CaptionBlock& block : blocks) words.insert(words.end(), block.words.begin(), block.words.end());
    return words;
}

std::vector<double> clipStarts(const std::vector<Clip>& clips) {
    return mapped(clips, [](const Clip& c) { return c.start; });
}

// Ends are timeline positions, start plus duration; a clip at 1.5 s lasting 2 s gives 3.5.
std::vector<double> clipEnds(const std::vector<Clip>& clips) {
    return mapped(clips, [](const Clip& c) { return c.start + c.duration; });
}

std::vector<std::string> captionBlockTexts(const std::vector<CaptionBlock>& blocks) {
    return mapped(blocks, [](const CaptionBlock& b) { return b.text(); });
}

std::vector<std::string> captionBlockStartTexts(const std::vector<CaptionBlock>& blocks) {
    return mapped(blocks, [](const CaptionBlock& b) { return ReportText::fixed(b.start, 3); });
}

std::vector<Uuid> clipTrackIDs(const std::vector<Clip>& clips) {
    return mapped(clips, [](const Clip& c) { return c.trackID; });
}

std::vector<std::string> assetNames(const std::vector<MediaAsset>& assets) {
    return mapped(assets, [](const MediaAsset& a) { return a.name; });
}

// From 2 to 5 gives 1, 1.5 and 2; when from is not below to, the list is empty. Each step is
// computed from i, so no rounding builds up along the list.
std::vector<double> halfSecondSteps(int from, int to) {
    std::vector<double> steps;
    for (int i = from; i < to; ++i) steps.push_back(i * 0.5);
    return steps;
}

std::vector<std::string> clipSpanTexts(const std::vector<Clip>& clips) {
    return mapped(clips,
                  [](const Clip& c) { return ReportText::of(c.start) + "-" + ReportText::of(c.start + c.duration); });
}

// Keeps the order of the matches and drops no repeats: a mention found twice appears twice.
std::vector<MagicMention> mentionsOfMatches(const std::vector<MagicMention::Found>& matches) {
    return mapped(matches, [](const MagicMention::Found& m) { return m.mention; });
}

}  // namespace lumivane
