#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "assistant/Utf16Range.h"
#include "model/Project.h"
#include "model/Uuid.h"

namespace lumivane {

// An @-mention in a typed request: the playhead, the selected clips, the in/out range, or one media item,
// clip or marker by id. Two mentions are equal when their kind and id are.
//
// Besides the value, the readers of mentions: the labels under which clips and markers are mentioned,
// the finder of mentions in a text, the request written out in plain words, and the short time text
// that stands for a marker. Positions are UTF-16 units; "characters" are what a person sees (grapheme
// clusters). Pure functions of their arguments; any thread.
struct MagicMention {
    enum class Kind { playhead, selected, range, media, clip, marker };

    Kind kind = Kind::playhead;
    Uuid id;  // the media item, clip or marker; nil for the other kinds

    static MagicMention playhead() { return {Kind::playhead, {}}; }
    static MagicMention selected() { return {Kind::selected, {}}; }
    static MagicMention range() { return {Kind::range, {}}; }
    static MagicMention media(const Uuid& id) { return {Kind::media, id}; }
    static MagicMention clip(const Uuid& id) { return {Kind::clip, id}; }
    static MagicMention marker(const Uuid& id) { return {Kind::marker, id}; }

    friend bool operator==(const MagicMention&, const MagicMention&) = default;

    // How a clip is named: `name` carries "·2", "·3" … for later clips of an equal name (ignoring case);
    // `track` is "V1", "A2" …, or "A1" for a track in neither list.
    struct ClipLabel {
        Uuid id;
        QString name;
        ClipKind kind = ClipKind::video;
        QString track;
        double start = 0;
    };
    // How a marker is named: its own name, or its tint's ("Yellow marker"), numbered like clips.
    struct MarkerLabel {
        Uuid id;
        QString name;
        double time = 0;
        MarkerTint tint = MarkerTint::white;
    };
    // One mention found in a text (defined below).
    struct Found;
    // One mention picked from the completion list (defined below).
    struct Picked;
    // Counts of the names handed out so far, by lower-cased name.
    using NameCounts = QHash<QString, int>;

    // Every mention in the text, in text order, never overlapping. After "@" (not right after a letter,
    // mark, digit or "_"): "playhead", "selected", "in-out", a media name (with or without its
    // extension), a media label ("Intro·2", see mediaLabels) or a marker label; "media:", "marker:" or
    // "clip:" and a name of that kind only. Names compare ignoring case; the longest that ends at a word
    // edge wins, fixed words and media before markers of equal length. An empty list at once for a text
    // without "@"; an empty list of a kind finds none of that kind. The mentions of `picks` that still
    // stand in the text as they were put in stand for what they were picked for (withPicks); the rest
    // are read by name. Every reader of a request's mentions reads them here.
    static std::vector<Found> parse(const QString& text, const SharedList<MediaAsset>& media,
                                    const std::vector<ClipLabel>& clips, const std::vector<MarkerLabel>& markers,
                                    const std::vector<Picked>& picks = {});

    // The mentions of a text in which some were picked from the completion list: each picked mention
    // still standing as it was written stands for what it was picked for, whatever the names read as
    // now (a library item deleted or added meanwhile never retargets it, and one whose item is gone
    // points at nothing else); the others are as `found` read them. In text order.
    static std::vector<Found> withPicks(std::vector<Found> found, const QString& text, const std::vector<Picked>& picks);

    // The name each media item is mentioned by, one per item in the order given: its own name, numbered
    // as clip labels are when an earlier item has the same name (ignoring case), so that two "Intro"s
    // are "Intro" and "Intro·2". A number is passed over when the label it gives is another item's name
    // (with or without its extension) or another label, so that no label reads as another item. parse
    // reads each back to its own item; a shared name written bare finds the first item of that name.
    static std::vector<QString> mediaLabels(const SharedList<MediaAsset>& media);

    // "V1", "A2" … by track id; trackLabel gives "A1" for a track in neither list.
    using TrackLabels = std::unordered_map<Uuid, QString>;
    static TrackLabels trackLabels(const Project& project);
    static QString trackLabel(const TrackLabels& labels, const Uuid& track);

    // The label of every clip but the sound half of a linked pair, in clip order.
    static std::vector<ClipLabel> clipLabels(const Project& project);
    // How many labels clipLabels gives, without naming them.
    static std::size_t clipLabelCount(const Project& project);
    // A clip's name before numbering: "Solid"; a title on one line, trimmed, cut to 22 characters and
    // "…" from 25 characters on, "Text" when empty; else its media item's name, "Missing" without one.
    static QString clipLabelName(const Clip& clip, const Project& project);
    // The marker labels, in time order.
    static std::vector<MarkerLabel> markerLabels(const Project& project);
    // One marker's label, numbered by the counts, which it updates.
    static MarkerLabel markerLabel(const Marker& marker, NameCounts& counts);

    // The text with each mention written out: "the clip " and its label, "the selected clips", "the
    // marked range", "the playhead", a media item's name, a marker's time. Ids the lists do not hold
    // leave the written mention (a clip's gives "the clip " alone). The mentions are read as parse reads
    // them with the picks.
    static QString describe(const QString& text, const SharedList<MediaAsset>& media,
                            const std::vector<ClipLabel>& clips, const std::vector<MarkerLabel>& markers,
                            const std::vector<Picked>& picks = {});

    // The text with every mention of a marker of the project written as the marker's time (timeText),
    // so that times typed between markers read as times; other mentions stay. Unchanged without markers.
    static QString replaceMarkerMentions(const QString& text, const Project& project);
    // The same with the mentions of `picks` read as picked; the picks are moved to where their text
    // stands in the result, and a picked marker written as its time is dropped from them.
    static QString replaceMarkerMentions(const QString& text, const Project& project, std::vector<Picked>& picks);

    // The text trimmed of white space at both ends, the picks moved to where they stand in it.
    static QString trimmed(const QString& text, std::vector<Picked>& picks);

    // The first picked mention that stands in the text and whose media item, clip or marker the project
    // no longer holds; none when every one still has its item.
    static std::optional<Picked> firstGone(const QString& text, const std::vector<Picked>& picks,
                                           const Project& project);

    // A short time: hundredths (halves away from zero, below 0 as 0), "m:ss.hh" under an hour and
    // "h:mm:ss.hh" from an hour on, trailing zeros and point dropped: 5 "0:05", 75.5 "1:15.5", 3725
    // "1:02:05". A time that is not a number counts as 0.
    static QString timeText(double seconds);
};

// The whole written mention from the "@" on, its prefix included, and what it names.
struct MagicMention::Found {
    Utf16Range range;
    MagicMention mention;

    friend bool operator==(const Found&, const Found&) = default;
};

// A mention picked from the completion list: where it was put in the request, the text put there ("@"
// and the row's name), and what the row stood for. It stands while the text at `range` is `written`.
struct MagicMention::Picked {
    Utf16Range range;
    QString written;
    MagicMention mention;

    bool standsIn(const QString& text) const;
    friend bool operator==(const Picked&, const Picked&) = default;
};

}  // namespace lumivane

template <>
struct std::hash<lumivane::MagicMention> {
    std::size_t operator()(const lumivane::MagicMention& m) const noexcept {
        return std::hash<lumivane::Uuid>()(m.id) ^ (static_cast<std::size_t>(m.kind) * 0x9e3779b97f4a7c15ULL);
    }
};
