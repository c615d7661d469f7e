#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/SharedList.h"

namespace lumivane {

// Small pure functions with which the self-test groups pick, order and tabulate project values before
// comparing them. None changes its input (except sortClipsByStartThenID, which sorts in place); the
// filters keep the input order; every time comparison is exact. Any thread.
//
// "Plain string order" compares the canonically composed (NFC) forms of two texts by Unicode scalar
// values: case-sensitive, so upper-case letters come before lower-case ones.

using Clips = std::vector<Clip>;
using Paths = std::vector<std::filesystem::path>;

// Finders: the first match, or none.
std::optional<MediaAsset> firstVideoWithSound(const SharedList<MediaAsset>& assets);
std::optional<MediaAsset> firstAudioAsset(const SharedList<MediaAsset>& assets);
// A video asset other than the one with that id.
bool isOtherVideo(const MediaAsset& asset, const Uuid& other);

// Filters.
std::vector<MediaAsset> videoAssets(const SharedList<MediaAsset>& assets);
// The paths whose extension, lower-cased, is "mp4".
Paths mp4URLs(const Paths& paths);
// The texts that begin with the prefix (case-sensitive).
std::vector<std::string> stringsWithPrefix(const std::vector<std::string>& texts, std::string_view prefix);
Clips videoClips(const SharedList<Clip>& clips);
Clips audioClips(const SharedList<Clip>& clips);
Clips titleClips(const SharedList<Clip>& clips);
Clips clipsStartingAtFive(const SharedList<Clip>& clips);
Clips clipsStartingAtTen(const SharedList<Clip>& clips);
bool isVideoClipOnTrack(const Clip& clip, const Uuid& trackID);

// The entries of a folder, hidden ones too, without descending into sub-folders, in the order the file
// system lists them; none when the folder can't be listed.
Paths folderEntries(const std::filesystem::path& folder);

// Orderings and tables.
// By last path component, ascending, in plain string order.
Paths urlsByFileName(Paths paths);
// By start, ascending; which of two clips with equal starts comes first is not fixed.
Clips clipsByStart(Clips clips);
// By start, ascending, equal starts by the text form of their ids, ascending.
void sortClipsByStartThenID(Clips& clips);
// One row per clip, in list order: start and end.
std::vector<std::array<double, 2>> clipTimeSpans(const Clips& clips);
std::vector<std::array<double, 2>> clipTimeSpans(const SharedList<Clip>& clips);
// The pairs (name, passed) by name, ascending, in plain string order.
std::vector<std::pair<std::string, bool>> sortedCheckResults(const std::unordered_map<std::string, bool>& results);

// Whether a comes before b in plain string order.
bool plainStringLess(std::string_view a, std::string_view b);

}  // namespace lumivane
