/*
 * Most functions here are one-line lambdas handed to three small templates: one copies a value out
 * of each element, one copies out the first element that fits, and one asks whether an element
 * fits. The lists and finds they give back are copies, so they stay valid after the list or
 * project they came from changes. The remaining functions count through numbers by index, or
 * convert JSON with failures turned into an empty optional. No state is kept between calls, so
 * they can be called in any order.
 */
#include "selfcheck/kit/Probes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"

namespace lumivane {

namespace {

// Works on vectors and spans alike through std::begin and std::size. The decay turns a reference
// or const result of the map into a plain value type that a vector can hold.
template <class In, class Map>
auto mapped(const In& list, Map map) {
    // The dereference stands inside decltype and is not evaluated, so an empty list is fine here.
    std::vector<std::decay_t<decltype(map(*std::begin(list)))>> out;
    out.reserve(std::size(list));
    for (const auto& element : list) out.push_back(map(element));
    return out;
}

// The search stops at the first fit, so list order decides between several that would do.
template <class T, class Test>
std::optional<T> firstWhere(const std::vector<T>& list, Test test) {
    const auto found = std::find_if(list.begin(), list.end(), test);
    if (found == list.end()) return std::nullopt;
    return *found;
}

template <class T, class Test>
bool some(const std::vector<T>& list, Test test) {
    return std::any_of(list.begin(), list.end(), test);
}

}  // namespace

std::vector<std::optional<Uuid>> clipLinkIDs(const std::vector<Clip>& clips) {
    return mapped(clips, [](const Clip& c) { return c.linkID; });
}

std::vector<ClipKind> clipKinds(const std::vector<Clip>& clips) {
    return mapped(clips, [](const Clip& c) { return c.kind; });
}

std::vector<ClipSpanAndFreeze> clipSpansAndFreeze(const std::vector<Clip>& clips) {
    // The end is computed here as start plus duration: a clip at 2 lasting 3 gives 2 and 5. The
    // struct compares its doubles exactly, so a rounding difference in either makes two spans
    // unequal.
    return mapped(clips, [](const Clip& c) { return ClipSpanAndFreeze{c.start, c.start + c.duration, c.isFreeze()}; });
}

std::vector<std::string> markerNames(const std::vector<Marker>& markers) {
    return mapped(markers, [](const Marker& m) { return m.name; });
}

std::vector<Uuid> assetIDsOfSlice(std::span<const MediaAsset> assets) {
    return mapped(assets, [](const MediaAsset& a) { return a.id; });
}

std::vector<Uuid> leadingIDs(const std::vector<MediaAsset>& assets) {
    return mapped(assets, [](const MediaAsset& a) { return a.id; });
}

std::vector<Uuid> leadingIDs(const std::vector<EditDecision::Shot>& shots) {
    return mapped(shots, [](const EditDecision::Shot& s) { return s.asset.id; });
}

std::vector<double> typedTimeSeconds(const std::vector<MagicTimes::Typed>& times) {
    return mapped(times, [](const MagicTimes::Typed& t) { return t.seconds; });
}

std::vector<std::string> phraseTexts(const std::vector<Transcript::Line>& phrases) {
    return mapped(phrases, [](const Transcript::Line& p) { return p.text; });
}

std::vector<Transcript::Word> transcriptWordsFromTuples(
    const std::vector<std::tuple<std::string, double, double>>& words) {
    return mapped(words, [](const auto& w) {
        // The text moves from first place in the tuple to last in the word: ("hi", 1, 1.5) becomes
        // {1, 1.5, "hi"}.
        return Transcript::Word{std::get<1>(w), std::get<2>(w), std::get<0>(w)};
    });
}

std::vector<double> successiveDifferences(std::span<const double> part, const std::vector<double>& list) {
    std::vector<double> differences;
    // For the list 1, 3, 6 and the part 3, 6 this gives 3 − 1 = 2 and 6 − 3 = 3. The last value,
    // 6, is not subtracted, as the part has run out.
    const std::size_t n = std::min(part.size(), list.size());
    for (std::size_t i = 0; i < n; ++i) differences.push_back(part[i] - list[i]);
    return differences;
}

std::vector<double> strideValues(double from, double to, double step) {
    std::vector<double> values;
    // A zero step would repeat the start value without end. NaN passes the first test, since it is
    // unequal to 0, and is caught by the second.
    if (!(step != 0) || !std::isfinite(step)) return values;
    // Each value from the start and its count, so that no error adds up over the steps.
    for (std::size_t i = 0;; ++i) {
        const double value = from + static_cast<double>(i) * step;
        // From 0 to 1 by 0.25 gives 0, 0.25, 0.5 and 0.75; from 1 to 0 by −0.5 gives 1 and 0.5.
        // Negating the whole comparison also ends the loop when a bound is NaN.
        if (!(step > 0 ? value < to : value > to)) break;
        values.push_back(value);
    }
    return values;
}

std::vector<std::string> spanTexts(const std::vector<std::pair<double, double>>& spans) {
    return mapped(spans,
                  [](const auto& s) { return ReportText::fixed(s.first, 2) + "-" + ReportText::fixed(s.second, 2); });
}

std::vector<std::string> checkResultTexts(const std::vector<std::pair<std::string, bool>>& checks) {
    return mapped(checks, [](const auto& c) { return c.first + "=" + ReportText::of(c.second); });
}

std::vector<double> lookSampleErrors(const std::vector<LookSample>& samples,
                                     const std::function<RGB(const RGB&)>& look) {
    return mapped(samples, [&](const LookSample& s) {
        const RGB out = look(s.input);
        double largest = 0;
        // Taking the absolute value makes too dark and too bright count alike: channel errors of
        // 0, 0.1 and −0.2 give 0.2.
        for (std::size_t c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(s.expected[c] - out[c]));
        return largest;
    });
}

std::optional<MediaAsset> firstAssetWithPathSuffix(const std::vector<MediaAsset>& assets, const std::string& suffix) {
    // A plain match of characters, not of path parts: "a.mov" fits "x/a.mov" and also "x/ba.mov".
    return firstWhere(assets, [&](const MediaAsset& a) { return a.path.ends_with(suffix); });
}

std::optional<MediaAsset> firstLongVideoAsset(const std::vector<MediaAsset>& assets) {
    return firstWhere(assets, [](const MediaAsset& a) { return a.kind == MediaKind::video && a.endSecond >= 6; });
}

std::optional<MediaAsset> firstLongVideoWithSound(const std::vector<MediaAsset>& assets) {
    return firstWhere(assets,
                      [](const MediaAsset& a) { return a.kind == MediaKind::video && a.endSecond >= 6 && a.hasAudio; });
}

std::optional<MediaAsset> firstSoundAsset(const std::vector<MediaAsset>& assets) {
    return firstWhere(assets, [](const MediaAsset& a) { return a.hasAudio && a.endSecond >= 4; });
}

std::optional<Clip> videoClipAtFive(const std::vector<Clip>& clips) {
    // Exact equality, unlike the probe at twelve seconds: a start that rounding has moved slightly
    // off 5 is not found.
    return firstWhere(clips, [](const Clip& c) { return c.kind == ClipKind::video && c.start == 5; });
}

std::optional<Clip> modelClipByID(const std::optional<Uuid>& clipID, const EditorModel& model) {
    if (!clipID) return std::nullopt;
    const Clip* found = clip(model.project(), *clipID);
    if (!found) return std::nullopt;
    // The clip is copied out of the pointer, so later edits to the project do not reach the
    // result.
    return *found;
}

std::optional<MediaAsset> modelAssetFor(const std::optional<MediaAsset>& wanted, const EditorModel& model) {
    if (!wanted) return std::nullopt;
    const MediaAsset* found = asset(model.project(), wanted->id);
    if (!found) return std::nullopt;
    return *found;
}

bool hasFrozenClip(const std::vector<Clip>& clips) {
    return some(clips, [](const Clip& c) { return c.isFreeze(); });
}

bool hasVideoClipAtTwelve(const std::vector<Clip>& clips) {
    return some(clips, [](const Clip& c) { return c.kind == ClipKind::video && std::fabs(c.start - 12) < 0.02; });
}

bool hasHelloTitle(const std::vector<Clip>& clips) {
    return some(clips, [](const Clip& c) { return c.kind == ClipKind::text && c.text.string == "Hello"; });
}

bool hasTitleClip(const std::vector<Clip>& clips) {
    return some(clips, [](const Clip& c) { return c.kind == ClipKind::text; });
}

bool hasCaptionedClip(const std::vector<Clip>& clips) {
    return some(clips, [](const Clip& c) { return c.isCaptioned(); });
}

bool hasShotOverEightToTen(const std::vector<EditDecision::Shot>& shots) {
    // The shot need only touch the range, not fill it: source 9 lasting 0.5 counts, as does source
    // 3 lasting 5, which ends at exactly 8.
    return some(shots, [](const EditDecision::Shot& s) { return s.source <= 10 && s.source + s.duration >= 8; });
}

std::vector<AnalysedAsset> fakeAnalysedAssets(int from, int to) {
    std::vector<AnalysedAsset> made;
    for (int n = from; n < to; ++n) made.push_back(fakeAnalysedAsset(n));
    return made;
}

std::vector<ClipAnalysis::Sample> fakeAnalysisSamples(int from, int to) {
    std::vector<ClipAnalysis::Sample> samples;
    // Sharpness falls steadily with time: i = 3 gives time 1.5 and sharpness 74. From i = 41 on it
    // is negative.
    for (int i = from; i < to; ++i) samples.push_back(madeUpSample(0.5 * i, 0.5, 80 - 2.0 * i));
    return samples;
}

std::vector<ClipAnalysis::Sample> testAnalysisSamples(double from, double through, double step) {
    std::vector<ClipAnalysis::Sample> samples;
    if (!(step > 0) || !std::isfinite(step)) return samples;
    for (std::size_t i = 0;; ++i) {
        const double t = from + static_cast<double>(i) * step;
        // The time is a rounded product, so the last value can be missed: from 0 by 0.1 through
        // 0.3, the fourth time comes out just above 0.3 and is left out.
        if (!(t <= through)) break;
        // Sharpness peaks at 400 when t is 5 and drops evenly on both sides: 280 at t = 3 or 7,
        // and −80 at t = 1.
        samples.push_back(madeUpSample(t, 0.45, 400 - 30 * (t - 5) * (t - 5)));
    }
    return samples;
}

std::optional<std::string> jsonDataOrNil(const std::optional<nlohmann::json>& object) {
    if (!object || !object->is_object()) return std::nullopt;
    try {
        // Writing a string that is not valid UTF-8 throws, hence the catch. Keys come out sorted,
        // so equal objects give equal text.
        return object->dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<nlohmann::json> jsonDictionaryOrNil(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    // The last argument turns exceptions off, so bad text comes back as a discarded value. An
    // array such as [1] parses well and is turned away by the object test below.
    nlohmann::json parsed = nlohmann::json::parse(*data, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

}  // namespace lumivane
