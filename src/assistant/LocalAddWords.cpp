// The readers of an add request: whether it is one, how many clips it asks for and where they go.

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "assistant/LocalAdd.h"
#include "assistant/LocalWords.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicTimes.h"
#include "assistant/TextCharacters.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;
using localwords::anyContained;

// " " + the request lower-cased + " ": phrases carry their own spaces, so " end" needs a word start.
QString padded(const QString& text) { return u' ' + text.toLower() + u' '; }

// The whole word as a count when it is ASCII digits only and fits 64 bits.
std::optional<std::int64_t> wholeNumber(QStringView word) {
    if (word.isEmpty() || word.size() > 20) return std::nullopt;
    // Nineteen digits are enough for the largest value; from_chars reports a number that does not
    // fit as an error, so it counts as no number rather than a wrapped one.
    std::string digits;
    for (QChar c : word) {
        // Digits of other scripts are numbers to QChar and can get as far as this, but they end
        // here as no number.
        if (c < u'0' || c > u'9') return std::nullopt;
        digits.push_back(static_cast<char>(c.unicode()));
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool isPicture(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image; }

// The ordinal words, first to tenth.
const QHash<QString, int>& ordinals() {
    static const QHash<QString, int> table{{u"first"_s, 1},   {u"second"_s, 2}, {u"third"_s, 3}, {u"fourth"_s, 4},
                                           {u"fifth"_s, 5},   {u"sixth"_s, 6},  {u"seventh"_s, 7},
                                           {u"eighth"_s, 8}, {u"ninth"_s, 9},  {u"tenth"_s, 10}};
    return table;
}

// What the readers of a place work out once per request.
struct Edit {
    // These point into the project's clips, so an Edit must not outlive the project it was made
    // from or see its clips change.
    std::vector<const Clip*> pictures;
    double start = 0;
    double end = 0;
    std::vector<const Clip*> ordered;  // the first video track's pictures by start, else all by start

    // `start` and `end` span the pictures of all tracks, while numbering by `ordered` counts only
    // the main track's pictures as long as it has one. Without pictures both times stay 0 and
    // `ordered` is empty.
    explicit Edit(const Project& project) {
        for (const Clip& c : project.clips)
            if (isPicture(c.kind)) pictures.push_back(&c);
        if (!pictures.empty()) {
            start = pictures.front()->start;
            end = pictures.front()->end();
            for (const Clip* c : pictures) {
                start = std::min(start, c->start);
                end = std::max(end, c->end());
            }
        }
        if (!project.videoTracks.empty()) {
            const Uuid& main = project.videoTracks[0].id;
            for (const Clip* c : pictures)
                if (c->trackID == main) ordered.push_back(c);
        }
        if (ordered.empty()) ordered = pictures;
        // A stable sort keeps clips with the same start in project order, so "clip 2" means the
        // same clip each time.
        std::stable_sort(ordered.begin(), ordered.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    }
};

// The clips of the project whose ids are selected, in the project's order.
std::vector<const Clip*> selectedClips(const Project& project, const MagicPointers& pointers) {
    // Ids without a clip in the project are passed over, so the result can be empty even when
    // something is selected.
    const std::unordered_set<Uuid> ids(pointers.selected.begin(), pointers.selected.end());
    std::vector<const Clip*> clips;
    for (const Clip& c : project.clips)
        if (ids.count(c.id)) clips.push_back(&c);
    return clips;
}

// A clip named in a reply: "Solid", its title on one line ("Text" when empty), or its media's name.
QString replyName(const Clip& clip, const Project& project) {
    switch (clip.kind) {
        case ClipKind::solid: return u"Solid"_s;
        case ClipKind::text: {
            const QString title = QString::fromStdString(clip.text.string).replace(u'\n', u' ');
            return title.isEmpty() ? u"Text"_s : title;
        }
        default: {
            // Reached by the remaining kinds, sound included, which take their media's name.
            const MediaAsset* media = asset(project, clip.assetID);
            return media ? QString::fromStdString(media->name) : u"Missing"_s;
        }
    }
}

// Rule 1: the mentions of the mention text, in text order; the first that names a place decides.
std::optional<AddPlace> placeOfMentions(const QString& mentionText, const MagicPointers& pointers,
                                        const Project& project, bool before) {
    const auto found = MagicMention::parse(mentionText, project.assets, MagicMention::clipLabels(project),
                                           MagicMention::markerLabels(project), pointers.picked);
    // A mention that leads nowhere leaves `place` empty and the loop goes on, so "add @Beach after
    // @Hills" passes over Beach and can settle on Hills.
    for (const MagicMention::Found& f : found) {
        const Uuid& id = f.mention.id;
        std::optional<AddPlace> place;
        switch (f.mention.kind) {
            case MagicMention::Kind::media: {
                if (!mentionNamesPlace(mentionText, f.range.location)) break;
                std::vector<const Clip*> clips;
                for (const Clip& c : project.clips)
                    if (isPicture(c.kind) && c.assetID == id) clips.push_back(&c);
                // Media that has no picture on the timeline cannot mark a place in it.
                if (clips.empty()) break;
                std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
                // Media used more than once gives its first use for "before" and its last for
                // "after": with uses starting at 2 s and 10 s, "after" means the one at 10 s.
                const Clip* chosen = before ? clips.front() : clips.back();
                const MediaAsset* media = asset(project, chosen->assetID);
                place = placeNextTo({chosen}, media ? QString::fromStdString(media->name) : u"it"_s, before);
                break;
            }
            case MagicMention::Kind::clip:
                if (const Clip* c = clip(project, id)) place = placeNextTo({c}, replyName(*c, project), before);
                break;
            case MagicMention::Kind::marker:
                // A marker is a single point, so before and after make no difference here, nor for
                // the playhead below.
                if (project.markers)
                    if (const Marker* m = project.markers->find([&](const Marker& x) { return x.id == id; }))
                        place = AddPlace{u"at the marker"_s, m->time};
                break;
            case MagicMention::Kind::playhead: place = AddPlace{u"at the playhead"_s, pointers.playhead}; break;
            case MagicMention::Kind::selected: {
                const std::vector<const Clip*> clips = selectedClips(project, pointers);
                // Counts all that is not sound, titles and solids too, which matches the group
                // placeNextTo measures; none or one gives the singular name.
                const auto pictures = std::count_if(clips.begin(), clips.end(),
                                                    [](const Clip* c) { return c->kind != ClipKind::audio; });
                place = placeNextTo(clips, pictures < 2 ? u"the selected clip"_s : u"the selected clips"_s, before);
                break;
            }
            case MagicMention::Kind::range:
                // Without a marked range the mention gives no place and the next one is tried.
                if (pointers.range)
                    place = before ? AddPlace{u"before the marked range"_s, pointers.range->lower}
                                   : AddPlace{u"after the marked range"_s, pointers.range->upper};
                break;
        }
        if (place) return place;
    }
    return std::nullopt;
}

// The number an ordinal word stands for: a word of the table, "last", or digits with an ordinal ending.
std::optional<std::int64_t> ordinalNumber(const QString& word, std::size_t clipCount) {
    if (const auto it = ordinals().find(word); it != ordinals().end()) return it.value();
    // With no clips this gives 0, which the caller's range check turns away.
    if (word == u"last") return static_cast<std::int64_t>(clipCount);
    if (!(word.endsWith(u"st") || word.endsWith(u"nd") || word.endsWith(u"rd") || word.endsWith(u"th")))
        return std::nullopt;
    // The ending test also lets through words such as "and", but they hold no digits and the empty
    // string is no number. "22nd" leaves "22".
    QString digits;
    for (QChar c : word)
        if (c.isNumber()) digits.append(c);
    return wholeNumber(digits);
}

// Rules 3 and 4: "the 2nd clip", "after the last shot", "before clip 3".
std::optional<AddPlace> placeOfNumberedClips(const QString& lowered, const Edit& edit, bool before) {
    // Two passes over the same words: first an ordinal before the noun ("2nd clip"), then a plain
    // number after it ("clip 3"). A number outside 1…count is skipped, so "after the 9th clip" in
    // an edit of four falls through to the later rules.
    const QStringList words = letterDigitWords(lowered);
    const auto count = static_cast<std::int64_t>(edit.ordered.size());
    const bool directed = anyContained({" after "_L1, " before "_L1, " in front of "_L1}, lowered);
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const QString& next = words[i + 1];
        // Matches beginnings, so "clips" and "shots" count here too; the second pass takes only
        // the bare nouns.
        if (!(next.startsWith(u"clip") || next.startsWith(u"shot"))) continue;
        const auto n = ordinalNumber(words[i], edit.ordered.size());
        if (!n || *n < 1 || *n > count) continue;
        if (directed) {
            // The reply turns the ordinal into a number, so "after the second clip" is answered
            // with "after clip 2".
            const QString name = words[i] == u"last" ? u"the last clip"_s : u"clip "_s + QString::number(*n);
            return placeNextTo({edit.ordered[static_cast<std::size_t>(*n - 1)]}, name, before);
        }
        // Without a direction word the request says which position the new clip should take:
        // number 1 means the start of the edit, any other number its end.
        return *n == 1 ? AddPlace{u"at the start"_s, edit.start} : AddPlace{u"at the end"_s, edit.end};
    }
    // A number after the noun counts only with a direction word; otherwise "add clip 2" would be
    // read as a place.
    if (!anyContained({" after "_L1, " before "_L1}, lowered)) return std::nullopt;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != u"clip" && words[i] != u"shot") continue;
        const auto n = wholeNumber(words[i + 1]);
        if (!n || *n < 1 || *n > count) continue;
        // `ordered` counts from 0 and the request from 1; the check above keeps the index inside
        // the list.
        return placeNextTo({edit.ordered[static_cast<std::size_t>(*n - 1)]}, u"clip "_s + QString::number(*n), before);
    }
    return std::nullopt;
}

}  // namespace

QStringList letterDigitWords(QStringView text) {
    QStringList words;
    QString word;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t code = text[i].unicode();
        qsizetype units = 1;
        // A character outside the 16-bit range takes two units, which are joined so that it is
        // tested and appended as a whole. Half a pair on its own is neither letter nor number and
        // separates words.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        // A mark can continue a word but not begin one, so a stray mark after a space is dropped.
        const bool keeps = QChar::isLetterOrNumber(code) || (!word.isEmpty() && QChar::isMark(code));
        if (keeps) {
            word.append(text.sliced(i, units));
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        i += units;
    }
    // The last word has no separator behind it to close it.
    if (!word.isEmpty()) words.append(word);
    return words;
}

bool isLocalAddRequest(const QString& request, const Project& project) {
    // Phrases with a space at both ends match whole words, those open at the end match beginnings:
    // " clip" finds "clips", and " end" finds "ending".
    const QString text = padded(request);
    const bool verb = anyContained({" add "_L1, " put "_L1, " append "_L1, " insert "_L1, " stick "_L1,
                                    " throw in "_L1, " include "_L1},
                                   text);
    const bool thing =
        anyContained({" clip"_L1, " shot"_L1, " video"_L1, " photo"_L1, " picture"_L1, " image"_L1}, text);
    const bool place = anyContained({" more "_L1, " another "_L1, " extra "_L1, " end"_L1, " start"_L1,
                                     " beginning"_L1, " begin"_L1, " front"_L1, " last"_L1, " first"_L1,
                                     " after "_L1, " before "_L1, " between "_L1, "playhead"_L1, "selected"_L1,
                                     " here"_L1, "@"_L1},
                                    text);
    // These have no leading space, so they match inside words as well: "recreate" contains
    // "create". One match is enough to turn the request down, whatever else it says.
    const bool fresh = anyContained({"new cut"_L1, "new edit"_L1, "new video"_L1, "montage"_L1, "recut"_L1,
                                     "re-cut"_L1, "from scratch"_L1, "start over"_L1, "make a"_L1, "make an"_L1,
                                     "make me"_L1, "create"_L1, "build a"_L1},
                                    text);
    // runLocalAdd refuses a timeline without pictures as well, so such a request is not claimed
    // here.
    const bool picture = project.clips.find([](const Clip& c) { return isPicture(c.kind); }) != nullptr;
    return verb && thing && place && picture && !fresh;
}

int parseAddCount(const QString& request) {
    static const std::array<QStringView, 9> nouns{u"clip", u"clips", u"shot", u"shots", u"video",
                                                  u"videos", u"photo", u"photos", u"more"};
    static const QHash<QString, int> numberWords{
        {u"one"_s, 1},   {u"a"_s, 1},     {u"an"_s, 1},   {u"another"_s, 1}, {u"two"_s, 2},
        {u"couple"_s, 2}, {u"three"_s, 3}, {u"few"_s, 3},  {u"four"_s, 4},    {u"five"_s, 5},
        {u"six"_s, 6},   {u"seven"_s, 7}, {u"eight"_s, 8}, {u"nine"_s, 9},   {u"ten"_s, 10}};
    const QStringList words = letterDigitWords(request.toLower());
    const auto isNoun = [&](const QString& w) { return std::find(nouns.begin(), nouns.end(), QStringView(w)) != nouns.end(); };
    // Goes from left to right and returns at the first word that is a number and has a noun close
    // behind. In "at 10 seconds add 2 clips" the three words after "10" are "seconds", "add" and
    // "2", so it is passed over and "2" gives the count.
    for (qsizetype i = 0; i < words.size(); ++i) {
        bool nounFollows = false;
        for (qsizetype k = i + 1; k < words.size() && k <= i + 3; ++k) nounFollows = nounFollows || isNoun(words[k]);
        if (!nounFollows) continue;
        // Clamped while still 64 bits wide, so the narrowing to int cannot lose anything: 0 gives
        // 1 and 500 gives 20.
        if (const auto n = wholeNumber(words[i])) return static_cast<int>(std::clamp<std::int64_t>(*n, 1, 20));
        if (const auto it = numberWords.find(words[i]); it != numberWords.end()) return it.value();
    }
    return 1;
}

std::optional<AddPlace> placeNextTo(const std::vector<const Clip*>& clips, const QString& name, bool before) {
    std::vector<const Clip*> group;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(group),
                 [](const Clip* c) { return c->kind != ClipKind::audio; });
    // A group of sounds alone is measured by those sounds instead of giving no place.
    if (group.empty()) group = clips;
    if (group.empty()) return std::nullopt;
    if (before) {
        double earliest = group.front()->start;
        for (const Clip* c : group) earliest = std::min(earliest, c->start);
        return AddPlace{u"before "_s + name, earliest};
    }
    // The latest end need not belong to the last clip, since clips may overlap across tracks, so
    // the whole group is searched.
    double latest = group.front()->end();
    for (const Clip* c : group) latest = std::max(latest, c->end());
    return AddPlace{u"after "_s + name, latest};
}

bool mentionNamesPlace(const QString& mentionText, qsizetype location) {
    // `location` counts UTF-16 units and must lie within the text, as `first` requires.
    const QString lowered = QStringView(mentionText).first(location).toString().toLower();
    // The window keeps the direction word close to the mention: "after the @Beach" names a place,
    // but in "after the very long @Beach" the word "after" is cut off by the 16 characters. The
    // phrases match inside words as well.
    return anyContained({"after"_L1, "before"_L1, "front of"_L1, "ahead of"_L1}, textcharacters::last(lowered, 16));
}

AddPlace parseAddPlace(const QString& plainText, const QString& mentionText, const MagicPointers& pointers,
                       const Project& project) {
    // The readers run from the most definite pointer to the loosest wording, and the first to find
    // a place wins: mentions, the selection, numbered clips, the playhead, typed times, words for
    // the start, and last the end. Changing this order changes what mixed requests mean.
    const QString lowered = padded(mentionText);
    const Edit edit(project);
    // One direction for the whole request, shared by the mention, selection and numbered-clip
    // readers.
    const bool before = anyContained({" before "_L1, " in front of "_L1, " ahead of "_L1, " just before "_L1}, lowered);

    if (auto place = placeOfMentions(mentionText, pointers, project, before)) return *place;

    // For "selected" typed as a plain word; if none of the selected ids has a clip, the later
    // readers still get their turn.
    if (lowered.contains(u"selected") && !pointers.selected.empty())
        if (auto place = placeNextTo(selectedClips(project, pointers), u"the selected clip"_s, before)) return *place;

    if (auto place = placeOfNumberedClips(lowered, edit, before)) return *place;

    if (anyContained({"playhead"_L1, " here "_L1}, lowered)) return {u"at the playhead"_s, pointers.playhead};

    // Reads the plain text because marker mentions appear there as times. A time flagged unitOnly
    // counts only directly after "at "; otherwise the search goes on to the next one.
    for (const MagicTimes::Typed& typed : MagicTimes::find(plainText, project.fps)) {
        const bool afterAt = QStringView(plainText).first(typed.range.location).toString().toLower().endsWith(u"at ");
        if (typed.unitOnly && !afterAt) continue;
        // The time is held to the span of the pictures: in an edit from 0 to 12 s, a typed 20 s
        // becomes 12.
        return {u"at "_s + MagicMention::timeText(typed.seconds), std::min(std::max(typed.seconds, edit.start), edit.end)};
    }

    if (anyContained({" beginning"_L1, " begin"_L1, " start"_L1, " front"_L1, " opening"_L1, " open with"_L1,
                      " first "_L1},
                     lowered))
        return {u"at the start"_s, edit.start};
    // Also the answer when the request has no place words; without pictures this is 0.
    return {u"at the end"_s, edit.end};
}

}  // namespace lumivane
