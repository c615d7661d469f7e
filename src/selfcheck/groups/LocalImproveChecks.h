#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "selfcheck/SelfTestRun.h"
#include "selfcheck/groups/SongFitChecks.h"

namespace lumivane {

// The improver checks that follow the song-fit ones, and the LOCAL IMPROVE line that reports them all:
// - only: "i only want img_1607 video. nothing else on timeline" names IMG_1607 alone, and with A named it
//   becomes keep-only A with the rest cleared; the song-fit project then keeps A's two shots, closed up;
// - sfx: an improvement that only adds sound effects puts one 1 s "Whoosh 1" over each cut of V1 (5, 10
//   and 15 s), on a track of its own;
// - check: the grounding trims a made-up model answer to what "add sound effects and make it 20 seconds"
//   supports;
// - lengths: it keeps or drops the model's length, never reads one from the request.
// The media under /tmp are names only, never opened.

// The ends of V1's clips by start, less the last.
std::vector<double> cutPoints(const Project& applied, const Uuid& v1);

// A project the keep-only improvement may end in: V1 holds A 0-5 and A 5-10 (second 5 s long), no title
// and no song anywhere. `read` must hold too.
bool judgeOnly(const Project& applied, bool read, const SongFitProject& fit);

struct SoundEffectKeys {
    bool sfx = false;
    int placed = 0;  // clips of the effect, on any track
};
// One effect over each cut point, in order, all on one track that holds nothing else.
SoundEffectKeys judgeSoundEffects(const Project& applied, const Uuid& effectID, const Uuid& v1);

using Grounding = std::function<LocalRecipe(const LocalRecipe&, const QString&)>;
// groundRecipe itself.
LocalRecipe groundWithProgram(const LocalRecipe& recipe, const QString& request);
// The made-up calm, square, "none"-look answer of 20 s grounded on "add sound effects and make it 20 seconds"
// keeps 20 s and "sound effects" alone, everything else unchanged.
bool groundingHolds(const Grounding& ground = groundWithProgram);
// A model answer of 100 s: dropped for "what's 5+5?", kept for "make it 30s", "1:30 long cut", "length of 45".
bool lengthReadingsHold(const Grounding& ground = groundWithProgram);

// Runs only, sfx, check and lengths in that order, extending the song-fit results. Main thread, no waits.
void runNarrowingChecks(const SongFitProject& fit, SongFitResults& results,
                        const ImproveCall& improve = improveWithoutSong, const Grounding& ground = groundWithProgram);

// "LOCAL IMPROVE OK|FAIL <detail>": OK needs the improver checks and the MENTIONS line.
std::string localImproveLine(const SongFitResults& results, bool mentionsPassed);
// Writes the line and records its result. Main thread.
void reportLocalImprove(SelfTestRun& run, const SongFitResults& results, bool mentionsPassed);

}  // namespace lumivane
