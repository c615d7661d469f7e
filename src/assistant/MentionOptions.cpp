/*
 * Builds the completion rows for a typed query and turns a chosen row back into a mention. The
 * query is lower-cased once and routed by its prefix: "clip:", "marker:" and "media:" list items
 * of that sort, while other text filters the fixed rows and adds markers and media by name. The
 * overloads that take a project share this routing and differ in where clip rows come from: made
 * on the spot, or taken from a set prepared beforehand, which spares repeated queries the work.
 * Item rows carry their UUID as text, and the way back to a mention depends on it.
 */
#include "assistant/MentionOptions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "assistant/MagicMention.h"
#include "editor/EditorModel.h"

namespace lumivane {

namespace {

// Stands between the parts of a row's detail; `opens` ends the detail of a row that leads to a
// further list.
const QString separator = QStringLiteral("  \u00b7  ");
const QString opens = QStringLiteral("  \u203a");

// The clip kinds a word after "clip:" names.
std::optional<ClipKind> clipKindWord(const QString& word) {
    // The comparison is exact and the words are lower case, so the caller must pass lower-cased
    // text. A partial word such as "vid" names no kind and is left to the name search.
    static const std::initializer_list<std::pair<const char*, ClipKind>> words = {
        {"text", ClipKind::text},   {"texts", ClipKind::text},   {"title", ClipKind::text},
        {"titles", ClipKind::text}, {"solid", ClipKind::solid},  {"solids", ClipKind::solid},
        {"video", ClipKind::video}, {"videos", ClipKind::video}, {"audio", ClipKind::audio},
        {"sound", ClipKind::audio}, {"music", ClipKind::audio},  {"photo", ClipKind::image},
        {"photos", ClipKind::image}, {"image", ClipKind::image},
    };
    for (const auto& [w, kind] : words)
        if (word == QLatin1String(w)) return kind;
    return std::nullopt;
}

// A value outside the cases gives an empty text.
QString clipKindName(ClipKind kind) {
    switch (kind) {
        case ClipKind::video: return QStringLiteral("Video");
        case ClipKind::audio: return QStringLiteral("Audio");
        case ClipKind::image: return QStringLiteral("Photo");
        case ClipKind::solid: return QStringLiteral("Solid");
        case ClipKind::text: return QStringLiteral("Text");
    }
    return {};
}

// A value outside the cases gets the same colour as white.
std::uint32_t markerTintColor(MarkerTint tint) {
    switch (tint) {
        case MarkerTint::white: return 0xEDEDEA;
        case MarkerTint::yellow: return 0xF2B33D;
        case MarkerTint::green: return 0x6CC08B;
        case MarkerTint::blue: return 0x5B9BF0;
        case MarkerTint::purple: return 0xB07CF0;
        case MarkerTint::red: return 0xF0503C;
    }
    return 0xEDEDEA;
}

// The text must stay readable by Uuid::parse, since pickedMention gets the id back from it.
QString uuidText(const Uuid& id) { return QString::fromStdString(id.string()); }

// A media item's length in whole seconds (halves away from zero) as "m:ss".
QString durationText(double seconds) {
    // Non-finite lengths count as 0, and the clamp keeps the rounding within the integer's range.
    // Minutes are not split into hours: 59.5 gives "1:00" and 3600 gives "60:00".
    const long long whole = std::isfinite(seconds) ? std::llround(std::clamp(seconds, 0.0, 1e12)) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

// A media item's row, named by its mention label (MagicMention::mediaLabels).
MentionOption mediaRow(const MediaAsset& asset, const QString& label) {
    // A photo shows no length, only its kind.
    QString detail;
    switch (asset.kind) {
        case MediaKind::video: detail = durationText(asset.contentLength()) + separator + QStringLiteral("Video"); break;
        case MediaKind::audio: detail = durationText(asset.contentLength()) + separator + QStringLiteral("Audio"); break;
        case MediaKind::image: detail = QStringLiteral("Photo"); break;
    }
    return {uuidText(asset.id), label, detail, true, false, std::nullopt};
}

MentionOption clipRow(const MagicMention::ClipLabel& label) {
    return {uuidText(label.id), QStringLiteral("clip:") + label.name,
            label.track + separator + mentionTimeText(label.start) + separator + clipKindName(label.kind), true, false,
            std::nullopt};
}

MentionOption markerRow(const MagicMention::MarkerLabel& label) {
    return {uuidText(label.id), QStringLiteral("marker:") + label.name,
            QStringLiteral("Marker") + separator + mentionTimeText(label.time), true, false, markerTintColor(label.tint)};
}

// The items whose lower-cased name (`lower`) begins with `rest`, then, when `alsoInside` holds and `rest`
// is not empty and has no space, the others whose name contains it; each group in list order.
template <class List, class Lower, class Row>
std::vector<MentionOption> matching(const List& items, const QString& rest, bool alsoInside, Lower lower, Row row) {
    // Names are compared as they are, so `rest` must be lower-cased like the result of `lower`. An
    // empty `rest` is a prefix of every name and therefore lists all items.
    std::vector<MentionOption> rows;
    // Holds pointers into `items`, which must stay unchanged until the second loop has made their
    // rows.
    std::vector<const std::remove_cvref_t<decltype(*items.begin())>*> later;
    const bool inside = alsoInside && !rest.isEmpty() && !rest.contains(u' ');
    for (const auto& item : items) {
        // `lower` may return a reference or a fresh string; binding to a const reference keeps
        // either alive for this pass of the loop.
        const QString& name = lower(item);
        if (name.startsWith(rest))
            rows.push_back(row(item));
        else if (inside && name.contains(rest))
            later.push_back(&item);
    }
    for (const auto* item : later) rows.push_back(row(*item));
    return rows;
}

template <class Label>
QString lowerLabelName(const Label& label) {
    return label.name.toLower();
}

// The rows after "clip:" for the lower-cased `rest`: by kind word, else by name. `lower` and `row` give a
// label's lower-cased name and its row.
template <class Lower, class Row>
std::vector<MentionOption> clipOptions(const std::vector<MagicMention::ClipLabel>& labels, const QString& rest,
                                       Lower lower, Row row) {
    // A kind word wins over names: "text" lists the text clips and does not look for a clip called
    // "Texture", while "textu" is no kind word and finds it by name.
    if (const auto kind = clipKindWord(rest)) {
        std::vector<MentionOption> rows;
        for (const auto& label : labels)
            if (label.kind == *kind) rows.push_back(row(label));
        return rows;
    }
    return matching(labels, rest, true, lower, row);
}

// How many clips the selection counts: a selected sound linked to another selected clip is that clip's.
int selectedClipCount(const Project& project, const UuidSet& selection) {
    if (selection.empty()) return 0;
    // Counted in a pass of its own, because a sound may come before its partner in the clip list
    // and the total per link must be known first.
    std::unordered_map<Uuid, int> selectedPerLink;
    for (const Clip& c : project.clips)
        if (c.linkID && selection.count(c.id)) ++selectedPerLink[*c.linkID];
    int n = 0;
    for (const Clip& c : project.clips) {
        if (!selection.count(c.id)) continue;
        // A selected video and its linked sound count as 1. The sound selected alone has a link
        // total of 1, is not skipped and also counts as 1.
        if (c.kind == ClipKind::audio && c.linkID && selectedPerLink[*c.linkID] > 1) continue;
        ++n;
    }
    return n;
}

// The rows that do not stand for a single item. Their ids are plain words rather than UUIDs, so
// pickedMention gives none for them. "selected" and "playhead" are always made; the others appear
// only when there is a range or something to list.
std::vector<MentionOption> fixedRows(const Project& project, const UuidSet& selection, double playhead,
                                     std::size_t clipCount, std::size_t markerCount) {
    std::vector<MentionOption> rows;
    const int n = selectedClipCount(project, selection);
    // With nothing selected the row stays in the list, but its first flag is false and its detail
    // says what to do.
    rows.push_back({QStringLiteral("selected"), QStringLiteral("selected"),
                    n == 0   ? QStringLiteral("Select clips first")
                    : n == 1 ? QStringLiteral("1 clip")
                             : QString::number(n) + QStringLiteral(" clips"),
                    n > 0, false, std::nullopt});
    rows.push_back({QStringLiteral("playhead"), QStringLiteral("playhead"), mentionTimeText(playhead), true, false,
                    std::nullopt});
    if (const auto range = inOutRange(project))
        rows.push_back({QStringLiteral("in-out"), QStringLiteral("in-out"),
                        mentionTimeText(range->lower) + QStringLiteral(" to ") + mentionTimeText(range->upper), true,
                        false, std::nullopt});
    const std::size_t files = project.assets.size();
    // The name ends in a colon so that, once it stands in the query, optionsFor takes the matching
    // prefix branch.
    if (files > 0)
        rows.push_back({QStringLiteral("media"), QStringLiteral("media:"),
                        QString::number(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) + opens,
                        true, true, std::nullopt});
    if (clipCount > 0)
        rows.push_back({QStringLiteral("clip"), QStringLiteral("clip:"),
                        QString::number(clipCount) + QStringLiteral(" on the timeline") + opens, true, true, std::nullopt});
    if (markerCount > 0)
        rows.push_back({QStringLiteral("marker"), QStringLiteral("marker:"),
                        QString::number(markerCount) + QStringLiteral(" on the timeline") + opens, true, true,
                        std::nullopt});
    return rows;
}

// Moves the rows out of `more`, which is taken by value so that a temporary list can be handed
// over without copying its strings.
void append(std::vector<MentionOption>& rows, std::vector<MentionOption> more) {
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// Matches whole lower-case words only; for anything else the result is none and the caller
// searches by label.
std::optional<MediaKind> mediaKindWords(const QString& word) {
    static const std::initializer_list<std::pair<const char*, MediaKind>> words = {
        {"video", MediaKind::video}, {"videos", MediaKind::video}, {"audio", MediaKind::audio},
        {"sound", MediaKind::audio}, {"music", MediaKind::audio},  {"photo", MediaKind::image},
        {"photos", MediaKind::image}, {"image", MediaKind::image}, {"images", MediaKind::image},
    };
    for (const auto& [w, kind] : words)
        if (word == QLatin1String(w)) return kind;
    return std::nullopt;
}

QString mentionTimeText(double seconds) {
    // Tenths first, so that 59.96 s reads "1:00.0" rather than "0:60.0".
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e12) : 0.0;
    // 65 s becomes 650 tenths: 650 / 600 is 1 minute, and the remaining 50 tenths print as "05.0",
    // giving "1:05.0". The clamp above keeps the rounded product within range.
    const long long tenths = std::llround(s * 10);
    return QString::asprintf("%lld:%04.1f", tenths / 600, static_cast<double>(tenths % 600) / 10);
}

// Gives none for rows that open a list and for the fixed rows, whose ids do not parse as UUIDs.
// The kind is read from the name's prefix, so clipRow and markerRow must keep writing the prefixes
// tested here; any other row with a UUID counts as media.
std::optional<MagicMention> pickedMention(const MentionOption& option) {
    if (option.opensList) return std::nullopt;
    const std::optional<Uuid> id = Uuid::parse(option.id.toStdString());
    if (!id) return std::nullopt;
    if (option.name.startsWith(QStringLiteral("clip:"))) return MagicMention::clip(*id);
    if (option.name.startsWith(QStringLiteral("marker:"))) return MagicMention::marker(*id);
    return MagicMention::media(*id);
}

// The labels are lower-cased here but the query is not, so it must come in lower case. Items keep
// pointers into `assets`, used only during the call.
std::vector<MentionOption> mediaMentionOptions(const QString& query, const SharedList<MediaAsset>& assets) {
    struct Item {
        const MediaAsset* asset;
        QString label;
        QString lower;
    };
    std::vector<Item> items;
    items.reserve(assets.size());
    // The labels are matched to the assets by index.
    std::vector<QString> labels = MagicMention::mediaLabels(assets);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Must come before the label is moved into the item on the next line.
        QString lower = labels[i].toLower();
        items.push_back({&assets[i], std::move(labels[i]), std::move(lower)});
    }
    return matching(
        items, query, true, [](const Item& item) -> const QString& { return item.lower; },
        [](const Item& item) { return mediaRow(*item.asset, item.label); });
}

namespace {

// The rows for `query`; `clipRows` gives those after "clip:" for the lower-cased rest.
template <class ClipRows>
std::vector<MentionOption> optionsFor(const QString& query, const Project& project, const UuidSet& selection,
                                      double playhead, ClipRows clipRows) {
    // Lower-casing here makes the prefixes and all the name searches below ignore case.
    const QString q = query.toLower();
    // The numbers passed to `mid` in these branches are the lengths of the prefixes, 5, 7 and 6.
    // With nothing after the prefix, the rest is empty and all items of that sort are listed.
    if (q.startsWith(QLatin1String("clip:"))) return clipRows(q.mid(5));
    if (q.startsWith(QLatin1String("marker:")))
        return matching(MagicMention::markerLabels(project), q.mid(7), true, lowerLabelName<MagicMention::MarkerLabel>,
                        markerRow);
    if (q.startsWith(QLatin1String("media:"))) {
        const QString rest = q.mid(6);
        if (const auto kind = mediaKindWords(rest)) {
            std::vector<MentionOption> rows;
            // Labels are made for the whole media list, not just the wanted kind, so that index i
            // means the same item in both lists.
            const std::vector<QString> labels = MagicMention::mediaLabels(project.assets);
            for (std::size_t i = 0; i < project.assets.size(); ++i)
                if (project.assets[i].kind == *kind) rows.push_back(mediaRow(project.assets[i], labels[i]));
            return rows;
        }
        return mediaMentionOptions(rest, project.assets);
    }

    const auto markers = MagicMention::markerLabels(project);
    std::vector<MentionOption> rows;
    // An unfinished prefix still finds its row: "m" keeps both "media:" and "marker:" when the
    // project has such items.
    for (MentionOption& row : fixedRows(project, selection, playhead, MagicMention::clipLabelCount(project),
                                        markers.size()))
        if (row.name.startsWith(q)) rows.push_back(std::move(row));
    // An empty query shows the fixed rows alone, since it would otherwise match every marker and
    // media item. Markers must begin with the query here, while media may also contain it; clips
    // are searched only after "clip:".
    if (!q.isEmpty()) {
        append(rows, matching(markers, q, false, lowerLabelName<MagicMention::MarkerLabel>, markerRow));
        append(rows, mediaMentionOptions(q, project.assets));
    }
    return rows;
}

}  // namespace

std::vector<MentionOption> mentionOptions(const QString& query, const Project& project, const UuidSet& selection,
                                          double playhead) {
    // The labels are built inside the callback, so only a "clip:" query pays for them.
    return optionsFor(query, project, selection, playhead, [&](const QString& rest) {
        return clipOptions(MagicMention::clipLabels(project), rest, lowerLabelName<MagicMention::ClipLabel>, clipRow);
    });
}

// Prepares the clip rows for many queries. The three lists run in parallel: index i is the same
// clip in each, and the lookup in the overload below relies on it. The result is a copy of the
// moment and does not follow later changes to the project.
ClipMentionRows clipMentionRows(const Project& project) {
    ClipMentionRows made;
    made.labels = MagicMention::clipLabels(project);
    made.rows.reserve(made.labels.size());
    made.lowerNames.reserve(made.labels.size());
    for (const auto& label : made.labels) {
        made.rows.push_back(clipRow(label));
        made.lowerNames.push_back(label.name.toLower());
    }
    return made;
}

// Clip rows come from `clips` and everything else from `project`, including the count in the
// "clip:" row, so the two agree only if `clips` was made from the same state of the project.
std::vector<MentionOption> mentionOptions(const QString& query, const Project& project, const UuidSet& selection,
                                          double playhead, const ClipMentionRows& clips) {
    return optionsFor(query, project, selection, playhead, [&](const QString& rest) {
        const auto at = [&](const MagicMention::ClipLabel& label) {
            // Finds the index from the label's address. This works only for a reference to an
            // element of `clips.labels`, so the label must not be copied on its way here; the
            // searches pass the elements themselves.
            return static_cast<std::size_t>(&label - clips.labels.data());
        };
        return clipOptions(
            clips.labels, rest, [&](const auto& label) -> const QString& { return clips.lowerNames[at(label)]; },
            [&](const auto& label) { return clips.rows[at(label)]; });
    });
}

std::vector<MentionOption> mentionOptions(const QString& query, const EditorModel& model) {
    return mentionOptions(query, model.project(), model.selection(), model.playhead);
}

}  // namespace lumivane
