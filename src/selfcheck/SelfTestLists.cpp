/*
 * Picks, sorts and tabulates clips, assets and paths for comparison. Lists are returned as new
 * vectors, so sorting a result leaves the project's own list alone. The clip filters share
 * clipsWhere and the finders share firstAsset, each with its own predicate. Both sorts by name go
 * through plainStringLess, which normalizes the two texts before it compares them.
 */
#include "selfcheck/SelfTestLists.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace lumivane {

namespace {

template <class Pred>
Clips clipsWhere(const SharedList<Clip>& clips, Pred pred) {
    Clips kept;
    for (const Clip& clip : clips)
        if (pred(clip)) kept.push_back(clip);
    return kept;
}

template <class Pred>
std::optional<MediaAsset> firstAsset(const SharedList<MediaAsset>& assets, Pred pred) {
    // find gives a pointer, null when nothing matches; copying the asset means the caller holds no
    // pointer into the list.
    const MediaAsset* found = assets.find(pred);
    return found ? std::optional<MediaAsset>(*found) : std::nullopt;
}

// The composed form as UTF-8, whose byte order is the order of Unicode scalar values.
std::string composed(std::string_view text) {
    // Normalizing makes different spellings of one letter equal: é as a single code point (C3 A9)
    // and as e plus a combining accent (65 CC 81) both become C3 A9.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

}  // namespace

std::optional<MediaAsset> firstVideoWithSound(const SharedList<MediaAsset>& assets) {
    return firstAsset(assets, [](const MediaAsset& a) { return a.kind == MediaKind::video && a.hasAudio; });
}

std::optional<MediaAsset> firstAudioAsset(const SharedList<MediaAsset>& assets) {
    return firstAsset(assets, [](const MediaAsset& a) { return a.kind == MediaKind::audio; });
}

bool isOtherVideo(const MediaAsset& asset, const Uuid& other) {
    return asset.kind == MediaKind::video && asset.id != other;
}

std::vector<MediaAsset> videoAssets(const SharedList<MediaAsset>& assets) {
    std::vector<MediaAsset> videos;
    for (const MediaAsset& asset : assets)
        if (asset.kind == MediaKind::video) videos.push_back(asset);
    return videos;
}

Paths mp4URLs(const Paths& paths) {
    Paths kept;
    for (const auto& path : paths) {
        // extension() includes the dot, hence the comparison with ".mp4" below. A file named just
        // ".mp4" has an empty extension and is dropped.
        std::string extension = path.extension().string();
        // std::tolower is undefined for negative values, so the lambda takes each character as
        // unsigned char.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".mp4") kept.push_back(path);
    }
    return kept;
}

std::vector<std::string> stringsWithPrefix(const std::vector<std::string>& texts, std::string_view prefix) {
    std::vector<std::string> kept;
    for (const auto& text : texts)
        if (text.starts_with(prefix)) kept.push_back(text);
    return kept;
}

Clips videoClips(const SharedList<Clip>& clips) {
    return clipsWhere(clips, [](const Clip& c) { return c.kind == ClipKind::video; });
}

Clips audioClips(const SharedList<Clip>& clips) {
    return clipsWhere(clips, [](const Clip& c) { return c.kind == ClipKind::audio; });
}

Clips titleClips(const SharedList<Clip>& clips) {
    return clipsWhere(clips, [](const Clip& c) { return c.kind == ClipKind::text; });
}

Clips clipsStartingAtFive(const SharedList<Clip>& clips) {
    // 5.0 is exact in a double, but a start that rounding left at 4.999999999999999 doesn't match.
    return clipsWhere(clips, [](const Clip& c) { return c.start == 5.0; });
}

Clips clipsStartingAtTen(const SharedList<Clip>& clips) {
    return clipsWhere(clips, [](const Clip& c) { return c.start == 10.0; });
}

bool isVideoClipOnTrack(const Clip& clip, const Uuid& trackID) {
    return clip.trackID == trackID && clip.kind == ClipKind::video;
}

Paths folderEntries(const std::filesystem::path& folder) {
    Paths entries;
    std::error_code ec;
    // A folder that can't be opened sets ec and the loop never runs. An error part-way also ends
    // it, and the entries read so far are returned. increment(ec) is used because ++ would throw.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    return entries;
}

Paths urlsByFileName(Paths paths) {
    // Paths with the same file name in different folders compare equal, and the stable sort keeps
    // them in input order.
    std::stable_sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        return plainStringLess(a.filename().string(), b.filename().string());
    });
    return paths;
}

Clips clipsByStart(Clips clips) {
    // Equal starts stay in input order here, but the header doesn't promise that; use
    // sortClipsByStartThenID where ties matter.
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return clips;
}

void sortClipsByStartThenID(Clips& clips) {
    // With distinct ids no two clips tie, so the result is the same whatever order the clips came
    // in, even though std::sort isn't stable.
    std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.id.string() < b.id.string();
    });
}

std::vector<std::array<double, 2>> clipTimeSpans(const Clips& clips) {
    std::vector<std::array<double, 2>> spans;
    // A start of 5 and a duration of 2.5 give the row {5, 7.5}. The end is a computed sum, so it
    // carries that sum's rounding into exact comparisons.
    for (const Clip& clip : clips) spans.push_back({clip.start, clip.start + clip.duration});
    return spans;
}

std::vector<std::array<double, 2>> clipTimeSpans(const SharedList<Clip>& clips) {
    return clipTimeSpans(Clips(clips.begin(), clips.end()));
}

std::vector<std::pair<std::string, bool>> sortedCheckResults(const std::unordered_map<std::string, bool>& results) {
    // An unordered_map has no fixed iteration order; sorting the copied pairs makes the table
    // repeatable.
    std::vector<std::pair<std::string, bool>> sorted(results.begin(), results.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return plainStringLess(a.first, b.first); });
    return sorted;
}

// std::string compares characters as unsigned bytes, so "Z" (5A) comes before "a" (61), and "é"
// (C3 A9) after both.
bool plainStringLess(std::string_view a, std::string_view b) { return composed(a) < composed(b); }

}  // namespace lumivane
