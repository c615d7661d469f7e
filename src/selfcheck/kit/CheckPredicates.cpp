/*
 * Answers yes-or-no questions about clips, assets, captions and readings by handing a small test
 * to one of two walkers, every for one list and everyPair for two. The walkers own the looping and
 * the early stop, so each check holds just its own condition. Nothing is kept between calls:
 * checks that take an editor look at its project or media store anew each time they run.
 */
#include "selfcheck/kit/CheckPredicates.h"

#include <algorithm>
#include <system_error>

#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/TimeText.h"
#include "platform/prefs/Preferences.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// Whether every element passes; the first that fails ends the walk.
template <class List, class Test>
bool every(const List& list, Test test) {
    for (const auto& element : list)
        if (!test(element)) return false;
    return true;
}

// The same for the pairs at equal positions, as far as the shorter list goes.
template <class A, class B, class Test>
bool everyPair(const A& a, const B& b, Test test) {
    // std::min needs both size() calls to return the same type, and the loop needs positional
    // access, so both lists must be vector-like.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!test(a[i], b[i])) return false;
    return true;
}

// The comparison is strict: a difference equal to the tolerance fails.
bool within(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

bool projectHasAsset(const EditorModel& editor, const Uuid& id) {
    return editor.project().assets.find([&](const MediaAsset& asset) { return asset.id == id; }) != nullptr;
}

}  // namespace

bool allClipsEndOnHalfSeconds(const std::vector<Clip>& clips) {
    return every(clips, [](const Clip& c) {
        // Doubling moves the half-second grid onto whole numbers: an end of 3.5 gives 7 and
        // passes, 3.25 gives 6.5 and fails.
        const double doubled = 2 * c.end();
        return std::fabs(doubled - std::round(doubled)) < 1e-6;
    });
}

bool allClipsAtMostFourAndAHalf(const std::vector<Clip>& clips) {
    return every(clips, [](const Clip& c) { return c.duration <= 4.500001; });
}

bool allClipsLookMono(const std::vector<Clip>& clips) {
    // The order matters: grade and look are tested before they are dereferenced, so an ungraded
    // clip fails the check.
    return every(clips, [](const Clip& c) { return c.grade && c.grade->look && *c.grade->look == "Mono"; });
}

bool allClipsInFirstTenSeconds(const std::vector<Clip>& clips) {
    return every(clips, [](const Clip& c) {
        // Speed turns timeline length into media used: 4 s at speed 2 from source 2 reaches 10 and
        // passes, from source 3 it reaches 11 and fails.
        return c.sourceStart >= -1e-6 && c.sourceStart + c.duration * c.speed <= 10.000001;
    });
}

bool allAssetsLoaded(const std::vector<MediaAsset>& assets, EditorModel& editor) {
    const MediaStore& media = editor.media();
    return every(assets, [&](const MediaAsset& a) {
        return a.kind == MediaKind::image ? media.stills.count(a.id) != 0 : media.runtimes.count(a.id) != 0;
    });
}

bool allAssetsInFolder(const std::vector<MediaAsset>& assets, const std::string& folder) {
    // The folder must come without a trailing slash: "/a/" would give the prefix "/a//", which
    // "/a/x.mov" does not begin with.
    const std::string prefix = folder + "/";
    return every(assets, [&](const MediaAsset& a) {
        std::error_code error;
        // The prefix is tested first, so the disk is asked only about paths in the folder; with
        // the error code, a failed lookup counts as absent instead of throwing.
        return a.path.starts_with(prefix) && std::filesystem::exists(a.path, error);
    });
}

bool allTimeTextsParse(const std::vector<TimeCase>& cases, const Preferences& preferences) {
    const TimeStyle style = timeStyleFromSetting(preferences.stringValue(ThemeStore::timeStyleKey));
    return every(cases, [&](const TimeCase& c) {
        const std::optional<double> read = parseTime(c.text, 30, style);
        if (!c.seconds) return !read;
        return read && within(*read, *c.seconds, 1e-9);
    });
}

bool allTimeTextsParse(const std::vector<TimeCase>& cases) { return allTimeTextsParse(cases, Preferences::shared()); }

bool allMetersSilent(const std::map<Uuid, MeterReading>& tracks) {
    return every(tracks, [](const auto& entry) { return entry.second.level == -60 && entry.second.peak == -60; });
}

bool clipsFollowOn(const std::vector<Clip>& a, const std::vector<Clip>& b) {
    // For clips 0–2 and 2–5, passing the list without its first clip as a compares start 2 with
    // end 2.
    return everyPair(a, b, [](const Clip& x, const Clip& y) { return within(x.start, y.end(), 1e-6); });
}

bool allChecksPassed(const std::unordered_map<std::string, bool>& checks) {
    return every(checks, [](const auto& entry) { return entry.second; });
}

bool allAssetsInModel(const std::vector<Uuid>& ids, const EditorModel& editor) {
    return every(ids, [&](const Uuid& id) { return projectHasAsset(editor, id); });
}

bool noAssetsInModel(const std::vector<Uuid>& ids, const EditorModel& editor) {
    // Not the opposite of allAssetsInModel: with one id present and one absent, both answer false.
    return every(ids, [&](const Uuid& id) { return !projectHasAsset(editor, id); });
}

bool clipsMeetNext(const std::vector<Clip>& a, const std::vector<Clip>& b) {
    // Gives the same answer as clipsFollowOn with its two lists swapped.
    return everyPair(a, b, [](const Clip& x, const Clip& y) { return within(x.end(), y.start, 1e-6); });
}

bool timesInsideClips(const std::vector<Clip>& clips, const std::vector<double>& times) {
    // Only the end has a tolerance: for a clip from 2 to 5, time 2 fails and time 5 passes.
    return everyPair(clips, times, [](const Clip& c, double t) { return t > c.start && t < c.end() + 1e-6; });
}

bool sameClipTiming(const std::vector<Clip>& a, const std::vector<Clip>& b) {
    return everyPair(a, b, [](const Clip& x, const Clip& y) {
        return within(x.start, y.start, 1e-6) && within(x.duration, y.duration, 1e-6);
    });
}

bool captionsEndByEight(const std::vector<CaptionBlock>& blocks) {
    return every(blocks, [](const CaptionBlock& b) { return b.end <= 8.000000001; });
}

}  // namespace lumivane
