#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "assistant/MagicMention.h"
#include "model/Enums.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Uuid.h"

namespace lumivane {

class EditorModel;

// One row of the "@" completion list. Picking it puts "@" and `name` into the request; a row that opens
// a list ("media:", "clip:", "marker:") is put in without a closing space so that its kind shows next.
struct MentionOption {
    QString id;      // "selected", "playhead", "in-out", "media", "clip", "marker", or the item's uuid
    QString name;    // what follows the "@" once picked
    QString detail;  // the row's second text
    bool enabled = true;
    bool opensList = false;
    std::optional<std::uint32_t> tint;  // 0xRRGGBB, marker rows only

    friend bool operator==(const MentionOption&, const MentionOption&) = default;
};

// The one media item, clip or marker a row stands for; none for the fixed rows and those that open a list.
std::optional<MagicMention> pickedMention(const MentionOption& option);

// The rows offered for `query`, the text typed after the "@" (any case): the fixed rows at the top level
// (selected, playhead, in/out, media, clip, marker, each when it applies) with the markers and media
// whose names begin with it; after "clip:", "marker:" or "media:" that kind's items, by kind word or by
// name (names beginning with the rest first, then, for a rest without a space, names containing it).
// Nothing is cached between calls. Pure; any thread.
std::vector<MentionOption> mentionOptions(const QString& query, const Project& project, const UuidSet& selection,
                                          double playhead);

// A project's clip labels with their rows and lower-cased names, made once for a project and read by
// every query typed until the project changes. The maker keeps it in step with the project.
struct ClipMentionRows {
    std::vector<MagicMention::ClipLabel> labels;
    std::vector<MentionOption> rows;  // one per label, in label order
    std::vector<QString> lowerNames;  // one per label
};
ClipMentionRows clipMentionRows(const Project& project);
// The same rows as above, the clip rows taken from `clips`, which must be the project's.
std::vector<MentionOption> mentionOptions(const QString& query, const Project& project, const UuidSet& selection,
                                          double playhead, const ClipMentionRows& clips);
// The same over the editor's published project, selection and playhead. Main thread.
std::vector<MentionOption> mentionOptions(const QString& query, const EditorModel& model);

// The media kind a word after "media:" names ("videos", "music", "image" …); none for another word.
std::optional<MediaKind> mediaKindWords(const QString& word);

// A position as "m:ss.s": below 0 as 0, rounded to tenths first, so 65.3 gives "1:05.3" and 59.96 gives
// "1:00.0".
QString mentionTimeText(double seconds);

// The media rows for a lower-cased query: every item for an empty one; else the names beginning with it,
// then (when it holds no space) those containing it elsewhere, each in library order. A row is named by
// its item's mention label (MagicMention::mediaLabels), which is what the names are matched by too, so
// that items of one name each insert a name that reads back to them.
std::vector<MentionOption> mediaMentionOptions(const QString& query, const SharedList<MediaAsset>& assets);

}  // namespace lumivane
