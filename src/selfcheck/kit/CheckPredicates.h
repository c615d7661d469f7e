#pragma once

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/Uuid.h"
#include "playback/MeterReading.h"

namespace lumivane {

class EditorModel;
class Preferences;

// The small yes-or-no checks the self-test groups fold into their result lines. None changes anything
// or writes a line; four read an editor, its media store, the preferences or the disk.
//
// Common rules:
// - An empty input answers true.
// - Elements are examined in order and the first that fails decides; nothing after it is looked at.
// - A value that is not a number fails every comparison (each test is written so that NaN gives false).
// - The checks over two sequences pair them by position only as far as the shorter one goes; what lies
//   beyond it is not examined, so sequences of different lengths can pass. Later groups rely on this:
//   they pass clipsFollowOn and clipsMeetNext a list and the same list less its first clip, and count
//   the clips themselves before sameClipTiming or timesInsideClips.
// Main thread for those that read an editor; any thread for the others.

// Twice each clip's end lies within 1e-6 of a whole number: every clip ends on a 0.5 s step.
bool allClipsEndOnHalfSeconds(const std::vector<Clip>& clips);
// Every clip lasts at most 4.500001 s.
bool allClipsAtMostFourAndAHalf(const std::vector<Clip>& clips);
// Every clip has a grade whose look is named exactly "Mono".
bool allClipsLookMono(const std::vector<Clip>& clips);
// Every clip uses only the first 10 s of its media: source start at least -1e-6, source start plus
// duration times speed at most 10.000001.
bool allClipsInFirstTenSeconds(const std::vector<Clip>& clips);
// Every asset is open in the editor's media store: an image in its stills, anything else in its runtimes.
bool allAssetsLoaded(const std::vector<MediaAsset>& assets, EditorModel& editor);
// Every asset's path begins with the folder followed by "/" (a sibling folder whose name merely begins
// alike does not count) and a file is there.
bool allAssetsInFolder(const std::vector<MediaAsset>& assets, const std::string& folder);

// A typed time and the seconds it must read as; none when the text must be refused.
struct TimeCase {
    std::string text;
    std::optional<double> seconds;
};
// Each text read with parseTime at 30 fps in the style the "timeStyle" preference names (the timecode
// style unless it holds "simple"): a refused case needs no result, any other a result within 1e-9.
bool allTimeTextsParse(const std::vector<TimeCase>& cases, const Preferences& preferences);
bool allTimeTextsParse(const std::vector<TimeCase>& cases);  // with the program's preferences

// Every reading's level and peak are exactly -60 (the clipped flag is not read).
bool allMetersSilent(const std::map<Uuid, MeterReading>& tracks);

// Every planner shot lies inside its asset: source at least 0, source plus duration at most the asset's
// duration plus 0.001. A shot has `asset` (with its `duration`), `source` and `duration`.
template <class Shot>
bool allShotsInsideAssets(const std::vector<Shot>& shots) {
    for (const Shot& shot : shots)
        if (!(shot.source >= 0 && shot.source + shot.duration <= shot.asset.endSecond + 0.001)) return false;
    return true;
}

// At each position, a's clip starts within 1e-6 of the end of b's clip (see the pairing rule above).
bool clipsFollowOn(const std::vector<Clip>& a, const std::vector<Clip>& b);
// Every named check passed.
bool allChecksPassed(const std::unordered_map<std::string, bool>& checks);
// Every id names an asset of the editor's project as it is now; noAssetsInModel: none does.
bool allAssetsInModel(const std::vector<Uuid>& ids, const EditorModel& editor);
bool noAssetsInModel(const std::vector<Uuid>& ids, const EditorModel& editor);
// At each position, a's clip ends within 1e-6 of the start of b's clip.
bool clipsMeetNext(const std::vector<Clip>& a, const std::vector<Clip>& b);
// At each position, the time lies after the clip's start and before its end plus 1e-6.
bool timesInsideClips(const std::vector<Clip>& clips, const std::vector<double>& times);
// At each position, the two clips' starts and durations each differ by less than 1e-6.
bool sameClipTiming(const std::vector<Clip>& a, const std::vector<Clip>& b);
// Every caption block ends at or before 8.000000001 s.
bool captionsEndByEight(const std::vector<CaptionBlock>& blocks);

}  // namespace lumivane
