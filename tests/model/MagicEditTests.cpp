/*
 * Checks the edits that are played as an animation: a MagicEdit is made once and then applied to a
 * project at a progress from 0 to 1. Some edits move gradually, while others wait for the end or
 * for a set point. The large table applies each edit at six progresses, always to a fresh copy,
 * and reads one property back as text. The remaining tests cover what an edit does to neighbouring
 * clips, damaged frame rates, card labels and durations, and edits naming many clips.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/MagicEdit.h"
#include "model/ProjectQueries.h"
#include "TimelineSketch.h"

namespace lumivane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// 0.84 and 0.85 lie on either side of the point where a transition appears. NaN must act like 0 in
// every row.
constexpr std::array<double, 6> progresses{0, 0.5, 0.84, 0.85, 1, nan};

// A 25 fps project: a video clip A on V1 from 1 s to 5 s (file second 2 at its start) and a title T
// on V2 from 0 s to 3 s.
struct Scene {
    Project project;
    Uuid a = Uuid::random();
    Uuid t = Uuid::random();

    Scene() {
        // One frame is 0.04 s, the grid on which the trim and move rows land.
        project.fps = 25;
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.name = "beach";
        asset.endSecond = 30;
        project.assets.push_back(asset);
        Clip clipA;
        clipA.id = a;
        clipA.trackID = project.videoTracks[0].id;
        clipA.assetID = asset.id;
        clipA.start = 1;
        clipA.duration = 4;
        clipA.sourceStart = 2;
        Clip title;
        title.id = t;
        title.trackID = project.videoTracks[1].id;
        title.kind = ClipKind::text;
        title.duration = 3;
        title.text.string = "";
        // A is clip 0 and the title clip 1; a later test reaches A by that index.
        project.clips.assign({clipA, title});
    }
    // Takes the project as an argument because edits are applied to copies, not to the scene's
    // own. Gives null when the id is gone, which the remove and blade rows rely on.
    const Clip* find(const Project& p, const Uuid& id) const { return clip(p, id); }
};

std::string text(double value) {
    std::ostringstream out;
    // The stream's default six significant digits hide rounding noise, so 1.967232 reads as
    // 1.96723.
    out << value;
    return out.str();
}

struct Row {
    const char* name;
    // Both functions are given the scene because its ids are random and differ from one scene to
    // the next.
    std::function<MagicEdit(const Scene&)> edit;
    std::function<std::string(const Scene&, const Project&)> seen;
    std::array<std::string, 6> expected;  // at 0, 0.5, 0.84, 0.85, 1 and NaN
};

TEST(MagicEdit, EveryCaseAtEveryProgress) {
    const Uuid right = Uuid::random();
    const Uuid placed = Uuid::random();
    // Gradual edits other than typing follow a cubic ease in and out: half way at 0.5, and 1 - (2
    // - 2 × 0.84)³ / 2 = 0.983616 at 0.84. The fade to 2 is therefore 1.96723 there. The move from
    // 1 to 3 reaches 2.967, or 74.18 frames, and lands on frame 74 at 2.96. The head trim is at
    // 1.1 half way, or 27.5 frames, and rounds up to 28 frames, 1.12.
    const std::vector<Row> rows = {
        {"place",
         [&](const Scene& s) {
             Clip c = *s.find(s.project, s.a);
             // Needs an id of its own, since A stays in the project and the row looks the placed
             // clip up by this id.
             c.id = placed;
             c.start = 10;
             return MagicEdit::place({c}, c.assetID);
         },
         [&](const Scene& s, const Project& p) { return s.find(p, placed) ? "placed" : "-"; },
         {"-", "-", "-", "-", "placed", "-"}},
        {"trimHead 1 -> 1.2 on the frame grid",
         [](const Scene& s) { return MagicEdit::trimHead({s.a}, 1.0, 1.2); },
         [](const Scene& s, const Project& p) { return text(s.find(p, s.a)->start); },
         {"1", "1.12", "1.2", "1.2", "1.2", "1"}},
        {"trimTail 5 -> 6",
         [](const Scene& s) { return MagicEdit::trimTail({s.a}, 5, 6); },
         [](const Scene& s, const Project& p) { return text(s.find(p, s.a)->end()); },
         {"5", "5.52", "6", "6", "6", "5"}},
        {"move 1 -> 3 onto V2 from half way",
         [](const Scene& s) { return MagicEdit::move({s.a}, 1, 3, {{s.a, s.project.videoTracks[1].id}}); },
         [](const Scene& s, const Project& p) {
             const Clip* c = s.find(p, s.a);
             // The track is read together with the time because the two change differently: the
             // start glides, while the track switches at once from progress 0.5.
             return text(c->start) + (c->trackID == s.project.videoTracks[1].id ? " V2" : " V1");
         },
         {"1 V1", "2 V2", "2.96 V2", "2.96 V2", "3 V2", "1 V1"}},
        {"blade at 3",
         [&](const Scene& s) { return MagicEdit::blade({s.a}, 3, {{s.a, right}}, Uuid::random()); },
         [&](const Scene& s, const Project& p) {
             const Clip* r = s.find(p, right);
             // The left piece keeps A's id and the right one takes the id given for it, so before
             // the cut there is no right piece to print.
             return text(s.find(p, s.a)->end()) + (r ? " " + text(r->start) + "-" + text(r->end()) : "");
         },
         {"5", "5", "5", "5", "3 3-5", "5"}},
        {"remove",
         [](const Scene& s) { return MagicEdit::remove({s.a}, false); },
         [](const Scene& s, const Project& p) { return s.find(p, s.a) ? "there" : "gone"; },
         {"there", "there", "there", "there", "gone", "there"}},
        {"change",
         [](const Scene&) { return MagicEdit::change("Wider", [](Project& p) { p.width = 100; }); },
         [](const Scene&, const Project& p) { return text(static_cast<double>(p.width)); },
         {"1920", "1920", "1920", "1920", "100", "1920"}},
        {"type",
         [](const Scene& s) { return MagicEdit::type(s.t, "Hello"); },
         [](const Scene& s, const Project& p) { return "'" + s.find(p, s.t)->text.string + "'"; },
         {"''", "'He'", "'Hell'", "'Hell'", "'Hello'", "''"}},
        {"gain 0 -> -6 in tenths",
         [](const Scene& s) { return MagicEdit::gain(s.a, 0, -6); },
         [](const Scene& s, const Project& p) { return text(s.find(p, s.a)->gainDB); },
         {"0", "-3", "-5.9", "-5.9", "-6", "0"}},
        {"fadeIn to 2",
         [](const Scene& s) { return MagicEdit::fadeIn(s.a, 2); },
         [](const Scene& s, const Project& p) { return text(s.find(p, s.a)->fadeIn); },
         {"0", "1", "1.96723", "1.973", "2", "0"}},
        {"fadeOut past the clip",
         [](const Scene& s) { return MagicEdit::fadeOut(s.a, 10); },
         [](const Scene& s, const Project& p) { return text(s.find(p, s.a)->fadeOut); },
         {"0", "4", "4", "4", "4", "0"}},
        {"look",
         [](const Scene& s) { return MagicEdit::look(s.a, "Mono"); },
         [](const Scene& s, const Project& p) {
             const Clip* c = s.find(p, s.a);
             // Before the end the clip has no grade at all, not one with intensity 0, so the look
             // arrives in a single step.
             return c->grade ? c->grade->look.value_or("?") + " " + text(c->grade->lookIntensity) : "-";
         },
         {"-", "-", "-", "-", "Mono 1", "-"}},
        {"grade",
         [](const Scene& s) { return MagicEdit::grade(s.a, MagicGradeKey::contrast, 20); },
         [](const Scene& s, const Project& p) {
             const Clip* c = s.find(p, s.a);
             // A grade made for a clip without one starts with look intensity 1, though only the
             // contrast was asked for.
             return c->grade ? text(c->grade->contrast) + " " + text(c->grade->lookIntensity) : "-";
         },
         {"-", "-", "-", "-", "20 1", "-"}},
        {"transition from 0.85",
         [](const Scene& s) { return MagicEdit::transition(s.a, Transition{TransitionKind::wipe, 0.5}); },
         [](const Scene& s, const Project& p) { return s.find(p, s.a)->transitionIn ? "wipe" : "-"; },
         {"-", "-", "-", "wipe", "wipe", "-"}},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < progresses.size(); ++i) {
            // A new scene for each progress keeps one application from building on the last.
            Scene scene;
            const MagicEdit edit = row.edit(scene);
            Project p = scene.project;
            edit.apply(p, progresses[i]);
            EXPECT_EQ(row.seen(scene, p), row.expected[i]) << row.name << " at progress " << progresses[i];
        }
    }
}

TEST(MagicEdit, FadeInCutsTheFadeOutAndPlaceOverwrites) {
    Scene s;
    Project p = s.project;
    // The fades together may not exceed the clip. A is 4 s long, so a fade in of 10 is cut to 4,
    // which leaves nothing of the 3 s fade out.
    p.clips.edit(0).fadeOut = 3;
    MagicEdit::fadeIn(s.a, 10).apply(p, 1);
    EXPECT_EQ(s.find(p, s.a)->fadeIn, 4);
    EXPECT_EQ(s.find(p, s.a)->fadeOut, 0);

    // A clip placed over the middle of A cuts it in two.
    Clip over = *s.find(s.project, s.a);
    over.id = Uuid::random();
    over.start = 2;
    over.duration = 1;
    Project q = s.project;
    MagicEdit::place({over}, std::nullopt).apply(q, 1);
    int onV1 = 0;
    // Adds 1 for each clip on V1. Expected are A's left piece 1-2, the placed clip 2-3 and the
    // rest of A 3-5.
    for (const Clip& c : q.clips) onV1 += c.trackID == s.project.videoTracks[0].id;
    EXPECT_EQ(onV1, 3);
    // The piece before the placed clip is the one that keeps A's id.
    EXPECT_EQ(s.find(q, s.a)->end(), 2);

    // A blade of an unlinked clip gives its piece no link, even with one set; at an edge it does nothing.
    Project r = s.project;
    const Uuid piece = Uuid::random();
    MagicEdit::blade({s.a}, 3, {{s.a, piece}}, Uuid::random()).apply(r, 1);
    EXPECT_FALSE(s.find(r, piece)->linkID);
    Project edge = s.project;
    // 1 is A's start, so there is nothing to the left to cut off, and the whole project must come
    // out equal.
    MagicEdit::blade({s.a}, 1, {{s.a, piece}}, std::nullopt).apply(edge, 1);
    EXPECT_EQ(edge, s.project);
}

TEST(MagicEdit, ADamagedFrameRateSnapsToThirtyFramesNotToNothing) {
    for (double fps : {0.0, -25.0, nan}) {
        Scene s;
        Project p = s.project;
        p.fps = fps;
        // At 30 fps 2.51 is 75.3 frames and snaps to 75, or 2.5; at the scene's usual 25 fps it
        // would be 2.52.
        MagicEdit::move({s.a}, 1, 2.51).apply(p, 1);
        EXPECT_DOUBLE_EQ(s.find(p, s.a)->start, 2.5) << fps;
        Project half = s.project;
        half.fps = fps;
        // Applied half way so that the interpolated time goes through the frame grid too; dividing
        // by a zero or NaN rate would leave a duration that is not finite.
        MagicEdit::trimTail({s.a}, 5, 3).apply(half, 0.5);
        EXPECT_TRUE(std::isfinite(s.find(half, s.a)->duration)) << fps;
    }
}

TEST(MagicEdit, CardsDurationsAndClipIDs) {
    Scene s;
    const Clip& a = *s.find(s.project, s.a);
    // A copy with only its kind changed, so it shares A's id; that is why the first case expects
    // the same id twice.
    Clip sound = a;
    sound.kind = ClipKind::audio;
    Clip title = a;
    title.kind = ClipKind::text;
    const Uuid x = Uuid::random(), y = Uuid::random();
    // The first clip's kind names a placing card, and an empty list falls back to "Place". Gain
    // labels show whole decibels with a true minus sign, kept even when -0.4 rounds to 0. The
    // change edits may carry a null function because only their card, duration and ids are read
    // here. Durations do not grow with the number of clips: trimming two takes 0.28 s, as does
    // trimming one.
    const struct {
        MagicEdit edit;
        std::string card;
        double seconds;
        std::vector<Uuid> ids;
    } cases[] = {
        {MagicEdit::place({sound, a}, std::nullopt), "Music", 0.5, {a.id, a.id}},
        {MagicEdit::place({title}, std::nullopt), "Title", 0.5, {a.id}},
        {MagicEdit::place({}, std::nullopt), "Place", 0.5, {}},
        {MagicEdit::trimHead({x, y}, 0, 1), "Trim", 0.28, {x, y}},
        {MagicEdit::trimTail({x}, 0, 1), "Trim", 0.28, {x}},
        {MagicEdit::move({x}, 0, 1), "Move", 0.42, {x}},
        {MagicEdit::blade({x}, 1, {}, std::nullopt), "\u2702 Cut", 0.16, {x}},
        {MagicEdit::remove({y}, true), "Delete", 0.14, {y}},
        {MagicEdit::change("Speed \u00D72", nullptr), "Speed \u00D72", 0.16, {}},
        {MagicEdit::change(x, "Colour", nullptr), "Colour", 0.16, {x}},
        {MagicEdit::gain(x, 0, -6), "\u22126 dB", 0.24, {x}},
        {MagicEdit::gain(x, 0, 3), "3 dB", 0.24, {x}},
        {MagicEdit::gain(x, 0, -0.4), "\u22120 dB", 0.24, {x}},
        {MagicEdit::fadeIn(x, 1), "Fade in", 0.22, {x}},
        {MagicEdit::fadeOut(x, 1), "Fade out", 0.22, {x}},
        {MagicEdit::look(x, "Golden hour"), "Golden hour", 0.1, {x}},
        {MagicEdit::grade(x, MagicGradeKey::saturation, 5), "Saturation", 0.2, {x}},
        {MagicEdit::transition(x, {TransitionKind::dipToBlack, 1}), "Dip to Black", 0.46, {x}},
        {MagicEdit::transition(x, {TransitionKind::dissolve, 1}), "Dissolve", 0.46, {x}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.edit.cardLabel(), c.card);
        EXPECT_DOUBLE_EQ(c.edit.baseDuration(), c.seconds) << c.card;
        EXPECT_EQ(c.edit.clipIDs(), c.ids) << c.card;
    }

    // A title being typed shows its caret until every character stands.
    const MagicEdit typing = MagicEdit::type(x, "Hello");
    // Typing runs evenly, without the ease: 0.5 × 5 characters is 2.5, of which the two whole ones
    // show.
    EXPECT_EQ(typing.cardLabel(0.5), "He|");
    EXPECT_EQ(typing.cardLabel(1), "Hello");
    // A fixed 0.12 s plus 0.045 s for each character, 0.345 s for these five.
    EXPECT_DOUBLE_EQ(typing.baseDuration(), 0.12 + 0.045 * 5);
    // Characters are counted, not bytes: "é" is one.
    EXPECT_EQ(MagicEdit::type(x, "\u00E9t\u00E9").cardLabel(0.34), "\u00E9|");
    EXPECT_EQ(range(MagicGradeKey::exposure), (std::pair<double, double>{-2, 2}));
    EXPECT_EQ(range(MagicGradeKey::contrast), (std::pair<double, double>{-50, 50}));
    EXPECT_EQ(range(MagicGradeKey::saturation), (std::pair<double, double>{-100, 100}));
}

// Edits naming many clips find them all at once: every clip found, an unknown id passed over, a repeated
// id applied twice, as a lookup per id did.
TEST(MagicEdit, EditsOfManyClipsReachEachOne) {
    const Project base = testing::sketch("V1: 0-4; V2: 0-4; V3: 0-4; A1: 0-4; A2: 0-4; A3: 0-4");
    std::vector<Uuid> ids;
    for (const Clip& c : base.clips) ids.push_back(c.id);
    std::vector<Uuid> named = ids;
    named.push_back(Uuid::random());  // names no clip
    // Holds seven entries from before, the unknown id among them, plus V1's clip a second time.
    std::vector<Uuid> twice = named;
    twice.push_back(ids[0]);
    std::map<Uuid, Uuid> pieces;
    // The unknown id is given a piece as well, which must not turn up as a clip.
    for (const Uuid& id : named) pieces[id] = Uuid::random();

    // A move shifts by the difference of its two times, so the clip named twice goes 2 s, to 2-6.
    // A second blade at 2 meets the edge that the first one made, so it cuts nothing further.
    const struct {
        const char* name;
        MagicEdit edit;
        const char* after;
    } cases[] = {
        {"head", MagicEdit::trimHead(named, 0, 1), "V1: 1-4; V2: 1-4; V3: 1-4; A1: 1-4; A2: 1-4; A3: 1-4"},
        {"tail", MagicEdit::trimTail(named, 4, 3), "V1: 0-3; V2: 0-3; V3: 0-3; A1: 0-3; A2: 0-3; A3: 0-3"},
        {"move", MagicEdit::move(twice, 0, 1), "V1: 2-6; V2: 1-5; V3: 1-5; A1: 1-5; A2: 1-5; A3: 1-5"},
        {"blade", MagicEdit::blade(twice, 2, pieces, std::nullopt),
         "V1: 0-2 2-4; V2: 0-2 2-4; V3: 0-2 2-4; A1: 0-2 2-4; A2: 0-2 2-4; A3: 0-2 2-4"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Project p = base;
        // Applied at full progress, since the blade acts only at the end.
        k.edit.apply(p, 1);
        EXPECT_EQ(testing::layout(p), k.after);
    }
    Project cut = base;
    MagicEdit::blade(twice, 2, pieces, std::nullopt).apply(cut, 1);
    // The new pieces stand after the original clips, in the order in which the edit named them,
    // each with the id set aside for its own clip. A mix-up between clips would not show in the
    // layout, because all the pieces have the same length.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(cut.clips[ids.size() + i].id, pieces.at(ids[i]));
}

}  // namespace
}  // namespace lumivane
