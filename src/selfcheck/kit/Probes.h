#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/ClipAnalysis.h"
#include "analysis/Transcript.h"
#include "assistant/EditDecision.h"
#include "assistant/MagicTimes.h"
#include "model/Clip.h"
#include "model/ColorMath.h"
#include "model/LookFunctions.h"
#include "model/Marker.h"
#include "model/MediaAsset.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {

class EditorModel;

// Small pure functions that turn project values into what a self-test group compares or prints:
// projections of lists, finders of a fixture, yes-or-no probes, made-up analysis samples, formatted texts
// and JSON conversions. Lists keep their input order and give an empty list for an empty input; finders
// give none when nothing fits; the probes answer no for an empty list. The optional Booleans `freeze` and
// `captioned` count only when present and true. Any thread, except the two that read an editor (main
// thread).

// Projections.
std::vector<std::optional<Uuid>> clipLinkIDs(const std::vector<Clip>& clips);
std::vector<ClipKind> clipKinds(const std::vector<Clip>& clips);
struct ClipSpanAndFreeze {
    double start = 0;
    double end = 0;
    bool frozen = false;

    friend bool operator==(const ClipSpanAndFreeze&, const ClipSpanAndFreeze&) = default;
};
std::vector<ClipSpanAndFreeze> clipSpansAndFreeze(const std::vector<Clip>& clips);
std::vector<std::string> markerNames(const std::vector<Marker>& markers);
// The ids of a part of an asset list (the caller names a part inside it).
std::vector<Uuid> assetIDsOfSlice(std::span<const MediaAsset> assets);
// Each record's leading id: the asset's, or the shot's asset's.
std::vector<Uuid> leadingIDs(const std::vector<MediaAsset>& assets);
std::vector<Uuid> leadingIDs(const std::vector<EditDecision::Shot>& shots);
std::vector<double> typedTimeSeconds(const std::vector<MagicTimes::Typed>& times);
// The texts of caption phrases as the transcript's sentence lines group them.
std::vector<std::string> phraseTexts(const std::vector<Transcript::Line>& phrases);
// (text, start, end) as transcript words.
std::vector<Transcript::Word> transcriptWordsFromTuples(
    const std::vector<std::tuple<std::string, double, double>>& words);
// part[i] − list[i] as far as the shorter goes; with part = the list less its first value, the intervals
// between successive values. The caller names a part inside its list.
std::vector<double> successiveDifferences(std::span<const double> part, const std::vector<double>& list);
// a, a + step, a + 2 × step, … while below b (above b for a negative step); b itself left out. A step of 0
// (or not a number) gives nothing.
std::vector<double> strideValues(double from, double to, double step);
// Each pair as "%.2f-%.2f".
std::vector<std::string> spanTexts(const std::vector<std::pair<double, double>>& spans);
// "name=true" or "name=false" for each check, in order.
std::vector<std::string> checkResultTexts(const std::vector<std::pair<std::string, bool>>& checks);
// For each sample, the largest of the three channel differences between the expected colour and the
// input through the look's colour function (the film print's unless another is given).
struct LookSample {
    RGB input;
    RGB expected;
};
std::vector<double> lookSampleErrors(const std::vector<LookSample>& samples,
                                     const std::function<RGB(const RGB&)>& look = filmPrintPixelFunction);

// Finders.
std::optional<MediaAsset> firstAssetWithPathSuffix(const std::vector<MediaAsset>& assets, const std::string& suffix);
// A video of at least 6 s; the same with sound; an asset of any kind with sound of at least 4 s.
std::optional<MediaAsset> firstLongVideoAsset(const std::vector<MediaAsset>& assets);
std::optional<MediaAsset> firstLongVideoWithSound(const std::vector<MediaAsset>& assets);
std::optional<MediaAsset> firstSoundAsset(const std::vector<MediaAsset>& assets);
// The first video clip starting at exactly 5 s.
std::optional<Clip> videoClipAtFive(const std::vector<Clip>& clips);
// The clip with that id, or the asset with the asset's id, in the editor's project as it is now; none for
// an absent value or one not in the project. Main thread.
std::optional<Clip> modelClipByID(const std::optional<Uuid>& clipID, const EditorModel& model);
std::optional<MediaAsset> modelAssetFor(const std::optional<MediaAsset>& asset, const EditorModel& model);

// Probes.
bool hasFrozenClip(const std::vector<Clip>& clips);
// A video clip starting within 0.02 s of 12 s.
bool hasVideoClipAtTwelve(const std::vector<Clip>& clips);
// A title reading exactly "Hello".
bool hasHelloTitle(const std::vector<Clip>& clips);
bool hasTitleClip(const std::vector<Clip>& clips);
bool hasCaptionedClip(const std::vector<Clip>& clips);
// A shot covering source 8 to 10 s: source at most 10, source + duration at least 8.
bool hasShotOverEightToTen(const std::vector<EditDecision::Shot>& shots);

// Made-up analyses.
// fakeAnalysedAsset of each number from `from` up to but not including `to`.
std::vector<AnalysedAsset> fakeAnalysedAssets(int from, int to);
// One sample per i in from…to − 1: time 0.5 × i, luma 0.5, sharpness 80 − 2 × i, motion 0.01, colour 0.3.
std::vector<ClipAnalysis::Sample> fakeAnalysisSamples(int from, int to);
// One sample per t of from, from + step, … (a step above 0) up to and including `through` when reached
// exactly: time t, luma 0.45, sharpness 400 − 30 × (t − 5)², motion 0.01, colour 0.3.
std::vector<ClipAnalysis::Sample> testAnalysisSamples(double from, double through, double step);

// JSON conversions; every failure gives none.
// The object's JSON text; none for an absent value, one that is not an object or one that can't be written
// (a text that is not UTF-8).
std::optional<std::string> jsonDataOrNil(const std::optional<nlohmann::json>& object);
// The object the text holds; none for no text, text that is not JSON, or JSON that is not an object.
std::optional<nlohmann::json> jsonDictionaryOrNil(const std::optional<std::string>& data);

}  // namespace lumivane
