// What a grade card writes: the clip's name, the look it starts from and where its knobs sit.
#include <gtest/gtest.h>

#include "assistant/show/MagicShow.h"
#include "model/GradeRecipe.h"
#include "support/Clips.h"
#include "support/Sketch.h"

namespace lumivane::testsupport {
namespace {

// Checks the three plain functions that supply a grade card's text and geometry: the clip's name,
// the look's name and the knob's place. The first two tests build a small project, keep each
// clip's id and look the clip up again by that id, so ids that match nothing can be tried as well.
// The third needs no project: it passes a key, a value and a card width and compares the knob, its
// fill and its text.
TEST(ShowCards, TheClipNameFollowsTheClipOfTheFinalProject) {
    Project project;
    const Uuid v1 = project.videoTracks[0].id;
    MediaAsset media = libraryItem(MediaKind::video, 10, "Beach");
    project.assets.push_back(media);
    const Uuid video = addClip(project, v1, ClipKind::video, 0, 2, media.id).id;
    // The random media id matches no asset in the project. The next clip has no media id at all,
    // and both must read "Missing".
    const Uuid lost = addClip(project, v1, ClipKind::video, 2, 2, Uuid::random()).id;
    const Uuid bare = addClip(project, v1, ClipKind::video, 4, 2).id;
    const Uuid solid = addClip(project, v1, ClipKind::solid, 6, 2).id;
    Clip* made = &addClip(project, v1, ClipKind::text, 8, 2);
    made->text.string = "Hello\nworld";
    const Uuid title = made->id;
    made = &addClip(project, v1, ClipKind::text, 10, 2);
    // Line breaks alone leave nothing to show, so the name falls back to "Text"; the break inside
    // "Hello\nworld" becomes a space.
    made->text.string = "\n\n";
    const Uuid blank = made->id;
    struct Case {
        Uuid id;
        const char* name;
    };
    for (const Case c : {Case{video, "Beach"}, Case{lost, "Missing"}, Case{bare, "Missing"},
                         Case{solid, "Solid"}, Case{title, "Hello world"}, Case{blank, "Text"},
                         Case{Uuid::random(), "Clip"}})
        EXPECT_EQ(MagicShow::cardClipName(project, c.id), QString::fromLatin1(c.name));
}

TEST(ShowCards, TheLookNameIsTheBuiltInLookOrTheFileStem) {
    Project project;
    const Uuid v1 = project.videoTracks[0].id;
    const Uuid plain = addClip(project, v1, ClipKind::video, 0, 2).id;
    Clip* made = &addClip(project, v1, ClipKind::video, 2, 2);
    made->grade = ColorGrade{};
    // The grade exists but its look is untouched, which must read "None" just as having no grade
    // does.
    made->grade->exposure = 1;
    const Uuid noLook = made->id;
    made = &addClip(project, v1, ClipKind::video, 4, 2);
    made->grade = ColorGrade{};
    made->grade->look = "/home/me/LUTs/Film Look.cube";
    const Uuid lut = made->id;
    const std::string builtIn(builtInLooks().front().name);
    made = &addClip(project, v1, ClipKind::video, 6, 2);
    made->grade = ColorGrade{};
    made->grade->look = builtIn;
    const Uuid looked = made->id;
    EXPECT_EQ(MagicShow::cardLookName(project, plain), "None");
    EXPECT_EQ(MagicShow::cardLookName(project, noLook), "None");
    EXPECT_EQ(MagicShow::cardLookName(project, Uuid::random()), "None");
    EXPECT_EQ(MagicShow::cardLookName(project, lut), "Film Look");
    EXPECT_EQ(MagicShow::cardLookName(project, looked), QString::fromStdString(builtIn));
}

TEST(ShowCards, KnobsSitByTheirValueOnTheTrack) {
    // With w = 290 the track is 160 long, from 84 to 244, and its middle is 164. Exposure 1 lies
    // three quarters along, at 204, so its fill starts at 164 and is 40 wide; contrast -50 fills
    // from 84 for 80.
    const double w = 290, track = w - 130, middle = 84 + track / 2;
    struct Case {
        MagicGradeKey key;
        double value;
        double knobX;
        const char* text;
    };
    for (const Case c : {Case{MagicGradeKey::exposure, 0, middle, "+0.00"},
                         Case{MagicGradeKey::contrast, 0, middle, "+0"},
                         Case{MagicGradeKey::saturation, 0, middle, "+0"},
                         Case{MagicGradeKey::contrast, -50, 84, "-50"},
                         Case{MagicGradeKey::exposure, 1, 84 + track * 0.75, "+1.00"},
                         Case{MagicGradeKey::saturation, 100, 84 + track, "+100"},
                         Case{MagicGradeKey::exposure, -0.0001, middle, "+0.00"}}) {
        // Exposure -0.0001 moves the knob by far less than the 0.01 tolerance, but its text must
        // not become "-0.00".
        const MagicShow::KnobPlace place = MagicShow::knobPlace(c.key, c.value, w);
        EXPECT_NEAR(place.knobX, c.knobX, 0.01) << c.text;
        EXPECT_NEAR(place.fillLeft, std::min(middle, c.knobX), 0.01) << c.text;
        EXPECT_NEAR(place.fillWidth, std::abs(c.knobX - middle), 0.01) << c.text;
        EXPECT_EQ(place.text, QString::fromLatin1(c.text));
    }
}

}  // namespace
}  // namespace lumivane::testsupport
