/*
 * Reorders shots on the main video track, taken as the first one that holds a picture clip. move
 * reads from the text which shots are meant and what is wanted, rearranges a list of the track's
 * clips, and only then turns the new order into a shift in seconds for each. Planning leaves the
 * project untouched: the shifts go into a plan step, and applyShifts carries them out on the
 * project that step is given. The step finds clips by id, so it doesn't depend on the pointers
 * used while planning.
 */
#include "assistant/LocalPointed.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "assistant/LocalMedia.h"
#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "model/ClipPlacement.h"
#include "model/MagicPlan.h"

namespace lumivane::LocalPointed {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;

// The first three place one shot relative to another and need two pointers; the last two need only
// one.
enum class MoveKind { swap, inFrontOf, after, toStart, toEnd };

constexpr L swapWords[] = {L("swap"), L("switch"), L("trade places"), L("flip")};
constexpr L inFrontWords[] = {L("in front of"), L("infront of"), L("before"), L("ahead of"), L("earlier than")};
constexpr L afterWords[] = {L("after"), L("behind"), L("following"), L("later than")};
constexpr L toStartWords[] = {L("to the start"),     L("to the beginning"), L("to the front"), L("at the start"),
                              L("at the beginning"), L("open on"),          L("open with"),    L("start with"),
                              L("start on"),         L("begin with"),       L("first shot"),   L("go first"),
                              L("come first")};
constexpr L toEndWords[] = {L("to the end"), L("at the end"), L("end on"),  L("end with"), L("close on"),
                            L("close with"), L("last shot"),  L("go last"), L("come last")};

// The id may be a clip's or a media asset's; pointerClip later resolves either to a clip.
struct Pointer {
    qsizetype offset = 0;
    Uuid id;
};

// The clip and media ids the request names, by where they stand in it: @clip and @media mentions, and
// library names written as whole words outside any mention.
std::vector<Pointer> pointersIn(const Reading& reading, const Project& project) {
    std::vector<Pointer> pointers;
    for (const MagicMention::Found& f : reading.mentions)
        if (f.mention.kind == MagicMention::Kind::media || f.mention.kind == MagicMention::Kind::clip)
            pointers.push_back({f.range.location, f.mention.id});
    const QStringList words = localwords::nameWords(reading.lower);
    const QSet<QString> wordSet(words.begin(), words.end());
    for (const MediaAsset& media : project.assets) {
        // A media asset already mentioned isn't looked for by name again, so it can't become both
        // the first and the second pointer.
        if (std::any_of(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == media.id; })) continue;
        const std::optional<qsizetype> at = localmedia::namedAt(media, reading.lower, wordSet);
        if (!at) continue;
        // A name found inside a mention's text belongs to that mention. For a mention covering 5
        // up to 17, a name at 10 is dropped and one at 17 counts.
        const bool inMention =
            std::any_of(reading.mentions.begin(), reading.mentions.end(),
                        [&](const MagicMention::Found& f) { return *at >= f.range.location && *at < f.range.end(); });
        if (!inMention) pointers.push_back({*at, media.id});
    }
    // Order in the text carries the meaning: in "put A after B" the first pointer is the shot that
    // moves and the second is where it goes.
    std::stable_sort(pointers.begin(), pointers.end(),
                     [](const Pointer& a, const Pointer& b) { return a.offset < b.offset; });
    return pointers;
}

std::optional<MoveKind> moveKind(const QString& lower, std::size_t pointers) {
    // Relative words are tried first and only with two pointers, so "put A after B at the end" is
    // read as after. With a single pointer "before" and "after" have nothing to refer to and are
    // passed over.
    if (pointers >= 2) {
        if (anyContained(swapWords, lower)) return MoveKind::swap;
        if (anyContained(inFrontWords, lower)) return MoveKind::inFrontOf;
        if (anyContained(afterWords, lower)) return MoveKind::after;
    }
    if (anyContained(toStartWords, lower)) return MoveKind::toStart;
    if (anyContained(toEndWords, lower)) return MoveKind::toEnd;
    return std::nullopt;
}

}  // namespace

std::string pointerName(const Uuid& id, const Reading& reading, const Project& project) {
    if (const MediaAsset* media = asset(project, id)) return media->name;
    for (const MagicMention::ClipLabel& label : reading.labels)
        if (label.id == id) return label.name.toStdString();
    return "that clip";
}

// An exact clip id wins over an asset id. For an asset used several times the first in the given
// list is returned, which is its earliest use when the list is sorted by start.
const Clip* pointerClip(const Uuid& id, const std::vector<const Clip*>& clips) {
    for (const Clip* c : clips)
        if (c->id == id) return c;
    for (const Clip* c : clips)
        if (c->assetID == id) return c;
    return nullptr;
}

// The shifted clips take their linked partners along, then overwrite whatever they now lie over (a
// title on the main track, other sound), so that no two clips share a stretch of one track.
void applyShifts(Project& project, const std::unordered_map<Uuid, double>& shifts) {
    UuidSet moved;
    std::unordered_map<Uuid, double> linkShift;
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const auto found = shifts.find(project.clips[i].id);
        if (found == shifts.end()) continue;
        // The shift is noted even when it is 0. The first clip of a link group, in project order,
        // decides for partners that have no shift of their own.
        if (const std::optional<Uuid> link = project.clips[i].linkID) linkShift.try_emplace(*link, found->second);
        if (found->second == 0) continue;  // a clip that stays is left shared
        project.clips.edit(i).start += found->second;
        moved.insert(found->first);
    }
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        // Clips with an entry in shifts were dealt with in the first pass; moving them again here
        // would double their shift.
        if (!c.linkID || shifts.count(c.id) || isTrackLocked(project, c.trackID)) continue;
        const auto found = linkShift.find(*c.linkID);
        if (found == linkShift.end() || found->second == 0) continue;
        // The id is copied before the clip is edited, so nothing is read through c after that.
        const Uuid id = c.id;
        project.clips.edit(i).start += found->second;
        moved.insert(id);
    }
    // Overwriting waits until every clip has its new start. Done earlier, a moved shot would cut
    // into others still lying at their old places.
    overwrite(project, moved);
}

// The named shots of the main track take their new order and lie back to back from where the first of
// them started, closing any gaps between them:
//
//   before:  V1 [ A ]  [  B  ][ C ]      "swap A and C"      after:  V1 [ C ][  B  ][ A ]
std::optional<Outcome> move(const Reading& reading, const Project& project) {
    const std::vector<Pointer> pointers = pointersIn(reading, project);
    if (pointers.empty()) return std::nullopt;
    const std::optional<MoveKind> kind = moveKind(reading.lower, pointers.size());
    if (!kind) return std::nullopt;

    const Track* main = nullptr;
    // Tracks are tried in project order, and one without picture clips is passed over.
    for (const Track& t : project.videoTracks)
        if (project.clips.find([&](const Clip& c) { return c.trackID == t.id && isPicture(c.kind); })) {
            main = &t;
            break;
        }
    if (!main) return std::nullopt;
    if (main->locked) return Outcome{std::nullopt, "The main video track is locked, so nothing was moved."};

    std::vector<const Clip*> mainClips;
    for (const Clip& c : project.clips)
        if (c.trackID == main->id && isPicture(c.kind)) mainClips.push_back(&c);
    // The order of starts is the order the shots play in; the rearranging and the comparison with
    // the result both build on it.
    std::stable_sort(mainClips.begin(), mainClips.end(),
                     [](const Clip* a, const Clip* b) { return a->start < b->start; });

    const auto name = [&](const Pointer& p) { return pointerName(p.id, reading, project); };
    // A named clip that exists but lies elsewhere gets its own answer here. An asset id passes
    // this check and is resolved below, so an unused asset is reported as not being in the edit.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, pointers.size()); ++i)
        if (clip(project, pointers[i].id) && !pointerClip(pointers[i].id, mainClips))
            return Outcome{std::nullopt, "Local can only move shots on the main video track, and " + name(pointers[i]) +
                                             " isn't one. For that, use Claude or ChatGPT."};
    const Clip* a = pointerClip(pointers[0].id, mainClips);
    if (!a) return Outcome{std::nullopt, name(pointers[0]) + " isn't in the edit, so there's nothing to move."};

    std::vector<const Clip*> order = mainClips;
    std::string message;
    // The clip has to be in order, since erasing at end() is undefined. Both a and b come from
    // mainClips, so they are.
    const auto takeOut = [&](const Clip* c) { order.erase(std::find(order.begin(), order.end(), c)); };
    if (*kind == MoveKind::toStart || *kind == MoveKind::toEnd) {
        takeOut(a);
        if (*kind == MoveKind::toStart)
            order.insert(order.begin(), a);
        else
            order.push_back(a);
        message = "Moved " + name(pointers[0]) + (*kind == MoveKind::toStart ? " to the start." : " to the end.");
    } else {
        const Clip* b = pointerClip(pointers[1].id, mainClips);
        if (!b || b == a)
            return Outcome{std::nullopt,
                           name(pointers[1]) + " isn't in the edit, so there's nothing to move it next to."};
        if (*kind == MoveKind::swap) {
            std::iter_swap(std::find(order.begin(), order.end(), a), std::find(order.begin(), order.end(), b));
            message = "Swapped " + name(pointers[0]) + " and " + name(pointers[1]) + ".";
        } else {
            takeOut(a);
            // b is looked up after a was taken out, because the erase moves later elements and
            // makes earlier iterators to them invalid.
            auto at = std::find(order.begin(), order.end(), b);
            order.insert(*kind == MoveKind::after ? at + 1 : at, a);
            message = "Put " + name(pointers[0]) + (*kind == MoveKind::after ? " after " : " in front of ") +
                      name(pointers[1]) + ".";
        }
    }
    // The lists hold the same pointers, so equality means the same order, as when the first shot
    // is sent to the start. Gaps are then left open too. Each message ends in a full stop, which
    // is dropped so the sentence can go on.
    if (order == mainClips) {
        message.pop_back();
        return Outcome{std::nullopt, message + " \u2014 it was already there, so nothing changed."};
    }

    std::unordered_map<Uuid, double> shifts;
    UuidSet moving;
    // Take A at 0 to 4, B at 5 to 8 and C at 8 to 10, with A and C swapped. C gets -8 and lies at
    // 0, B gets -3 and lies at 2, and A gets +5 and lies at 5, ending at 9.
    double t = mainClips.front()->start;
    for (const Clip* c : order) {
        const double shift = t - c->start;
        shifts.emplace(c->id, shift);
        // Shots that stay are kept out of moving, so a locked partner of theirs doesn't cause a
        // refusal.
        if (shift != 0) moving.insert(c->id);
        t += c->duration;
    }
    // Partners on unlocked tracks follow; one held on a locked track would fall out of sync.
    if (std::optional<std::string> refusal = lockedLinkRefusal(project, moving)) return Outcome{std::nullopt, *refusal};

    // The step is copied with the plan; the table is shared.
    const auto table = std::make_shared<const std::unordered_map<Uuid, double>>(std::move(shifts));
    return Outcome{MagicPlan::schedule(
                       project, {MagicEdit::change(a->id, "Move", [table](Project& p) { applyShifts(p, *table); })}),
                   message};
}

}  // namespace lumivane::LocalPointed
