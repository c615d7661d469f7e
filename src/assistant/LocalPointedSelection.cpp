/*
 * Plans edits to the clips a request names or, when it names none, to the selected ones: removal,
 * a speed or a look. selectionEdits resolves ids to clips, widens them to linked partners, leaves
 * out the locked ones and then builds the edits, with lookEdits supplying those for looks. The
 * project is const here and nothing changes while planning; setSpeedOf and takeLookOff do their
 * work only when the plan's closures run. An Outcome without a plan carries a sentence saying why.
 */
#include "assistant/LocalPointed.h"

#include <algorithm>
#include <unordered_map>

#include "model/MagicPlan.h"
#include "model/NumberText.h"
#include "model/Retime.h"

namespace lumivane::LocalPointed {

void setSpeedOf(Project& project, const UuidSet& ids, double speed) { setSpeedClamped(project, ids, false, speed); }

// Finds the clip when the edit runs, not when it is planned; if it is gone by then, nothing
// happens.
void takeLookOff(Project& project, const Uuid& id) {
    Clip* c = project.clips.editFirst([&](const Clip& x) { return x.id == id; });
    if (!c) return;
    // Starting from the clip's own grade keeps its other settings; only the look is cleared.
    ColorGrade grade = c->grade.value_or(ColorGrade{});
    grade.look.reset();
    c->grade = grade;
}

// Gives an edit only for a picture clip whose look would really change, so an empty result means
// that no look was asked or that every clip already has it. selectionEdits builds its "already"
// reply on that.
std::vector<MagicEdit> lookEdits(const UuidSet& ids, const Project& project, const std::optional<std::string>& look) {
    std::vector<MagicEdit> edits;
    if (!look) return edits;
    for (const Clip& c : project.clips) {
        if (!ids.count(c.id) || !isPicture(c.kind)) continue;
        const bool hasLook = c.grade && c.grade->look;
        if (*look == "none") {
            if (hasLook) {
                // The closure runs after this loop has ended, so it takes its own copy of the id
                // instead of the loop's reference.
                const Uuid id = c.id;
                edits.push_back(MagicEdit::change(id, "No look", [id](Project& p) { takeLookOff(p, id); }));
            }
        } else if (!hasLook || *c.grade->look != *look) {
            edits.push_back(MagicEdit::look(c.id, *look));
        }
    }
    return edits;
}

// Named clips replace the selection entirely; the two are not merged.
Outcome selectionEdits(const Reading& reading, const LocalRecipe& recipe, const MagicPointers& pointers,
                       const Project& project) {
    const bool named = !reading.mentionedClips.empty();
    const std::vector<Uuid>& asked = named ? reading.mentionedClips : pointers.selected;
    const std::unordered_map<Uuid, const Clip*> byID = clipsByID(project.clips);
    std::vector<const Clip*> targets;  // repeats kept
    // Ids that match no clip drop out here, so a selection of vanished clips gets the same reply
    // as an empty one.
    for (const Uuid& id : asked)
        if (const auto found = byID.find(id); found != byID.end()) targets.push_back(found->second);
    if (targets.empty())
        return {std::nullopt, "Nothing was selected. Select clips on the timeline first, then ask again."};

    UuidSet targetIDs;
    for (const Clip* c : targets) targetIDs.insert(c->id);
    // Partners join before locked clips are dropped, so an unlocked partner can still change when
    // the clip pointed at is locked.
    const UuidSet changing = unlockedClips(project, withLinked(project, targetIDs));
    if (changing.empty()) return {std::nullopt, "The selected clips are on locked tracks, so nothing was changed."};

    std::string description;
    if (named) {
        description = targets.size() == 1 ? "clip " : "clips ";
        for (std::size_t i = 0; i < targets.size(); ++i)
            description += (i ? ", " : "") + clipName(project, *targets[i]);
    } else {
        // Audio and locked clips aren't counted, so a video selected together with its linked
        // sound counts as 1. The floor of 1 below keeps the reply from speaking of 0 clips when
        // only sound is selected.
        const auto shown = std::count_if(targets.begin(), targets.end(), [&](const Clip* c) {
            return changing.count(c->id) && c->kind != ClipKind::audio;
        });
        description = countPhrase(std::max(static_cast<int>(shown), 1), "selected clip");
    }

    // The ids to change, in clip order.
    std::vector<Uuid> ordered;
    for (const Clip& c : project.clips)
        if (changing.count(c.id)) ordered.push_back(c.id);

    // A removal is carried out only when no speed or look came with it; otherwise those settings
    // decide and nothing is removed.
    if (reading.removal && !recipe.speed && !recipe.look)
        return plannedUnlessLinkedLocked(project, {MagicEdit::remove(ordered, true)},
                                         "Took out the " + description + " and closed the gap.");

    std::vector<MagicEdit> edits;
    std::vector<std::string> sentences;
    if (recipe.speed) {
        const double speed = *recipe.speed;
        // One edit changes the whole set, filed under the first target's id. A speed of 1.5 is a
        // factor in the label and 150% in the reply.
        edits.push_back(MagicEdit::change(targets.front()->id, "Speed \u00D7" + shortestText(speed),
                                          [changing, speed](Project& p) { setSpeedOf(p, changing, speed); }));
        sentences.push_back("set the " + description + " to " + shortestText(speed * 100) + "% speed");
    }
    if (recipe.look) {
        std::vector<MagicEdit> looks = lookEdits(changing, project, recipe.look);
        if (!looks.empty()) {
            const std::string& look = *recipe.look;
            // After a speed sentence the clips have been described already, so this one says
            // "them".
            sentences.push_back(look == "none" ? "took the look off"
                                               : "gave " + (recipe.speed ? std::string("them") : "the " + description) +
                                                     " the " + look + " look");
            for (MagicEdit& e : looks) edits.push_back(std::move(e));
        }
    }
    // A speed always adds an edit, so reaching this point means no speed was set and a look, if
    // asked, is already in place.
    if (edits.empty()) {
        if (recipe.look)
            return {std::nullopt, "The " + description + " already " +
                                      (*recipe.look == "none" ? "have no look" : "have the " + *recipe.look + " look") +
                                      "."};
        return {std::nullopt, reading.speedWord ? speedQuestion : selectionCapability};
    }
    // Looks alone move nothing; a speed change reshapes clips.
    if (!recipe.speed) return {MagicPlan::schedule(project, edits), joinedSentences(sentences)};
    return plannedUnlessLinkedLocked(project, std::move(edits), joinedSentences(sentences));
}

}  // namespace lumivane::LocalPointed
