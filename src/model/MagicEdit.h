#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/MagicGradeKey.h"
#include "model/Project.h"

namespace lumivane {

// One edit of the assistant's vocabulary: a change of a project that can be shown in progress, from 0
// (not started) to 1 (done). The show applies it every frame with its progress to a fresh copy of the
// project from before the edit; drafts, planners and commits apply it at 1 for the finished result.
// Every producer of assistant work speaks it: the on-device planners, the tool server (drafts and live
// edits of outside agents) and the editor's commit of a finished plan.
//
//   case         progress used   what happens
//   place        at 1            the clips are appended, then overwrite what lies under them
//   trimHead     eased           each clip's head cut at the snapped time; overwrite at 1
//   trimTail     eased           each clip ends at the snapped time; overwrite at 1
//   move         eased           each clip slides by the snapped distance (track switch at half way);
//                                overwrite at 1
//   blade        at 1            each clip split at `at`, the right piece taking its id from `pieces`
//   remove       at 1            deleteClips, with ripple when asked
//   change       at 1            its body runs once on the project
//   type         raw             the title shows the first floor(n × t) characters of its text
//   gain         eased           gain from `from` to `to`, in tenths of a dB
//   fadeIn/Out   eased           the fade grows from 0 to `to`
//   look, grade  at 1            the grade (neutral when the clip has none) takes the look or value
//   transition   raw, from 0.85  the clip's incoming transition
//
// Clip ids that name no clip are passed over; a per-id change works on the first clip with that id.
// Nothing is normalised here. A value, held in memory only (a change carries a function), without
// equality.
//
// Thread contract: a value; every operation runs on the caller's thread.
class MagicEdit {
public:
    using Body = std::function<void(Project&)>;
    // The byte offsets in `text` at which each of its user-perceived characters ends, in order (so there
    // are as many as characters). The model counts code points; the editor hands in a counter that knows
    // grapheme clusters.
    using CharacterStops = std::function<std::vector<std::size_t>(std::string_view text)>;

    struct Place {
        std::vector<Clip> clips;
        std::optional<Uuid> asset;  // the library item they come from; not used by apply
    };
    struct TrimHead {
        std::vector<Uuid> ids;
        double from = 0;
        double to = 0;
    };
    struct TrimTail {
        std::vector<Uuid> ids;
        double from = 0;
        double to = 0;
    };
    struct Move {
        std::vector<Uuid> ids;
        double from = 0;
        double to = 0;
        std::map<Uuid, Uuid> tracks;  // clip id -> the track it ends on
    };
    struct Blade {
        std::vector<Uuid> ids;
        double at = 0;
        std::map<Uuid, Uuid> pieces;  // clip id -> id of its right piece
        std::optional<Uuid> link;     // the link of right pieces of linked clips
    };
    struct Remove {
        std::vector<Uuid> ids;
        bool ripple = false;
    };
    struct Change {
        std::optional<Uuid> id;  // the clip the show points at, if any
        std::string label;
        Body body;
    };
    struct Type {
        Uuid id;
        std::string text;
        CharacterStops characters;  // none: code points
    };
    struct Gain {
        Uuid id;
        double from = 0;
        double to = 0;
    };
    struct FadeIn {
        Uuid id;
        double to = 0;
    };
    struct FadeOut {
        Uuid id;
        double to = 0;
    };
    struct Look {
        Uuid id;
        std::string name;
    };
    struct Grade {
        Uuid id;
        MagicGradeKey key = MagicGradeKey::exposure;
        double to = 0;
    };
    struct TransitionIn {
        Uuid id;
        Transition transition;
    };

    using Case = std::variant<Place, TrimHead, TrimTail, Move, Blade, Remove, Change, Type, Gain, FadeIn, FadeOut,
                              Look, Grade, TransitionIn>;

    MagicEdit(Case value) : value_(std::move(value)) {}

    static MagicEdit place(std::vector<Clip> clips, std::optional<Uuid> asset) {
        return MagicEdit(Place{std::move(clips), asset});
    }
    static MagicEdit trimHead(std::vector<Uuid> ids, double from, double to) { return MagicEdit(TrimHead{std::move(ids), from, to}); }
    static MagicEdit trimTail(std::vector<Uuid> ids, double from, double to) { return MagicEdit(TrimTail{std::move(ids), from, to}); }
    static MagicEdit move(std::vector<Uuid> ids, double from, double to, std::map<Uuid, Uuid> tracks = {}) {
        return MagicEdit(Move{std::move(ids), from, to, std::move(tracks)});
    }
    static MagicEdit blade(std::vector<Uuid> ids, double at, std::map<Uuid, Uuid> pieces, std::optional<Uuid> link) {
        return MagicEdit(Blade{std::move(ids), at, std::move(pieces), link});
    }
    static MagicEdit remove(std::vector<Uuid> ids, bool ripple) { return MagicEdit(Remove{std::move(ids), ripple}); }
    static MagicEdit change(std::string label, Body body) { return MagicEdit(Change{std::nullopt, std::move(label), std::move(body)}); }
    static MagicEdit change(std::optional<Uuid> id, std::string label, Body body) {
        return MagicEdit(Change{id, std::move(label), std::move(body)});
    }
    static MagicEdit type(const Uuid& id, std::string text, CharacterStops characters = nullptr) {
        return MagicEdit(Type{id, std::move(text), std::move(characters)});
    }
    static MagicEdit gain(const Uuid& id, double from, double to) { return MagicEdit(Gain{id, from, to}); }
    static MagicEdit fadeIn(const Uuid& id, double to) { return MagicEdit(FadeIn{id, to}); }
    static MagicEdit fadeOut(const Uuid& id, double to) { return MagicEdit(FadeOut{id, to}); }
    static MagicEdit look(const Uuid& id, std::string name) { return MagicEdit(Look{id, std::move(name)}); }
    static MagicEdit grade(const Uuid& id, MagicGradeKey key, double to) { return MagicEdit(Grade{id, key, to}); }
    static MagicEdit transition(const Uuid& id, Transition transition) { return MagicEdit(TransitionIn{id, transition}); }

    const Case& value() const { return value_; }
    template <class T>
    const T* as() const { return std::get_if<T>(&value_); }

    // Shows the edit at progress t on the project (changed in place). Never fails.
    void apply(Project& project, double t) const;
    // The text of the edit's card in the show at progress t.
    std::string cardLabel(double t = 1) const;
    // The edit's base playing time in seconds, before the show's pace.
    double baseDuration() const;
    // The clips the edit touches, in order.
    std::vector<Uuid> clipIDs() const;

    // The eased progress: 0 below 0 or for NaN, 1 from 1 on, 4t³ below 0.5, else 1 - (2 - 2t)³ / 2.
    static double eased(double t);
    // Code-point ends of UTF-8 text (a byte that starts no sequence counts as one character).
    static std::vector<std::size_t> codePointStops(std::string_view text);

private:
    Case value_;
};

}  // namespace lumivane
