/*
 * Keeps, removes, retimes or regrades the stretch between two times. rangeEdits settles the range,
 * reads the wish from the request and the recipe, and schedules steps that call the functions
 * above it. Steps carry the times and a seed instead of clip ids, because cutting the range free
 * creates clips that don't exist while planning. unlockedInside then finds what lies in the range
 * when the step runs, which is why cutAtRange has to come before it. Locked tracks are neither cut
 * nor changed by those steps.
 */
#include "assistant/LocalPointed.h"

#include <algorithm>

#include "assistant/LocalWords.h"
#include "model/ClipPlacement.h"
#include "model/MagicPlan.h"
#include "model/NumberText.h"
#include "model/Retime.h"
#include "model/RippleTrim.h"
#include "model/TimeGrid.h"

namespace lumivane::LocalPointed {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;

constexpr const char* noRange = "There's no in/out range set. Mark one with I and O, then ask again.";

// The allowance of shortestLength on both sides lets a clip count whose edges miss the range by a
// rounding error.
bool inside(const Clip& c, double start, double end) {
    return c.start >= start - shortestLength && c.end() <= end + shortestLength;
}

}  // namespace

UuidSet unlockedInside(const Project& project, double start, double end) {
    UuidSet ids;
    for (const Clip& c : project.clips)
        if (inside(c, start, end) && !isTrackLocked(project, c.trackID)) ids.insert(c.id);
    return ids;
}

void keepRange(Project& project, double start, double end, const NewID& newID) {
    // Replaces the whole project with its cropped form, unlike the other steps, which edit clips
    // in place.
    project = cropped(project, start, end, newID);
}

void cutAtRange(Project& project, double start, double end, const NewID& newID) {
    split(project, unlockedIDs(project), start, newID);
    // The ids are gathered again, as the first split made new clips. For a range of 4 to 6, a clip
    // from 2 to 9 is first cut into 2 to 4 and 4 to 9, and only the new piece can be cut at 6.
    split(project, unlockedIDs(project), end, newID);
}

// The range goes and what follows it on unlocked tracks closes up; markers stay where they are:
//
//   before:  V1 [ A  |   B   |  C ]       after:  V1 [ A |  C ]
//                  start    end
void removeRange(Project& project, double start, double end, const NewID& newID) {
    cutAtRange(project, start, end, newID);
    // After the cuts, a clip from 2 to 9 with a range of 4 to 6 lies in three pieces. The middle
    // one goes, and the one from 6 to 9 moves back by 2 to start at 4.
    project.clips.removeIf([&](const Clip& c) { return inside(c, start, end) && !isTrackLocked(project, c.trackID); });
    const double length = end - start;
    project.clips.editWhere(
        [&](const Clip& c) { return c.start >= end - shortestLength && !isTrackLocked(project, c.trackID); },
        [&](Clip& c) { c.start -= length; });
    // The marked stretch no longer exists, and the same times would now mark what moved into its
    // place.
    project.inPoint.reset();
    project.outPoint.reset();
}

void setRangeSpeed(Project& project, double start, double end, double speed) {
    setSpeedClamped(project, unlockedInside(project, start, end), false, speed);
}

void setRangeLook(Project& project, double start, double end, const std::string& look) {
    const UuidSet ids = unlockedInside(project, start, end);
    // The ids may include sound, which has no use for a look, so only pictures are edited.
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && isPicture(c.kind); },
                            [&](Clip& c) {
                                // Starting from the clip's own grade keeps its other settings;
                                // only the look changes.
                                ColorGrade grade = c.grade.value_or(ColorGrade{});
                                if (look == "none")
                                    grade.look.reset();
                                else
                                    grade.look = look;
                                c.grade = grade;
                            });
}

Outcome rangeEdits(const Reading& reading, const LocalRecipe& recipe, const MagicPointers& pointers,
                   const Project& project, const NewID& newID) {
    double start = 0;
    double end = 0;
    // A typed range wins over a marked one and is cut short at the end of the edit. In a 15-second
    // edit, 10 to 20 becomes 10 to 15, while 16 to 20 ends before it starts and is refused below.
    if (reading.typedRange) {
        start = reading.typedRange->start;
        end = std::min(reading.typedRange->end, duration(project));
    } else if (pointers.range) {
        start = pointers.range->lower;
        end = pointers.range->upper;
    } else {
        return {std::nullopt, noRange};
    }
    if (!(end > start)) return {std::nullopt, reading.typedRange ? "That time is past the end of the edit." : noRange};
    const std::string label = fixedText(start, 1) + "s to " + fixedText(end, 1) + "s";
    const Uuid seed = newID();

    // A removal word overrules the keep words, so "only remove this part" doesn't keep the range
    // and drop the rest.
    const bool keepOnly =
        anyContained({L("only"), L("keep "), L("just ")}, reading.lower) &&
        !anyContained({L("remove"), L("delete"), L("take out"), L("get rid"), L("cut out")}, reading.lower);
    if (keepOnly)
        return {MagicPlan::schedule(project, {MagicEdit::change("Keep range",
                                                                [start, end, seed](Project& p) {
                                                                    keepRange(p, start, end, repeatableIDs(seed));
                                                                })}),
                "Kept just " + label + " and took out the rest."};

    if (recipe.speed || recipe.look) {
        // What lies inside once the range is cut free, as the later steps will find it.
        Project cut = project;
        cutAtRange(cut, start, end, repeatableIDs(seed));
        const UuidSet insideIDs = unlockedInside(cut, start, end);

        // The cut comes first, so that a clip reaching over an edge of the range is changed only
        // within it.
        std::vector<MagicEdit> edits{MagicEdit::change(
            "Cut at range", [start, end, seed](Project& p) { cutAtRange(p, start, end, repeatableIDs(seed)); })};
        std::vector<std::string> sentences;
        if (recipe.speed) {
            const double speed = *recipe.speed;
            // A speed of 0.5 is labelled ×0.5 on the step and said as 50% in the sentence.
            edits.push_back(MagicEdit::change("Speed \u00D7" + shortestText(speed), [start, end, speed](Project& p) {
                setRangeSpeed(p, start, end, speed);
            }));
            sentences.push_back("set " + label + " to " + shortestText(speed * 100) + "% speed");
        }
        // lookEdits is asked only whether any clip in the range would change; if none would,
        // neither a step nor a sentence is added.
        if (recipe.look && !lookEdits(insideIDs, cut, recipe.look).empty()) {
            const std::string look = *recipe.look;
            edits.push_back(MagicEdit::change(look == "none" ? "No look" : look,
                                              [start, end, look](Project& p) { setRangeLook(p, start, end, look); }));
            sentences.push_back(look == "none" ? "took the look off " + label
                                               : "gave " + label + " the " + look + " look");
        }
        // Reached without sentences only when a look alone was asked for, as a speed always adds
        // one. The cut step is then dropped too, so the range isn't split for nothing.
        if (sentences.empty()) return {std::nullopt, label + " already looks like that."};
        return plannedUnlessLinkedLocked(project, std::move(edits), joinedSentences(sentences));
    }

    // A recipe with a speed or look has returned by now, so removal applies only to requests that
    // have neither.
    if (reading.removal)
        return plannedUnlessLinkedLocked(
            project,
            {MagicEdit::change("Remove range",
                               [start, end, seed](Project& p) { removeRange(p, start, end, repeatableIDs(seed)); })},
            "Took out " + label + " and closed the gap.");
    // A speed word without a speed in the recipe is answered with a question instead of the
    // general sentence.
    return {std::nullopt, reading.speedWord ? speedQuestion : rangeCapability};
}

}  // namespace lumivane::LocalPointed
