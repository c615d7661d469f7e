// Speeds, ramps, levels, fades and transitions, live and on a draft.
#include <gtest/gtest.h>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// The card of the one edit a draft call recorded.
std::string cardOf(ToolFixture& f, const Project& project, const std::string& tool, const nlohmann::json& arguments) {
    // Each call gets a new draft, so the first entry in its steps can come only from this call.
    auto draft = MCPDraft::open(project, f.editor.get());
    const auto outcome = f.call(tool, arguments, draft);
    // A refused call, or one that recorded no step, gives the refusal's text instead, so a caller
    // can compare either kind of result with one string.
    std::string card = outcome && !draft->steps().empty() ? draft->steps()[0].back().cardLabel() : refusalOf(outcome);
    // The label was copied into a string above, so it outlives the draft.
    draft->close();
    return card;
}

TEST(MCPSpeedSoundTools, SpeedIsClampedLabelledAndMovesWhatFollows) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 20, "beach");
    const auto [picture, sound] = s.pair(beach, s.v(1), s.a(1), 0, 4);
    // This clip starts exactly where the picture ends, so a change in the picture's length has to
    // move it.
    const Uuid next = s.add(ClipKind::video, s.v(1), 4, 4, beach).id;
    const Uuid title = s.add(ClipKind::text, s.v(2), 0, 2).id;
    onBothSides(f, s.project, "set_speed", {{"clip_id", picture.string()}, {"speed", 2}}, [&](const Side& side) {
        const auto out = jsonOf(side.outcome);
        ASSERT_EQ(out.size(), 2u);
        // Only the picture was named, but the linked sound takes the same speed: 4 s at double
        // speed last 2 s.
        EXPECT_EQ(clip(side.after, sound)->duration, 2);
        EXPECT_EQ(clip(side.after, next)->start, 2) << "clips after it stay butted up";
    });
    // A speed of 0 is raised to 0.05. Below 1 the card says "Slow", and from 1 upwards "Speed".
    EXPECT_EQ(cardOf(f, s.project, "set_speed", {{"clip_id", picture.string()}, {"speed", 0}}), "Slow \u00D70.05");
    // 250 is cut to 100, the highest speed.
    EXPECT_EQ(cardOf(f, s.project, "set_speed", {{"clip_id", picture.string()}, {"speed", 250}}), "Speed \u00D7100");
    EXPECT_EQ(cardOf(f, s.project, "set_speed", {{"clip_id", picture.string()}, {"speed", 1}}), "Speed \u00D71");
    // Mended: a speed is a factor, not seconds.
    onBothSides(f, s.project, "set_speed", {{"clip_id", picture.string()}, {"speed", "2"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "speed is needed, as a factor (1 is normal)."); });
    onBothSides(f, s.project, "set_speed", {{"clip_id", title.string()}, {"speed", 2}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Only video and sound clips have a speed."); });
    // The sound's locked track keeps it out of the change.
    Sketch locked = s;
    // The lock goes on a copy, so the first sketch keeps its A1 open.
    locked.lock(locked.a(1));
    onBothSides(f, locked.project, "set_speed", {{"clip_id", picture.string()}, {"speed", 0.5}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome).size(), 1u);
        // The picture grows from 4 to 8 s at half speed, while its sound keeps 4 s and is missing
        // from the answer.
        EXPECT_EQ(clip(side.after, sound)->duration, 4);
        EXPECT_EQ(clip(side.after, picture)->duration, 8);
    });
}

TEST(MCPSpeedSoundTools, Ramps) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 20, "beach");
    Clip& c = s.add(ClipKind::video, s.v(1), 0, 4, beach);
    // Four seconds from here make the clip use the file from 2 to 6, which is the range the
    // refusal below quotes.
    c.sourceStart = 2;
    const Uuid id = c.id;
    const std::string text = id.string();
    // Taking away a ramp the clip does not have changes nothing live, and is still a draft step.
    onBothSides(
        f, s.project, "set_speed_ramp", {{"clip_id", text}, {"remove", true}},
        [&](const Side& side) {
            EXPECT_EQ(clip(side.after, id)->duration, 4);
            EXPECT_FALSE(clip(side.after, id)->ramp);
        },
        0, 1);
    // The draft step has a card of its own even though the clip had no ramp to lose.
    EXPECT_EQ(cardOf(f, s.project, "set_speed_ramp", {{"clip_id", text}, {"remove", true}}), "No ramp");
    const struct {
        nlohmann::json arguments;
        // Either a card or a refusal, as cardOf returns both in the same way. A ramp from 2 is
        // refused because the ease in would have to begin before the clip's part of the file. The
        // card compares the ramp's speed with the speed around it, not with 1: speed 1 inside 4 is
        // slow motion.
        std::string result;
    } cases[] = {
        {{{"remove", false}}, "speed is needed (or remove: true)."},
        {{{"speed", 4}}, "Give from and/or to (seconds in the file); for one speed throughout, use set_speed."},
        {{{"speed", 4}, {"from", 2}}, "That ramp would sit outside the clip: from and to should be inside its part of the file "
                                      "(2.00\u20136.00s)."},
        {{{"speed", 4}, {"around", 1}, {"from", 3}, {"to", 4}}, "Speed ramp"},
        {{{"speed", 0.25}, {"around", 1}, {"from", 3}, {"to", 4}}, "Slow-mo ramp"},
        {{{"speed", 1}, {"around", 4}, {"from", 3}, {"ease", 0}}, "Slow-mo ramp"},
    };
    for (const auto& rampCase : cases) {
        // The table is const, so the clip's id is added to a copy of the row.
        nlohmann::json arguments = rampCase.arguments;
        arguments["clip_id"] = text;
        EXPECT_EQ(cardOf(f, s.project, "set_speed_ramp", arguments), rampCase.result) << arguments.dump();
    }
    // The ease in ends at "from" and begins "ease" seconds of file before it; "ease": 0 takes 0.04.
    onBothSides(f, s.project, "set_speed_ramp", {{"clip_id", text}, {"speed", 1}, {"around", 4}, {"from", 3}, {"ease", 0}},
                [&](const Side& side) {
                    const auto ramp = clip(side.after, id)->ramp;
                    ASSERT_TRUE(ramp);
                    EXPECT_NEAR(ramp->inTo, 3, 1e-9);
                    EXPECT_NEAR(ramp->inFrom, 2.96, 1e-9);
                    // The speed before the ramp comes from "around", not from the clip's own
                    // speed.
                    EXPECT_EQ(ramp->startSpeed, 4);
                });
}

TEST(MCPSpeedSoundTools, LevelsFadesAndTransitions) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 20, "beach");
    const Uuid first = s.add(ClipKind::video, s.v(1), 0, 2.0005, beach).id;
    // The first clip ends at 2.0005 and this one starts at 2.001. The gap of 0.0005 s is small
    // enough for the two to count as touching.
    const Uuid second = s.add(ClipKind::video, s.v(1), 2.001, 3, beach).id;
    // The clip before this one ends at 5.001, and a gap of 0.002 s is too wide for a transition.
    const Uuid third = s.add(ClipKind::video, s.v(1), 5.003, 3, beach).id;
    const std::string id = second.string();
    // The gain is kept to a tenth of a decibel, and a half goes away from zero, so -3.25 becomes
    // -3.3.
    onBothSides(f, s.project, "set_audio", {{"clip_id", id}, {"gain_db", -3.25}},
                [&](const Side& side) { EXPECT_DOUBLE_EQ(clip(side.after, second)->gainDB, -3.3); });
    onBothSides(f, s.project, "set_audio", {{"clip_id", id}, {"gain_db", 20}, {"fade_in", 9}, {"fade_out", 1}}, [&](const Side& side) {
        const Clip* c = clip(side.after, second);
        // 20 is cut to 12, the highest gain.
        EXPECT_EQ(c->gainDB, 12);
        // The fade in is cut from 9 to the clip's 3 seconds. It is served first, so the fade out
        // gets what is left, 3 minus 3.
        EXPECT_EQ(c->fadeIn, 3);
        EXPECT_EQ(c->fadeOut, 0) << "no time left for a fade out";
    });
    // The card writes a true minus sign, not a hyphen, so a plain "-6 dB" would not match.
    EXPECT_EQ(cardOf(f, s.project, "set_audio", {{"clip_id", id}, {"gain_db", -6}}), "\u22126 dB");
    // A number written as a string counts as not given, and with nothing else to set the call is
    // refused.
    onBothSides(f, s.project, "set_audio", {{"clip_id", id}, {"gain_db", "-6"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Give gain_db, fade_in or fade_out."); });

    // Without a kind or a duration, the clip gets a dissolve of half a second.
    onBothSides(f, s.project, "set_transition", {{"clip_id", id}}, [&](const Side& side) {
        EXPECT_EQ(jsonOf(side.outcome)[0]["transition_in"], nlohmann::json({{"kind", "dissolve"}, {"duration", 0.5}}));
    });
    onBothSides(f, s.project, "set_transition", {{"clip_id", id}, {"kind", "wipe"}, {"duration", 0}}, [&](const Side& side) {
        // A duration of 0 is raised to 0.04.
        EXPECT_EQ(clip(side.after, second)->transitionIn, (Transition{TransitionKind::wipe, 0.04}));
    });
    onBothSides(f, s.project, "set_transition", {{"clip_id", third.string()}}, [&](const Side& side) {
        EXPECT_EQ(refusalOf(side.outcome), "Nothing ends where this clip starts on its track, so there's nothing to transition from.");
    });
    // The kind has to match exactly; unlike a track name, it is neither trimmed nor read without
    // regard to case.
    for (const char* kind : {"Dissolve", "none "})
        onBothSides(f, s.project, "set_transition", {{"clip_id", id}, {"kind", kind}},
                    [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "kind is dissolve, dipToBlack, wipe or none."); });
    Sketch faded = s;
    // Index 0 is the first clip. Its transition is set by hand because no clip ends where it
    // starts.
    faded.project.clips.edit(0).transitionIn = Transition{TransitionKind::wipe, 1};
    // Taking a transition away needs no clip before this one, so "none" works where adding one
    // would be refused.
    onBothSides(f, faded.project, "set_transition", {{"clip_id", first.string()}, {"kind", "none"}},
                [&](const Side& side) { EXPECT_FALSE(clip(side.after, first)->transitionIn); });
}

}  // namespace
}  // namespace lumivane
