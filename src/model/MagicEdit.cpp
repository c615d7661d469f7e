/*
 * Plays one edit, held as a variant in value_, onto a project at a progress t, and describes that
 * edit by label, base duration and clip ids. Trims, moves, gain, fades and typing show partial
 * results on the way, while the other kinds wait for a set point, mostly the end. Moves add an
 * offset to the clip's current start, and finished placements and cuts append clips, so each call
 * to apply expects the project as it stood before the edit. Changes that can reach clips outside
 * the edit's own, such as overwrite and deleteClips, run only once t reaches 1.
 */
#include "model/MagicEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/TimeGrid.h"
#include "model/UuidMatch.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

// Joins the call operators of several lambdas, so that std::visit picks one by the alternative
// held. A lambda naming the exact type wins over a generic one, which clipIDs relies on.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

UuidSet setOf(const std::vector<Uuid>& ids) { return UuidSet(ids.begin(), ids.end()); }

// The first clip with the id, made writable; null when there is none.
Clip* firstClip(Project& project, const Uuid& id) {
    return project.clips.editFirst([&](const Clip& c) { return sameUuid(c.id, id); });
}

// For each id, the position of the first clip with it (none when no clip has it). A few ids are each
// looked for in turn; more are found together in one pass over the clips.
std::vector<std::optional<std::size_t>> firstPositions(const SharedList<Clip>& clips, const std::vector<Uuid>& ids) {
    std::vector<std::optional<std::size_t>> positions(ids.size());
    constexpr std::size_t few = 4;
    if (ids.size() <= few) {
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const std::ptrdiff_t at = clips.indexWhere([&](const Clip& c) { return sameUuid(c.id, ids[k]); });
            if (at >= 0) positions[k] = static_cast<std::size_t>(at);
        }
        return positions;
    }
    std::unordered_map<Uuid, std::optional<std::size_t>> first;
    first.reserve(ids.size());
    // An id listed twice shares one entry, so the count below is of distinct ids and can reach 0.
    for (const Uuid& id : ids) first.emplace(id, std::nullopt);
    std::size_t missing = first.size();
    for (std::size_t i = 0; i < clips.size() && missing > 0; ++i) {
        const auto found = first.find(clips[i].id);
        // Passes over clips nobody asked for and later clips with an id already found, so the
        // first position stands.
        if (found == first.end() || found->second) continue;
        found->second = i;
        --missing;
    }
    // Goes by the caller's list again, so the result lines up with ids, repeats included.
    for (std::size_t k = 0; k < ids.size(); ++k) positions[k] = first.at(ids[k]);
    return positions;
}

// Calls fn with each id and the first clip with it, made writable, skipping ids that name no clip. The
// clips are found before any is changed: fn must keep the list's order and length.
template <class Fn>
void forEachFirstClip(Project& project, const std::vector<Uuid>& ids, Fn fn) {
    const auto positions = firstPositions(project.clips, ids);
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (positions[k]) fn(ids[k], project.clips.edit(*positions[k]));
}

// Fade-in within the clip, then the fade-out within what is left.
void holdFades(Clip& c) {
    // The fade-in takes precedence: with a duration of 2, a fade-in of 1.5 and a fade-out of 1,
    // the fade-out is cut to 0.5.
    c.fadeIn = std::min(c.duration, std::max(c.fadeIn, 0.0));
    c.fadeOut = std::min(c.duration - c.fadeIn, std::max(c.fadeOut, 0.0));
}

// NaN is caught first because clamp would let it through, and typedPrefix converts the result to
// an integer, which is undefined for NaN.
double progressHeld(double t) { return std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0); }

// Byte offsets at which the characters of the text end, in order. The edit's own splitter is used
// when it has one; otherwise each code point counts as a character.
std::vector<std::size_t> stopsOf(const MagicEdit::Type& type) {
    return type.characters ? type.characters(type.text) : MagicEdit::codePointStops(type.text);
}

// The first floor(count × t) characters of the typed text, and whether that is all of it.
std::pair<std::string, bool> typedPrefix(const MagicEdit::Type& type, double t) {
    const std::vector<std::size_t> stops = stopsOf(type);
    const auto n = static_cast<std::size_t>(std::floor(static_cast<double>(stops.size()) * progressHeld(t)));
    // Cutting at a stop never splits a character: "café" has stops 1, 2, 3 and 5 by code point, so
    // t = 0.8 gives floor(3.2) = 3 characters and 3 bytes.
    const std::size_t bytes = n == 0 ? 0 : std::min(stops[n - 1], type.text.size());
    return {type.text.substr(0, bytes), n >= stops.size()};
}

// Gives a clip without a grade a default one first, so that a single setting can be written to it.
ColorGrade& gradeOf(Clip& c) {
    if (!c.grade) c.grade = ColorGrade{};
    return *c.grade;
}

}  // namespace

// A cubic ease in and out: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375. From t = 1 on
// it is exactly 1, so blends end on their target without a remainder.
double MagicEdit::eased(double t) {
    if (std::isnan(t) || t < 0) return 0;
    if (t >= 1) return 1;
    if (t < 0.5) return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

std::vector<std::size_t> MagicEdit::codePointStops(std::string_view text) {
    std::vector<std::size_t> stops;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A continuation byte with no lead before it counts as a character of its own.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut short by the end or by a byte that continues nothing ends where it breaks.
        std::size_t k = 1;
        while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
        // k is at least 1, so the loop always advances and the last stop equals the text's length.
        // The bytes E2 82 followed by "A" give stops 2 and 3.
        i += k;
        stops.push_back(i);
    }
    return stops;
}

void MagicEdit::apply(Project& project, double t) const {
    const double e = eased(t);
    // Tested on t itself; a NaN t counts as not done, and eased turns it into 0.
    const bool done = t >= 1;
    // A damaged rate (0 or below) counts as 30, as playback does, so a move never leaves NaN times.
    const double fps = usableFps(project.fps);
    // Blends first and aligns afterwards, so positions on the way are aligned to frames just like
    // the last one.
    const auto snap = [&](double from, double to) { return frameAligned(from + e * (to - from), fps); };
    std::visit(Overloaded{
                   [&](const Place& p) {
                       if (!done) return;
                       UuidSet ids;
                       for (const Clip& c : p.clips) {
                           project.clips.push_back(c);
                           ids.insert(c.id);
                       }
                       // Runs once, after all the new clips are in the list, so that they are
                       // handed over as one group.
                       if (!ids.empty()) overwrite(project, ids);
                   },
                   [&](const TrimHead& p) {
                       // One time on the timeline for all the clips named, not an offset for each.
                       const double v = snap(p.from, p.to);
                       forEachFirstClip(project, p.ids, [&](const Uuid&, Clip& c) { c.cutHead(v); });
                       // Waits for the end, so that a trim still in progress changes only its own
                       // clips.
                       if (done) overwrite(project, setOf(p.ids));
                   },
                   [&](const TrimTail& p) {
                       const double v = snap(p.from, p.to);
                       forEachFirstClip(project, p.ids, [&](const Uuid&, Clip& c) {
                           // v is the new end: a clip starting at 2 with its tail at 5 lasts 3.
                           // The fades and the zoom are fitted afterwards, because they depend on
                           // the new duration.
                           c.duration = v - c.start;
                           holdFades(c);
                           if (c.transform && c.transform->zoom) c.transform->zoom->clamp(c.duration);
                       });
                       if (done) overwrite(project, setOf(p.ids));
                   },
                   [&](const Move& p) {
                       // The offset is shared, so clips moved together keep their spacing. Going
                       // from 10 to 14, halfway gives 12 − 10 = 2, and a clip at 11.5 lands on
                       // 13.5.
                       const double delta = snap(p.from, p.to) - p.from;
                       forEachFirstClip(project, p.ids, [&](const Uuid& id, Clip& c) {
                           c.start += delta;
                           // The track changes in one step at the halfway point, where e and t are
                           // both 0.5. A clip without an entry in tracks stays on its own.
                           if (e >= 0.5)
                               if (const auto it = p.tracks.find(id); it != p.tracks.end()) c.trackID = it->second;
                       });
                       if (done) overwrite(project, setOf(p.ids));
                   },
                   [&](const Blade& p) {
                       if (!done) return;
                       std::vector<Clip> rights;
                       const auto positions = firstPositions(project.clips, p.ids);
                       for (std::size_t k = 0; k < p.ids.size(); ++k) {
                           const auto piece = p.pieces.find(p.ids[k]);
                           // A clip is cut only if it exists and an id has been supplied for its
                           // right half.
                           if (piece == p.pieces.end() || !positions[k]) continue;
                           const Clip& found = project.clips[*positions[k]];
                           // The cut must fall strictly inside the clip, so that neither half is
                           // empty. This is read before edit is called, so clips that are not cut
                           // are not made writable.
                           if (!(found.start < p.at && p.at < found.end())) continue;
                           Clip* c = &project.clips.edit(*positions[k]);
                           // Copied before the left half is shortened, since the right half needs
                           // the original end and fade-out.
                           Clip right = *c;
                           right.id = piece->second;
                           // Right halves of linked clips share the new link, while the left
                           // halves keep the old one.
                           right.linkID = c->linkID ? p.link : std::nullopt;
                           // The fades at the cut are dropped and the outer ones stay. A clip from
                           // 2 to 6 cut at 5 becomes 2 to 5 with its fade-in and 5 to 6 with its
                           // fade-out.
                           right.fadeIn = 0;
                           right.cutHead(p.at);
                           c->fadeOut = 0;
                           c->setEnd(p.at);
                           rights.push_back(std::move(right));
                       }
                       // Added after the loop, so that the list does not grow while references
                       // into it are held.
                       for (Clip& right : rights) project.clips.push_back(std::move(right));
                   },
                   [&](const Remove& p) {
                       if (done) deleteClips(project, setOf(p.ids), p.ripple);
                   },
                   [&](const Change& p) {
                       // An edit with no body leaves the project as it is.
                       if (done && p.body) p.body(project);
                   },
                   [&](const Type& p) {
                       // Uses t and not the eased value, so the characters appear at an even pace.
                       if (Clip* c = firstClip(project, p.id)) c->text.string = typedPrefix(p, t).first;
                   },
                   [&](const Gain& p) {
                       if (Clip* c = firstClip(project, p.id))
                           c->gainDB = roundHalfAway((p.from + e * (p.to - p.from)) * 10) / 10;
                   },
                   [&](const FadeIn& p) {
                       if (Clip* c = firstClip(project, p.id)) {
                           // Grows from 0, whatever fade the clip had before. A long fade-in can
                           // shorten the clip's fade-out through holdFades.
                           c->fadeIn = e * p.to;
                           holdFades(*c);
                       }
                   },
                   [&](const FadeOut& p) {
                       if (Clip* c = firstClip(project, p.id)) {
                           // Here the new fade itself gives way: in a clip of 4 with a fade-in of
                           // 3, a target of 2 ends at 1.
                           c->fadeOut = e * p.to;
                           holdFades(*c);
                       }
                   },
                   [&](const Look& p) {
                       if (!done) return;
                       if (Clip* c = firstClip(project, p.id)) gradeOf(*c).look = p.name;
                   },
                   [&](const Grade& p) {
                       if (!done) return;
                       Clip* c = firstClip(project, p.id);
                       if (!c) return;
                       ColorGrade& g = gradeOf(*c);
                       switch (p.key) {
                           case MagicGradeKey::exposure: g.exposure = p.to; break;
                           case MagicGradeKey::contrast: g.contrast = p.to; break;
                           case MagicGradeKey::saturation: g.saturation = p.to; break;
                       }
                   },
                   [&](const TransitionIn& p) {
                       // The transition appears a little before the end, so it is already in place
                       // for the last part of the progress. Written as a negation, the test also
                       // turns away a NaN t.
                       if (!(t >= 0.85)) return;
                       if (Clip* c = firstClip(project, p.id)) c->transitionIn = p.transition;
                   },
               },
               value_);
}

std::string MagicEdit::cardLabel(double t) const {
    return std::visit(Overloaded{
                          [](const Place& p) -> std::string {
                              // Checked first because front() needs a clip; the first clip's kind
                              // then names the whole group.
                              if (p.clips.empty()) return "Place";
                              switch (p.clips.front().kind) {
                                  case ClipKind::audio: return "Music";
                                  case ClipKind::text: return "Title";
                                  default: return "Place";
                              }
                          },
                          [](const TrimHead&) -> std::string { return "Trim"; },
                          [](const TrimTail&) -> std::string { return "Trim"; },
                          [](const Move&) -> std::string { return "Move"; },
                          [](const Blade&) -> std::string { return "\u2702 Cut"; },
                          [](const Remove&) -> std::string { return "Delete"; },
                          [](const Change& p) -> std::string { return p.label; },
                          [&](const Type& p) -> std::string {
                              auto [shown, whole] = typedPrefix(p, t);
                              // A bar stands for the typing cursor until the whole text is shown.
                              return whole ? shown : shown + "|";
                          },
                          [](const Gain& p) -> std::string {
                              // Shows the target, so the label stays the same while the gain is
                              // still moving.
                              const std::string text = fixedText(p.to, 0) + " dB";
                              std::string label;
                              // Swaps the hyphen for a true minus sign, which takes several bytes
                              // in UTF-8 and so needs a string, not a char.
                              for (const char c : text) label += c == '-' ? std::string("\u2212") : std::string(1, c);
                              return label;
                          },
                          [](const FadeIn&) -> std::string { return "Fade in"; },
                          [](const FadeOut&) -> std::string { return "Fade out"; },
                          [](const Look& p) -> std::string { return p.name; },
                          [](const Grade& p) -> std::string { return std::string(cardName(p.key)); },
                          [](const TransitionIn& p) -> std::string {
                              switch (p.transition.kind) {
                                  case TransitionKind::dissolve: return "Dissolve";
                                  case TransitionKind::dipToBlack: return "Dip to Black";
                                  default: return "Wipe";
                              }
                          },
                      },
                      value_);
}

double MagicEdit::baseDuration() const {
    return std::visit(Overloaded{
                          [](const Place&) { return 0.5; },
                          [](const TrimHead&) { return 0.28; },
                          [](const TrimTail&) { return 0.28; },
                          [](const Move&) { return 0.42; },
                          [](const Blade&) { return 0.16; },
                          [](const Remove&) { return 0.14; },
                          [](const Change&) { return 0.16; },
                          [](const Type& p) { return 0.12 + 0.045 * static_cast<double>(stopsOf(p).size()); },
                          [](const Gain&) { return 0.24; },
                          [](const FadeIn&) { return 0.22; },
                          [](const FadeOut&) { return 0.22; },
                          [](const Look&) { return 0.1; },
                          [](const Grade&) { return 0.2; },
                          [](const TransitionIn&) { return 0.46; },
                      },
                      value_);
}

std::vector<Uuid> MagicEdit::clipIDs() const {
    // The last, generic lambda serves the kinds that hold a single id. Change has its own because
    // its id is optional, and without one the list is empty. For Blade these are the clips to cut,
    // not the new right halves.
    return std::visit(Overloaded{
                          [](const Place& p) {
                              std::vector<Uuid> ids;
                              for (const Clip& c : p.clips) ids.push_back(c.id);
                              return ids;
                          },
                          [](const TrimHead& p) { return p.ids; },
                          [](const TrimTail& p) { return p.ids; },
                          [](const Move& p) { return p.ids; },
                          [](const Blade& p) { return p.ids; },
                          [](const Remove& p) { return p.ids; },
                          [](const Change& p) { return p.id ? std::vector<Uuid>{*p.id} : std::vector<Uuid>{}; },
                          [](const auto& p) { return std::vector<Uuid>{p.id}; },
                      },
                      value_);
}

}  // namespace lumivane
