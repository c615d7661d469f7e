/*
 * Drives the Playback section through the widgets a user would touch (typed rows, the speed
 * slider, the ramp button) and then checks the project, the undo count and what the rows show. The
 * fixture keeps a project of its own; show() hands it to the editor and returns the section, so a
 * test prepares the project first and reads results back through clipNamed(). Drag tests compare
 * the undo count before and after, because a whole gesture has to end as one step, or as none when
 * it is cancelled. The fade test runs on a stepped clock, and the last test reads stored
 * preferences with no panel at all.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/InspectorDrags.h"
#include "inspector/PlaybackSection.h"
#include "inspector/RampButton.h"
#include "inspector/RetiredWidget.h"
#include "inspector/SpeedRampGraph.h"
#include "inspector/ThinSlider.h"
#include "platform/prefs/Preferences.h"
#include "support/SteppedAnimations.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// A project with a named video and its linked sound (4 s from 0), and a second video after them.
class PlaybackTest : public testsupport::InspectorTest {
protected:
    // The pair fills 0 to 4 and the other clip 4 to 8 on the same video track. That clip shares
    // the asset but has no link, so it shows whether an edit reaches further than the selection
    // and its linked partner.
    void SetUp() override {
        InspectorTest::SetUp();
        asset = addAsset(project, "Harbour");
        std::tie(video, sound) = addLinkedPair(project, asset, 0, 4);
        other = addClip(project, videoTrack(project), ClipKind::video, 4, 4, asset).id;
    }
    // Changes to the fixture's project belong before this call, as in the locked-track test;
    // afterwards tests change the editor's project through commit().
    PlaybackSection& show(UuidSet selection) {
        use(project, std::move(selection));
        showView();
        PlaybackSection* rows = content<PlaybackSection>("Playback");
        EXPECT_TRUE(rows);
        return *rows;
    }
    // Presses at the first position, moves through the rest and releases at the last one, so {20,
    // 120} is a press at 20, one move to 120 and a release there. The list must hold at least one
    // position, since the first is read without a check.
    void drag(ThinSlider& slider, std::initializer_list<double> xs) {
        auto x = xs.begin();
        testsupport::press(slider, {*x, 10});
        for (++x; x != xs.end(); ++x) testsupport::moveTo(slider, {*x, 10});
        testsupport::release(slider, {*(xs.end() - 1), 10});
    }

    Project project;
    Uuid asset;
    Uuid video;
    Uuid sound;
    Uuid other;
};

TEST_F(PlaybackTest, RowsFollowTheKindsSelected) {
    PlaybackSection& rows = show({video});
    // The linked sound exists but is not selected: the volume row goes by the selection, not by
    // the links.
    EXPECT_FALSE(rows.volumeRow()->isVisible());
    EXPECT_TRUE(rows.speedRow()->isVisible());
    editor->select({video, sound});
    EXPECT_TRUE(rows.volumeRow()->isVisible());
    editor->select({sound});
    // Looks the section up again, so the check covers whatever section the panel shows after the
    // video has left the selection.
    EXPECT_TRUE(content<PlaybackSection>("Playback")->volumeRow()->isVisible());
}

TEST_F(PlaybackTest, VolumeShowsDecibelsAndStoresTenths) {
    PlaybackSection& rows = show({video, sound});
    ParamRow& volume = *rows.volumeRow();
    // -60 is the bottom of the scale and reads as minus infinity, while -59.4 is still a number.
    // Gains above zero carry a plus, zero has no sign, and the minus is U+2212 rather than a
    // hyphen.
    const std::pair<double, QString> texts[] = {
        {-60, "\u2212\u221E dB"}, {-59.4, "\u221259.4 dB"}, {0, "0.0 dB"}, {3, "+3.0 dB"}};
    for (const auto& [dB, text] : texts) {
        // The gain is changed in the project, not in the row, so the text can be right only if the
        // row follows outside changes. The init-capture gives the lambda a variable of its own,
        // because a C++17 lambda cannot capture a structured binding by name.
        editor->commit([&, dB = dB](Project& p) {
            p.clips.editWhere([&](const Clip& c) { return c.id == sound; }, [&](Clip& c) { c.gainDB = dB; });
        });
        EXPECT_EQ(volume.field()->text(), text);
    }
    // Counted after the loop, whose commits add undo steps of their own.
    const std::size_t steps = undoSteps();
    type(volume, "-6.25");
    // -6.25 lies halfway between two tenths and goes away from zero, to -6.3.
    EXPECT_DOUBLE_EQ(clipNamed(sound).gainDB, -6.3);
    EXPECT_EQ(clipNamed(video).gainDB, 0);  // the linked picture is not touched
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(PlaybackTest, TypedSpeedsAreClampedAndSetTheLinkedClips) {
    PlaybackSection& rows = show({video});
    // 6000 % would be 60 times normal speed; the limit is 50, and the field then shows the stored
    // value instead of the typed one. At the other end 5 % is 0.05 and becomes 0.1.
    type(*rows.speedRow(), "6000");
    EXPECT_DOUBLE_EQ(clipNamed(video).speed, 50);
    // The sound is not selected and gets its speed through the link; picture and sound would drift
    // apart if only one of them changed.
    EXPECT_DOUBLE_EQ(clipNamed(sound).speed, 50);
    EXPECT_EQ(rows.speedRow()->field()->text(), "5000%");
    type(*rows.speedRow(), "5");
    EXPECT_DOUBLE_EQ(clipNamed(video).speed, 0.1);
    EXPECT_EQ(rows.speedRow()->field()->text(), "10%");
    EXPECT_EQ(clipNamed(other).speed, 1);
}

TEST_F(PlaybackTest, ASpeedDragIsOneUndoStep) {
    PlaybackSection& rows = show({video});
    const Project before = editor->project();
    const std::size_t steps = undoSteps();
    drag(*rows.speedRow()->slider(), {20, 40, 60, 90, 120});
    EXPECT_GT(clipNamed(video).speed, 1);
    // The clip keeps its source and plays it faster, so its length on the timeline has to change
    // with the speed.
    EXPECT_NE(clipNamed(video).duration, 4);
    EXPECT_EQ(undoSteps(), steps + 1);
    // Two leftovers to rule out after a release: an open live edit in the editor and an origin
    // still held by the view's drag state. Either would let a later move continue a finished
    // gesture.
    EXPECT_FALSE(editor->liveSnapshot());
    EXPECT_FALSE(view->drags().speedOrigin.underway());
    editor->undo();
    // Compares whole projects, so the linked sound and the clip's length must come back together
    // with the speed.
    EXPECT_EQ(editor->project(), before);
}

TEST_F(PlaybackTest, EscapeDuringASpeedDragPutsEverythingBack) {
    PlaybackSection& rows = show({video});
    const Project before = editor->project();
    const std::size_t steps = undoSteps();
    ThinSlider& slider = *rows.speedRow()->slider();
    testsupport::press(slider, {20, 10});
    testsupport::moveTo(slider, {120, 10});
    // Shows that the drag had already changed the project. Without this, the equality after Escape
    // would also hold for a slider that did nothing.
    ASSERT_NE(editor->project(), before);
    QTest::keyClick(&slider, Qt::Key_Escape);
    // The button is still down when Escape arrives, so a release follows in real use too. It must
    // not commit the cancelled value.
    testsupport::release(slider, {120, 10});
    EXPECT_EQ(editor->project(), before);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(PlaybackTest, ACommitDuringADragSurvivesItsLaterSteps) {
    PlaybackSection& rows = show({video});
    const std::size_t steps = undoSteps();
    ThinSlider& slider = *rows.speedRow()->slider();
    testsupport::press(slider, {20, 10});
    testsupport::moveTo(slider, {60, 10});
    // Another hand (an agent's tool call, say) changes the project meanwhile.
    editor->commit([&](Project& p) {
        // Touches the dragged clip as well as an unrelated one. Later drag steps that rebuilt the
        // project from its state at the press would wipe out both fades.
        p.clips.editWhere([&](const Clip& c) { return c.id == other || c.id == video; }, [](Clip& c) { c.fadeIn = 0.5; });
    });
    testsupport::moveTo(slider, {120, 10});
    testsupport::release(slider, {120, 10});
    EXPECT_EQ(clipNamed(other).fadeIn, 0.5);
    EXPECT_GT(clipNamed(video).fadeIn, 0);  // kept, within the clip's new length
    EXPECT_GT(clipNamed(video).speed, 1);
    EXPECT_EQ(undoSteps(), steps + 3);  // the drag before the commit, the commit, the drag after it
}

// One of the two dragged clips goes and the other stays selected. The drag ends as a whole: the
// later move and release must not go on changing the speed of the clip that is left.
TEST_F(PlaybackTest, AClipDeletedMidDragEndsTheDrag) {
    PlaybackSection& rows = show({video, other});
    ThinSlider& slider = *rows.speedRow()->slider();
    testsupport::press(slider, {20, 10});
    testsupport::moveTo(slider, {60, 10});
    editor->commitDeleteClips({video, sound}, false);
    // Taken after the deletion, which is a change and an undo step of its own; what follows has to
    // leave both as they are.
    const Project after = editor->project();
    const std::size_t steps = undoSteps();
    testsupport::moveTo(slider, {120, 10});
    testsupport::release(slider, {120, 10});
    EXPECT_EQ(editor->project(), after);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(PlaybackTest, StepsLeaveLockedTracksAlone) {
    // Locks the track of the linked sound before the editor gets the project. Both clips are
    // selected, so each edit below reaches the sound by selection and by link, and the lock has to
    // win over both.
    project.audioTracks.edit(0).locked = true;
    PlaybackSection& rows = show({video, sound});
    drag(*rows.speedRow()->slider(), {20, 120});
    EXPECT_GT(clipNamed(video).speed, 1);
    EXPECT_EQ(clipNamed(sound).speed, 1);
    type(*rows.volumeRow(), "-12");
    EXPECT_EQ(clipNamed(sound).gainDB, 0);
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    EXPECT_TRUE(clipNamed(video).ramp);
    EXPECT_FALSE(clipNamed(sound).ramp);
}

TEST_F(PlaybackTest, RampButtonAddsARampAroundTheBaseSpeed) {
    PlaybackSection& rows = show({video});
    const std::size_t steps = undoSteps();
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    const Clip& ramped = clipNamed(video);
    ASSERT_TRUE(ramped.ramp);
    // The clip ran at normal speed, where a ramp into the same speed would change nothing, so the
    // button picks half speed as the base. A base that already differs from 1 is kept, as the 40 %
    // case further down shows.
    EXPECT_DOUBLE_EQ(ramped.speed, 0.5);
    // In from 30 % to 60 % of the 4 s of source, from normal speed, no out-ramp.
    EXPECT_NEAR(ramped.ramp->inFrom, 1.2, 1e-9);
    EXPECT_NEAR(ramped.ramp->inTo, 2.4, 1e-9);
    EXPECT_DOUBLE_EQ(ramped.ramp->startSpeed, 1);
    EXPECT_FALSE(SpeedRampGraph::hasOut(SpeedRampGraph::shapeOf(ramped)));
    EXPECT_TRUE(clipNamed(sound).ramp);
    EXPECT_TRUE(rows.rampButton()->on());
    ASSERT_TRUE(rows.rampGraph());
    EXPECT_EQ(undoSteps(), steps + 1);

    // The same button takes the ramp away again, from the clip and from the panel, as a second
    // undo step.
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    EXPECT_FALSE(clipNamed(video).ramp);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_FALSE(rows.rampGraph());

    type(*rows.speedRow(), "40");
    // The stored mode decides the shape of the next ramp. The points are in seconds of source, not
    // of timeline: the in-ramp ends at 40 % of 4 s, which is 1.6, and the out-ramp runs from 60 %
    // to 70 %, 2.4 to 2.8, although the clip is now slowed to 0.4.
    prefs->set(SpeedRampGraph::modeKey, std::string("inOut"));
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(clipNamed(video).speed, 0.4);
    const SpeedRamp& inOut = *clipNamed(video).ramp;
    EXPECT_NEAR(inOut.inTo, 1.6, 1e-9);
    EXPECT_NEAR(inOut.outFrom, 2.4, 1e-9);
    EXPECT_NEAR(inOut.outTo, 2.8, 1e-9);
    EXPECT_DOUBLE_EQ(inOut.endSpeed, 1);
}

TEST_F(PlaybackTest, TheRampEditorFadesInAsItAppearsAndOutAsItGoes) {
    PlaybackSection& rows = show({video});
    testsupport::settle();
    testsupport::SteppedAnimations clock;
    // A widget with no cover over it counts as fully shown, hence 1.0.
    const auto opacity = [](QWidget& widget) {
        auto* cover = widget.findChild<FadingCover*>();
        return cover ? cover->opacity() : 1.0;
    };

    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    SpeedRampGraph* graph = rows.rampGraph();
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->isVisible()) << "it takes its place at once";
    EXPECT_DOUBLE_EQ(opacity(*graph), 0);
    testsupport::settle();
    // Half of the fade is checked against wide bounds, 0.2 to 0.8, so the test does not depend on
    // the exact easing curve.
    clock.step(rowFadeMilliseconds / 2);
    EXPECT_GT(opacity(*graph), 0.2);
    EXPECT_LT(opacity(*graph), 0.8);
    EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-speed-ramp-fading-in").empty());
    clock.step(rowFadeMilliseconds);
    // Qt deletes an object passed to deleteLater() when its DeferredDelete event is handled.
    // Sending those events here makes the deletion happen before the search for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(graph->findChild<FadingCover*>()) << "faded in, nothing is left over it";
    EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-speed-ramp-shown").empty());

    // Going: the editor itself is gone at once (no gesture can reach it); a picture of it fades out.
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    ASSERT_FALSE(clipNamed(video).ramp);
    EXPECT_FALSE(rows.rampGraph());
    auto* going = rows.findChild<FadingPicture*>();
    ASSERT_TRUE(going);
    EXPECT_TRUE(going->isVisible());
    // The picture lies where the editor was, so it has to let clicks through to the rows beneath
    // it.
    EXPECT_TRUE(going->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(going->opacity(), 1);
    clock.step(rowFadeMilliseconds / 2);
    EXPECT_GT(going->opacity(), 0.2);
    EXPECT_LT(going->opacity(), 0.8);
    EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-speed-ramp-fading-out").empty());
    clock.step(rowFadeMilliseconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rows.findChild<FadingPicture*>()) << "the picture goes when its fade ends";

    // Back before a fade-out ends: the picture makes way for the new editor at once.
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    // Twice the fade time finishes the fade-in first, so the next click begins a fade-out from a
    // fully shown editor.
    clock.step(rowFadeMilliseconds * 2);
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    ASSERT_TRUE(rows.findChild<FadingPicture*>());
    QTest::mouseClick(rows.rampButton(), Qt::LeftButton);
    ASSERT_TRUE(rows.rampGraph());
    // The clock has not been stepped since the fade-out began. If the picture is gone now, the new
    // editor removed it and not the end of its fade.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rows.findChild<FadingPicture*>());
}

// With nothing stored the mode is "in". The older switch counts while the newer key is missing or
// holds an unknown word such as "sideways"; a known word in the newer key wins, even against the
// older switch still set to false.
TEST(RampMode, StoredModeFallsBackOnTheOlderSwitch) {
    // Declared before the preferences, so it is destroyed after them and the folder outlives the
    // object that uses a file in it.
    testsupport::TempFolder home;
    Preferences prefs(home / "p.json");
    EXPECT_EQ(SpeedRampGraph::storedMode(prefs), SpeedRampGraph::Mode::rampIn);
    prefs.set(SpeedRampGraph::twoPointKey, false);
    EXPECT_EQ(SpeedRampGraph::storedMode(prefs), SpeedRampGraph::Mode::inOut);
    prefs.set(SpeedRampGraph::modeKey, std::string("sideways"));
    EXPECT_EQ(SpeedRampGraph::storedMode(prefs), SpeedRampGraph::Mode::inOut);
    prefs.set(SpeedRampGraph::modeKey, std::string("in"));
    EXPECT_EQ(SpeedRampGraph::storedMode(prefs), SpeedRampGraph::Mode::rampIn);
}

}  // namespace
}  // namespace lumivane
