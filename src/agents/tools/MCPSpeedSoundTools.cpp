/*
 * Turns requests about a clip's speed, ramp, sound or incoming transition into plans of edits,
 * without touching the project itself. Arguments are read and checked first, and a refusal leaves
 * by exception before there is a plan. The ids and numbers an edit needs are copied into it, since
 * its lambda runs later on whatever project it is handed. The answer names the clips the plan was
 * made for: the unlocked link group for speed, the one clip for sound and transitions.
 */
#include "agents/tools/MCPSpeedSoundTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "agents/tools/MCPProjectTools.h"
#include "model/ProjectQueries.h"
#include "model/Retime.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

// Clips after a retimed one follow its new end, as the tool's description promises ("clips after it on
// the track move to stay butted up").
constexpr bool followingClipsMove = true;

MCPToolPlan planOf(std::vector<MagicEdit> edits, std::vector<Uuid> answerIDs) {
    return MCPToolPlan{std::move(edits), MCPProjectTools::clipResultAnswer(std::move(answerIDs))};
}

Clip retimableClip(const MCPToolContext& context) {
    const Clip clip = Frame::clipArgument(context.arguments(), context.project);
    // clipArgument has already refused an unknown clip and one on a locked track, so what is left
    // to check is whether the clip can have a speed.
    if (!clip.isRetimable()) refuse("Only video and sound clips have a speed.");
    return clip;
}


}  // namespace

MCPToolPlan MCPSpeedSoundTools::setSpeed(MCPToolContext& context) {
    const Clip clip = retimableClip(context);
    const auto given = Frame::numberArgument("speed", context.arguments());
    if (!given) refuse("speed is needed, as a factor (1 is normal).");
    // The label and the edit share the clamped factor, so the label states the speed that is set
    // rather than the one asked for.
    const double speed = clampSpeed(*given);
    const std::vector<Uuid> ids = Frame::unlockedLinkGroup(context.project, clip);
    const std::string label = (speed >= 1 ? "Speed \u00D7" : "Slow \u00D7") + shortestText(speed);
    return planOf({MagicEdit::change(clip.id, label,
                                     [group = UuidSet(ids.begin(), ids.end()), speed](Project& p) {
                                         setSpeedClamped(p, group, followingClipsMove, speed);
                                     })},
                  ids);
}

MCPToolPlan MCPSpeedSoundTools::setSpeedRamp(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const Clip clip = retimableClip(context);
    const std::vector<Uuid> ids = Frame::unlockedLinkGroup(context.project, clip);
    const UuidSet group(ids.begin(), ids.end());
    // Looked at before speed, so taking a ramp away needs no speed. A JSON true is required: with
    // false, or with a text, the method goes on to build a ramp.
    if (Frame::boolArgument(args, "remove") == true)
        return planOf({MagicEdit::change(clip.id, "No ramp",
                                         [group](Project& p) { removeRamp(p, group, followingClipsMove); })},
                      ids);

    const auto given = Frame::numberArgument("speed", args);
    if (!given) refuse("speed is needed (or remove: true).");
    const double speed = clampSpeed(*given);
    const double s0 = clip.sourceStart;
    // The floor keeps fraction from dividing by zero when the clip has no source span.
    const double span = std::max(0.000001, clip.sourceSpan());
    const double s1 = s0 + span;
    const double ease = std::max(0.04, Frame::timeArgument(args, "ease").value_or(0.4));
    const double around = clampSpeed(Frame::numberArgument("around", args).value_or(1));
    const auto from = Frame::timeArgument(args, "from");
    const auto to = Frame::timeArgument(args, "to");
    if (!from && !to) refuse("Give from and/or to (seconds in the file); for one speed throughout, use set_speed.");

    // Turns a place in the file into a share of the clip's source span. With s0 = 10 and span =
    // 20, from = 15 and ease = 0.4 give inFrom 0.23 and inTo 0.25.
    const auto fraction = [&](double at) { return std::clamp((at - s0) / span, 0.0, 1.0); };
    // Both eases start out empty, at 0 to 0 and 1 to 1, so a side that isn't given leaves the new
    // speed in force up to that end of the clip.
    RampSetting ramp{speed, 0, 0, 1, 1, around, around};
    double a = s0;
    if (from) {
        a = std::min(s1, std::max(*from, s0));
        if (a > s0 + 0.001) {
            ramp.inFrom = fraction(a - ease);
            ramp.inTo = fraction(a);
        }
    }
    if (to) {
        // Held at or after the start: from = 20 with to = 15 gives b = 20. The ease in finishes at
        // a and the ease out begins at b, so the two don't overlap.
        const double b = std::min(s1, std::max(*to, from ? a : s0));
        if (b < s1 - 0.001) {
            ramp.outFrom = fraction(b);
            ramp.outTo = fraction(b + ease);
        }
    }
    // One ease is enough to make a ramp; with neither, the clip would just play at one speed
    // throughout.
    if (ramp.inTo - ramp.inFrom < 0.001 && ramp.outTo - ramp.outFrom < 0.001)
        refuse("That ramp would sit outside the clip: from and to should be inside its part of the file (" +
               fixedText(s0, 2) + "\u2013" + fixedText(s1, 2) + "s).");
    return planOf({MagicEdit::change(clip.id, around > speed ? "Slow-mo ramp" : "Speed ramp",
                                     [group, ramp](Project& p) { setRamp(p, group, followingClipsMove, ramp); })},
                  ids);
}

MCPToolPlan MCPSpeedSoundTools::setAudio(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const Clip clip = Frame::clipArgument(args, context.project);
    std::vector<MagicEdit> edits;
    // Each value given adds an edit of its own and an absent one leaves that setting alone. The
    // gain edit also carries the clip's present level.
    if (const auto gain = Frame::numberArgument("gain_db", args))
        edits.push_back(MagicEdit::gain(clip.id, clip.gainDB, std::clamp(*gain, -60.0, 12.0)));
    // Held between 0 and the clip's length: a fade of 8 seconds on a clip of 5 becomes 5.
    if (const auto fade = Frame::timeArgument(args, "fade_in"))
        edits.push_back(MagicEdit::fadeIn(clip.id, std::max(0.0, std::min(*fade, clip.duration))));
    if (const auto fade = Frame::timeArgument(args, "fade_out"))
        edits.push_back(MagicEdit::fadeOut(clip.id, std::max(0.0, std::min(*fade, clip.duration))));
    if (edits.empty()) refuse("Give gain_db, fade_in or fade_out.");
    return planOf(std::move(edits), {clip.id});
}

MCPToolPlan MCPSpeedSoundTools::setTransition(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const Project& project = context.project;
    const Clip clip = Frame::clipArgument(args, project);
    const std::string kind = Frame::stringArgument(args, "kind").value_or("dissolve");
    // Handled before the neighbour check, so a transition can be removed even when nothing touches
    // the clip's start any more.
    if (kind == "none")
        return planOf({MagicEdit::change(clip.id, "No transition",
                                         [id = clip.id](Project& p) {
                                             if (Clip* c = p.clips.editFirst([&](const Clip& x) { return x.id == id; }))
                                                 c->transitionIn.reset();
                                         })},
                      {clip.id});
    const auto transitionKind = enumFromRaw<TransitionKind>(kind);
    if (!transitionKind) refuse("kind is dissolve, dipToBlack, wipe or none.");
    // Times are floating point, so an end and a start within a millisecond count as touching.
    const bool follows = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
        return c.trackID == clip.trackID && c.id != clip.id && std::abs(c.end() - clip.start) < 0.001;
    });
    if (!follows) refuse("Nothing ends where this clip starts on its track, so there's nothing to transition from.");
    const double length = std::max(0.04, Frame::timeArgument(args, "duration").value_or(0.5));
    return planOf({MagicEdit::transition(clip.id, Transition{*transitionKind, length})}, {clip.id});
}

}  // namespace lumivane
