#pragma once

#include <QString>

#include <functional>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/LocalPointedOutcome.h"
#include "assistant/LocalRecipe.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicPointers.h"
#include "assistant/MagicTimes.h"
#include "model/MagicEdit.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

// Requests aimed at what the person points at: the clips named with @ or selected, the in/out range (or
// a range typed in the request), the playhead; and two kinds that need no such pointer: moving or
// swapping shots on the main video track, and adding a clip of the subject the request asks for.
//
// Words are tested as plain substrings of the request lower-cased, so "cut" is also found in "cut out".
// Replies are UTF-8 with numbers written in the C locale. Every plan is scheduled from the project as it
// was given; nothing here changes it. The apply functions change the project they are handed, in place,
// when the show plays their step. Pure; any thread.
//
// Files: LocalPointed.cpp (the run and shared phrasing), LocalPointedPlayhead.cpp,
// LocalPointedSelection.cpp, LocalPointedRange.cpp, LocalPointedMove.cpp, LocalPointedAdd.cpp.
namespace lumivane::LocalPointed {

using NewID = std::function<Uuid()>;

// A fresh run of ids drawn from the seed: the same seed always gives the same run. An apply function
// that makes clips or links starts one from a seed taken when the plan was made, so that each time the
// show plays its step the same ids come out.
NewID repeatableIDs(const Uuid& seed);

// The request read once for every branch.
struct Reading {
    QString lower;                                // the request lower-cased
    std::vector<MagicMention::Found> mentions;    // in text order; marker mentions are never read
    std::vector<MagicMention::ClipLabel> labels;  // the clip labels; built only when the request holds "@"
    std::vector<Uuid> mentionedClips;             // the ids of the @clip mentions in order, repeats kept
    std::optional<MagicTimes::Range> typedRange;  // a range typed in the request, at the project's rate
    bool removal = false;                         // holds a word asking to take something out
    bool speedWord = false;                       // holds a speed word ("speed", "faster", "slow", …)

    // Whether a mention of the kind was found.
    bool holds(MagicMention::Kind kind) const;
};
// The mentions picked into the request (MagicPointers::picked) stand for what they were picked for.
Reading read(const QString& request, const Project& project, const std::vector<MagicMention::Picked>& picks = {});

// A picture clip: video or image.
inline bool isPicture(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image; }
// The ids of every clip not on a locked track.
UuidSet unlockedIDs(const Project& project);

// --- The run ---

// The outcome of a pointed request; none when it is neither a move, nor an add of the asked subject, nor
// aimed at the selection, a range or the playhead. `newID` makes the ids of new clips, pieces and links.
std::optional<Outcome> run(const QString& request, const LocalRecipe& recipe, const MagicPointers& pointers,
                           const Project& project, const NewID& newID = &Uuid::random);

// --- Shared phrasing ---

// "1 clip", "3 selected clips", "0 clips".
std::string countPhrase(int n, std::string_view word);
// The sentences joined with " and ", the first letter upper-cased and "." at the end.
std::string joinedSentences(const std::vector<std::string>& sentences);
// What Local can do at each pointer.
extern const char* const selectionCapability;
extern const char* const rangeCapability;
extern const char* const playheadCapability;
// Asked back when the request speaks of speed without a number or a direction ("change the speed of the
// selection"), where the capability sentence would say Local can do what was asked.
extern const char* const speedQuestion;
// The refusal when the edits, applied in order, would move, cut, retime or take out a clip whose linked
// partner stays on a locked track; none when every partner can follow (at once without locked tracks).
std::optional<std::string> linkedLockRefusal(const Project& project, const std::vector<MagicEdit>& edits);
// The planned outcome of the edits, or that refusal.
Outcome plannedUnlessLinkedLocked(const Project& project, std::vector<MagicEdit> edits, std::string said);

// --- Playhead (LocalPointedPlayhead.cpp) ---

// Ends the video at the playhead, starts it there or splits the clips under it.
Outcome playheadEdits(const Reading& reading, const MagicPointers& pointers, const Project& project,
                      const NewID& newID);
// The apply functions that cut take the new pieces' ids from `newID`.
// Splits the unlocked clips at t and takes out the unlocked clips from t on.
void endAt(Project& project, double t, const NewID& newID);
// Splits the unlocked clips at t, takes out the unlocked clips before it and moves the rest t earlier.
void startAt(Project& project, double t, const NewID& newID);
void splitAt(Project& project, const UuidSet& clips, double t, const NewID& newID);

// --- Selection (LocalPointedSelection.cpp) ---

// Takes out, retimes or gives a look to the clips named with @clip, or else the selected clips.
Outcome selectionEdits(const Reading& reading, const LocalRecipe& recipe, const MagicPointers& pointers,
                       const Project& project);
// The speed, limited to 0.05...100, on the clips; later clips are pushed only where they would overlap.
void setSpeedOf(Project& project, const UuidSet& ids, double speed);
// The first clip with the id loses its look; a clip without a grade gets a neutral one.
void takeLookOff(Project& project, const Uuid& id);
// The look edits for the video and image clips among the ids that don't have the look yet ("none": the
// clips that have a look lose it), in clip order; none when no look is asked.
std::vector<MagicEdit> lookEdits(const UuidSet& ids, const Project& project, const std::optional<std::string>& look);

// --- Range (LocalPointedRange.cpp) ---

// Keeps only, takes out, retimes or gives a look to the in/out range or a typed range.
Outcome rangeEdits(const Reading& reading, const LocalRecipe& recipe, const MagicPointers& pointers,
                   const Project& project, const NewID& newID);
void keepRange(Project& project, double start, double end, const NewID& newID);
// Splits the unlocked clips at start, then at end.
void cutAtRange(Project& project, double start, double end, const NewID& newID);
// Cuts at the range, takes out the unlocked clips inside it, moves the later unlocked clips left by its
// length and clears the in/out points.
void removeRange(Project& project, double start, double end, const NewID& newID);
void setRangeSpeed(Project& project, double start, double end, double speed);
// The unlocked video and image clips inside the range take the look ("none": lose theirs).
void setRangeLook(Project& project, double start, double end, const std::string& look);
// The ids of the clips lying inside start...end (with 0.000001 s of slack) that are not on a locked track.
UuidSet unlockedInside(const Project& project, double start, double end);

// --- Move and swap (LocalPointedMove.cpp) ---

// Moves a named shot of the main video track to the start or the end, swaps two, or puts one in front of
// or after another; none when the request is not such a move.
std::optional<Outcome> move(const Reading& reading, const Project& project);
// The media's name for a media id, else the clip label's name, else "that clip".
std::string pointerName(const Uuid& id, const Reading& reading, const Project& project);
// The first of the clips with the id, else the first using it as media; null when none does.
const Clip* pointerClip(const Uuid& id, const std::vector<const Clip*>& clips);
// Moves each clip by its shift, and its linked partners along (not those on locked tracks); what the
// moved clips now cover on their tracks is overwritten.
void applyShifts(Project& project, const std::unordered_map<Uuid, double>& shifts);

// --- Adding a clip of the asked subject (LocalPointedAdd.cpp) ---

// One clip of the first media the recipe found for the asked subject, at the playhead (`place`) or
// after the end of the edit (none); none when the request is not such an add.
std::optional<Outcome> addAsked(const Reading& reading, const LocalRecipe& recipe, const Project& project,
                                std::optional<double> place, const NewID& newID);

}  // namespace lumivane::LocalPointed
