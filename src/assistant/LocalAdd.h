#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

#include "assistant/LocalPointedOutcome.h"
#include "assistant/MagicPointers.h"
#include "model/Project.h"

namespace lumivane {

// Adding clips to the edit on the timeline by rule: "add another clip", "put two more shots at the
// start", "add @Beach after the 2nd clip". The readers take the request in its two forms: the plain text
// (every @-mention written out in words, marker mentions as times) and the mention text (only the marker
// mentions replaced). Pure functions of their arguments; the planner returns a plan made from the project
// it is given and changes nothing. Any thread.

// An add request for the edit on the timeline: an add verb, a thing word and a place word, no words of a
// fresh cut, and a picture (video or image) clip on the timeline. Reads the plain text.
bool isLocalAddRequest(const QString& request, const Project& project);
// How many clips are asked for, 1…20: the first whole number or number word with "clip", "shot",
// "video", "photo" or "more" among the three words after it; 1 without one.
int parseAddCount(const QString& request);
// The runs of letters and numbers (marks stay with the letter before them), in order; everything else
// separates: "re-cut" gives "re" and "cut", "3rd" stays one word, "0:01.5" gives "0", "01" and "5".
QStringList letterDigitWords(QStringView text);

// Where new clips go: a time on the timeline (not yet on the frame grid) and its words for the reply,
// such as "after clip 2", "before the selected clips", "at the playhead", "at 0:01.5" or "at the end".
struct AddPlace {
    QString label;
    double time = 0;

    friend bool operator==(const AddPlace&, const AddPlace&) = default;
};
// The place a request asks for; the end of the edit when it names none.
AddPlace parseAddPlace(const QString& plainText, const QString& mentionText, const MagicPointers& pointers,
                       const Project& project);
// Next to a group of clips, counting only those that are not sound unless all are: after the latest end
// ("after " and the name), or before the earliest start ("before " and the name). None for no clips.
std::optional<AddPlace> placeNextTo(const std::vector<const Clip*>& clips, const QString& name, bool before);
// True when the 16 characters before a media mention at `location` of the mention text hold "after",
// "before", "front of" or "ahead of": the mention names a place, not media to add.
bool mentionNamesPlace(const QString& mentionText, qsizetype location);

// The plan that adds the clips asked for (the media named with @, or the library's unused videos and
// images) at the place asked for, pushing later clips on unlocked tracks to the right, and the reply
// ("Added beach, hills after clip 2, 6.0 seconds."); a refusal is a sentence without a plan. A mention
// picked into the mention text (one of the pointers' picks) names the item it was picked for, none other.
LocalPointed::Outcome runLocalAdd(const QString& plainText, const QString& mentionText, const MagicPointers& pointers,
                                  const Project& project);

}  // namespace lumivane
