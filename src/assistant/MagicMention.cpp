#include "assistant/MagicMention.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "assistant/TextCharacters.h"
#include "model/NumberText.h"
#include "model/ProjectQueries.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

namespace tc = textcharacters;

// A name a mention may be written with, and what it stands for. The name's text is held by the caller's
// labels or by the lists below.
struct Candidate {
    QStringView name;
    MagicMention mention;
    std::size_t characters = 0;
};

using Candidates = std::vector<Candidate>;

// A letter, mark, digit or "_": such a unit glues an "@" or a name's end to the word it stands in.
bool isWordUnit(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    return tc::isAlphanumeric(c);
}

// The name with its last extension removed, as a path's is: "Intro.mov" is "Intro"; a dot that starts
// the last path component or ends the name starts no extension.
QStringView withoutExtension(QStringView name) {
    qsizetype dot = -1;
    qsizetype slash = -1;
    for (qsizetype i = name.size() - 1; i >= 0 && slash < 0; --i) {
        if (name[i] == u'/') slash = i;
        else if (name[i] == u'.' && dot < 0) dot = i;
    }
    if (dot <= slash + 1 || dot == name.size() - 1) return name;
    return name.first(dot);
}

void append(Candidates& list, QStringView name, MagicMention mention) {
    if (name.isEmpty()) return;  // an empty name would make every lone "@" a mention
    list.push_back({name, mention, tc::count(name)});
}

// Longest first; names of equal length keep their order. Names are short, so they are counted into
// places by length; a list with a very long name is sorted instead.
void sortLongestFirst(Candidates& list) {
    constexpr std::size_t countedUpTo = 1024;
    std::size_t longest = 0;
    for (const Candidate& c : list) longest = std::max(longest, c.characters);
    if (longest > countedUpTo) {
        std::stable_sort(list.begin(), list.end(),
                         [](const Candidate& a, const Candidate& b) { return a.characters > b.characters; });
        return;
    }
    std::vector<std::size_t> place(longest + 2, 0);  // then place[k]: the next slot for names of longest - k
    for (const Candidate& c : list) ++place[longest - c.characters + 1];
    for (std::size_t k = 1; k < place.size(); ++k) place[k] += place[k - 1];
    Candidates sorted(list.size());
    for (const Candidate& c : list) sorted[place[longest - c.characters]++] = c;
    list = std::move(sorted);
}

// The candidate lists of one parse, each built on first need.
class CandidateLists {
public:
    CandidateLists(const SharedList<MediaAsset>& media, const std::vector<MagicMention::ClipLabel>& clips,
                   const std::vector<MagicMention::MarkerLabel>& markers)
        : media_(media), clips_(clips), markers_(markers) {}

    // Fixed words and media names, then marker labels of equal length.
    const Candidates& bare() {
        if (!bare_) {
            const Candidates& a = fixedAndMedia();
            const Candidates& m = markerList();
            bare_.emplace();
            bare_->reserve(a.size() + m.size());
            // A merge keeps the first list's entries ahead of the second's of equal length.
            std::merge(a.begin(), a.end(), m.begin(), m.end(), std::back_inserter(*bare_),
                       [](const Candidate& x, const Candidate& y) { return x.characters > y.characters; });
        }
        return *bare_;
    }
    const Candidates& mediaOnly() {
        if (!mediaOnly_) {
            mediaOnly_.emplace();
            for (const Candidate& c : fixedAndMedia())
                if (c.mention.kind == MagicMention::Kind::media) mediaOnly_->push_back(c);
        }
        return *mediaOnly_;
    }
    const Candidates& markerList() {
        if (!markerList_) markerList_ = labelled(markers_, &MagicMention::marker);
        return *markerList_;
    }
    const Candidates& clipList() {
        if (!clipList_) clipList_ = labelled(clips_, &MagicMention::clip);
        return *clipList_;
    }

private:
    // The fixed words, then each media item's name and its name without extension, longest first.
    const Candidates& fixedAndMedia() {
        if (!fixedAndMedia_) {
            Candidates list;
            list.reserve(3 + 2 * media_.size());
            append(list, u"playhead", MagicMention::playhead());
            append(list, u"selected", MagicMention::selected());
            append(list, u"in-out", MagicMention::range());
            mediaLabels_ = MagicMention::mediaLabels(media_);
            mediaNames_.reserve(media_.size());
            for (std::size_t i = 0; i < media_.size(); ++i) {
                const MediaAsset& a = media_[i];
                // A QString's text stays where it is when the string itself is moved.
                const QStringView name = mediaNames_.emplace_back(QString::fromStdString(a.name));
                const QStringView bareName = withoutExtension(name);
                const QStringView label = mediaLabels_[i];
                append(list, name, MagicMention::media(a.id));
                if (bareName != name) append(list, bareName, MagicMention::media(a.id));
                if (label != name) append(list, label, MagicMention::media(a.id));
            }
            sortLongestFirst(list);
            fixedAndMedia_ = std::move(list);
        }
        return *fixedAndMedia_;
    }

    // The labels' names, longest first.
    template <class Label>
    static Candidates labelled(const std::vector<Label>& labels, MagicMention (*mention)(const Uuid&)) {
        Candidates list;
        list.reserve(labels.size());
        for (const Label& l : labels) append(list, l.name, mention(l.id));
        sortLongestFirst(list);
        return list;
    }

    const SharedList<MediaAsset>& media_;
    const std::vector<MagicMention::ClipLabel>& clips_;
    const std::vector<MagicMention::MarkerLabel>& markers_;
    std::vector<QString> mediaNames_;
    std::vector<QString> mediaLabels_;
    std::optional<Candidates> fixedAndMedia_;
    std::optional<Candidates> bare_;
    std::optional<Candidates> mediaOnly_;
    std::optional<Candidates> markerList_;
    std::optional<Candidates> clipList_;
};

// The first candidate written at `start` that ends at a word edge.
const Candidate* matchAt(QStringView text, qsizetype start, const Candidates& list) {
    for (const Candidate& c : list) {
        const qsizetype end = start + c.name.size();
        if (end > text.size()) continue;
        if (end < text.size() && isWordUnit(text[end])) continue;
        if (text.sliced(start, c.name.size()).compare(c.name, Qt::CaseInsensitive) == 0) return &c;
    }
    return nullptr;
}

// The name, or the name and "·n" for the n-th of its kind (ignoring case); the count goes up by one.
QString numbered(const QString& name, MagicMention::NameCounts& counts) {
    int& seen = counts[name.toLower()];
    const QString label = seen == 0 ? name : name + u'\u00B7' + QString::number(seen + 1);
    ++seen;
    return label;
}

// The labels of items named `names`, in order: the first item of a name is called by it, each later one by
// the name and a number ("Intro·2", "Intro·3", …), skipping every number whose label reads as a name in
// `taken` (lower-cased) or as a label given before, so that no label ever stands for two items.
std::vector<QString> numberedLabels(const std::vector<QString>& names, QSet<QString> taken) {
    std::vector<QString> labels;
    labels.reserve(names.size());
    MagicMention::NameCounts counts;
    MagicMention::NameCounts nextNumbers;
    for (const QString& name : names) {
        const QString lower = name.toLower();
        if (counts[lower]++ == 0) {
            labels.push_back(name);
            continue;
        }
        int& next = nextNumbers[lower];
        next = std::max(next, 2);
        QString label;
        do label = name + u'\u00B7' + QString::number(next++);
        while (taken.contains(label.toLower()));
        taken.insert(label.toLower());
        labels.push_back(std::move(label));
    }
    return labels;
}

// The label name of a clip whose media item (if any) is already looked up.
QString labelName(const Clip& clip, const MediaAsset* media) {
    QString base;
    switch (clip.kind) {
        case ClipKind::solid: base = QStringLiteral("Solid"); break;
        case ClipKind::text:
            base = QString::fromStdString(clip.text.string).replace(u'\n', u' ');
            if (base.isEmpty()) base = QStringLiteral("Text");
            break;
        default: base = media ? QString::fromStdString(media->name) : QStringLiteral("Missing"); break;
    }
    const QStringView trimmed = tc::trimSpacesAndTabs(base);
    if (clip.kind == ClipKind::text && tc::count(trimmed) >= 25)
        return tc::trimSpacesAndTabs(tc::first(trimmed, 22)).toString() + u'\u2026';
    return trimmed.toString();
}

QString tintName(MarkerTint tint) {
    switch (tint) {
        case MarkerTint::white: return QStringLiteral("White");
        case MarkerTint::yellow: return QStringLiteral("Yellow");
        case MarkerTint::green: return QStringLiteral("Green");
        case MarkerTint::blue: return QStringLiteral("Blue");
        case MarkerTint::purple: return QStringLiteral("Purple");
        case MarkerTint::red: return QStringLiteral("Red");
    }
    return QStringLiteral("White");
}

}  // namespace

std::vector<QString> MagicMention::mediaLabels(const SharedList<MediaAsset>& media) {
    // Every name an item is mentioned by, lower-cased: a numbered label reads as none of them.
    QSet<QString> taken;
    std::vector<QString> names;
    names.reserve(media.size());
    for (const MediaAsset& a : media) {
        names.push_back(QString::fromStdString(a.name));
        taken.insert(names.back().toLower());
        taken.insert(withoutExtension(names.back()).toString().toLower());
    }
    return numberedLabels(names, std::move(taken));
}

bool MagicMention::Picked::standsIn(const QString& text) const {
    return range.location >= 0 && range.length > 0 && range.end() <= text.size() &&
           QStringView(text).sliced(range.location, range.length) == written;
}

std::vector<MagicMention::Found> MagicMention::withPicks(std::vector<Found> found, const QString& text,
                                                         const std::vector<Picked>& picks) {
    for (const Picked& pick : picks) {
        if (!pick.standsIn(text)) continue;
        std::erase_if(found, [&](const Found& f) { return f.range.intersects(pick.range); });
        found.push_back({pick.range, pick.mention});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.range.location < b.range.location; });
    return found;
}

std::vector<MagicMention::Found> MagicMention::parse(const QString& text, const SharedList<MediaAsset>& media,
                                                     const std::vector<ClipLabel>& clips,
                                                     const std::vector<MarkerLabel>& markers,
                                                     const std::vector<Picked>& picks) {
    std::vector<Found> found;
    if (!text.contains(u'@')) return found;
    CandidateLists lists(media, clips, markers);
    const QStringView view(text);
    qsizetype p = 0;
    while (p < view.size()) {
        const qsizetype at = view.indexOf(u'@', p);
        if (at < 0) break;
        if (at > 0 && isWordUnit(view[at - 1])) {
            p = at + 1;
            continue;
        }
        const QStringView after = view.sliced(at + 1);
        const Candidates* names = nullptr;
        qsizetype start = at + 1;
        if (after.startsWith(u"marker:", Qt::CaseInsensitive)) {
            names = &lists.markerList();
            start = at + 8;
        } else if (after.startsWith(u"media:", Qt::CaseInsensitive)) {
            names = &lists.mediaOnly();
            start = at + 7;
        } else if (after.startsWith(u"clip:", Qt::CaseInsensitive)) {
            names = &lists.clipList();
            start = at + 6;
        } else {
            names = &lists.bare();
        }
        if (const Candidate* c = matchAt(view, start, *names)) {
            const qsizetype end = start + c->name.size();
            found.push_back({{at, end - at}, c->mention});
            p = end;
        } else {
            p = at + 1;
        }
    }
    return picks.empty() ? found : withPicks(std::move(found), text, picks);
}

namespace {

// The clips that get a label: all but the sound half of a linked pair, in stored order.
std::vector<const Clip*> labelledClips(const Project& project) {
    std::unordered_set<Uuid> pictureLinks;
    for (const Clip& c : project.clips)
        if (c.kind != ClipKind::audio && c.linkID) pictureLinks.insert(*c.linkID);
    std::vector<const Clip*> kept;
    kept.reserve(project.clips.size());
    for (const Clip& c : project.clips)
        if (!(c.kind == ClipKind::audio && c.linkID && pictureLinks.count(*c.linkID))) kept.push_back(&c);
    return kept;
}

}  // namespace

std::size_t MagicMention::clipLabelCount(const Project& project) { return labelledClips(project).size(); }

std::vector<MagicMention::ClipLabel> MagicMention::clipLabels(const Project& project) {
    std::vector<const Clip*> kept = labelledClips(project);
    sortInClipOrder(project, kept);

    const TrackLabels trackLabels = MagicMention::trackLabels(project);
    std::unordered_map<Uuid, const MediaAsset*> assets;
    for (const MediaAsset& a : project.assets) assets.emplace(a.id, &a);

    std::vector<QString> names;
    names.reserve(kept.size());
    QSet<QString> taken;
    for (const Clip* c : kept) {
        const MediaAsset* media = nullptr;
        if (c->assetID)
            if (const auto it = assets.find(*c->assetID); it != assets.end()) media = it->second;
        names.push_back(labelName(*c, media));
        taken.insert(names.back().toLower());
    }
    const std::vector<QString> numbered = numberedLabels(names, std::move(taken));
    std::vector<ClipLabel> labels;
    labels.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        labels.push_back({kept[i]->id, numbered[i], kept[i]->kind, trackLabel(trackLabels, kept[i]->trackID),
                          kept[i]->start});
    return labels;
}

MagicMention::TrackLabels MagicMention::trackLabels(const Project& project) {
    TrackLabels labels;
    for (std::size_t i = 0; i < project.videoTracks.size(); ++i)
        labels.emplace(project.videoTracks[i].id, u'V' + QString::number(i + 1));
    for (std::size_t i = 0; i < project.audioTracks.size(); ++i)
        labels.emplace(project.audioTracks[i].id, u'A' + QString::number(i + 1));
    return labels;
}

QString MagicMention::trackLabel(const TrackLabels& labels, const Uuid& track) {
    const auto found = labels.find(track);
    return found == labels.end() ? QStringLiteral("A1") : found->second;
}

QString MagicMention::clipLabelName(const Clip& clip, const Project& project) {
    return labelName(clip, asset(project, clip.assetID));
}

std::vector<MagicMention::MarkerLabel> MagicMention::markerLabels(const Project& project) {
    std::vector<MarkerLabel> labels;
    NameCounts counts;
    for (const Marker& m : sortedMarkers(project)) labels.push_back(markerLabel(m, counts));
    return labels;
}

MagicMention::MarkerLabel MagicMention::markerLabel(const Marker& marker, NameCounts& counts) {
    QString name = tc::trimSpacesAndTabs(QString::fromStdString(marker.name)).toString();
    if (name.isEmpty()) name = tintName(marker.tint) + QStringLiteral(" marker");
    return {marker.id, numbered(name, counts), marker.time, marker.tint};
}

QString MagicMention::describe(const QString& text, const SharedList<MediaAsset>& media,
                               const std::vector<ClipLabel>& clips, const std::vector<MarkerLabel>& markers,
                               const std::vector<Picked>& picks) {
    const std::vector<Found> found = parse(text, media, clips, markers, picks);
    if (found.empty()) return text;
    QString result = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const Uuid& id = it->mention.id;
        std::optional<QString> words;
        switch (it->mention.kind) {
            case Kind::playhead: words = QStringLiteral("the playhead"); break;
            case Kind::selected: words = QStringLiteral("the selected clips"); break;
            case Kind::range: words = QStringLiteral("the marked range"); break;
            case Kind::clip: {
                const auto label = std::find_if(clips.begin(), clips.end(), [&](const ClipLabel& l) { return l.id == id; });
                words = QStringLiteral("the clip ") + (label == clips.end() ? QString() : label->name);
                break;
            }
            case Kind::marker: {
                const auto label =
                    std::find_if(markers.begin(), markers.end(), [&](const MarkerLabel& l) { return l.id == id; });
                if (label != markers.end()) words = timeText(label->time);
                break;
            }
            case Kind::media:
                if (const MediaAsset* a = media.find([&](const MediaAsset& m) { return m.id == id; }))
                    words = QString::fromStdString(a->name);
                break;
        }
        if (words) result.replace(it->range.location, it->range.length, *words);
    }
    return result;
}

QString MagicMention::replaceMarkerMentions(const QString& text, const Project& project) {
    std::vector<Picked> none;
    return replaceMarkerMentions(text, project, none);
}

QString MagicMention::replaceMarkerMentions(const QString& text, const Project& project, std::vector<Picked>& picks) {
    const std::vector<MarkerLabel> markers = markerLabels(project);
    if (markers.empty()) return text;
    const std::vector<Found> found = parse(text, project.assets, clipLabels(project), markers, picks);
    QString result = text;
    // From the last match back, so that the earlier ranges stay where they were; the picks after a
    // replaced mention move with the text, and one picked for the marker is a time now.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->mention.kind != Kind::marker) continue;
        const Uuid& id = it->mention.id;
        const auto label = std::find_if(markers.begin(), markers.end(), [&](const MarkerLabel& l) { return l.id == id; });
        if (label == markers.end()) continue;
        const QString time = timeText(label->time);
        result.replace(it->range.location, it->range.length, time);
        std::erase_if(picks, [&](const Picked& p) { return p.range.intersects(it->range); });
        for (Picked& p : picks)
            if (p.range.location >= it->range.end()) p.range.location += time.size() - it->range.length;
    }
    return result;
}

QString MagicMention::trimmed(const QString& text, std::vector<Picked>& picks) {
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace()) ++lead;
    for (Picked& p : picks) p.range.location -= lead;
    const QString out = text.trimmed();
    std::erase_if(picks, [&](const Picked& p) { return !p.standsIn(out); });
    return out;
}

std::optional<MagicMention::Picked> MagicMention::firstGone(const QString& text, const std::vector<Picked>& picks,
                                                             const Project& project) {
    std::optional<Picked> gone;
    for (const Picked& p : picks) {
        if (!p.standsIn(text) || (gone && gone->range.location < p.range.location)) continue;
        const Uuid& id = p.mention.id;
        bool held = true;
        switch (p.mention.kind) {
            case Kind::media: held = project.assets.find([&](const MediaAsset& a) { return a.id == id; }); break;
            case Kind::clip: held = project.clips.find([&](const Clip& c) { return c.id == id; }); break;
            case Kind::marker:
                held = project.markers && project.markers->find([&](const Marker& m) { return m.id == id; });
                break;
            default: break;
        }
        if (!held) gone = p;
    }
    return gone;
}

QString MagicMention::timeText(double seconds) {
    // Beyond this a count of whole seconds would leave the exact range of a double.
    constexpr double longest = 1e15;
    double rounded = std::isfinite(seconds) ? roundHalfAway(seconds * 100) / 100 : 0;
    rounded = rounded > 0 ? std::min(rounded, longest) : 0;  // -0 too
    const auto whole = static_cast<long long>(rounded);
    const long long hours = whole / 3600;
    const long long minutes = (whole - 3600 * hours) / 60;
    QString part = QString::fromStdString(fixedText(std::fmod(rounded, 60), 2));
    while (part.size() < 5) part.prepend(u'0');
    while (part.endsWith(u'0')) part.chop(1);
    if (part.endsWith(u'.')) part.chop(1);
    if (whole < 3600) return QString::number(minutes) + u':' + part;
    return QString::number(hours) + u':' + QString::number(minutes).rightJustified(2, u'0') + u':' + part;
}

}  // namespace lumivane
