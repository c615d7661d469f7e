/*
 * Drives a real InspectorView in an active window and checks that it follows the editor, keeps its
 * sections' state and survives odd moments. Each test builds a Project, publishes it with use()
 * and only then calls showView(); later changes go through the editor or arrive as mouse events.
 * Collapsed states pass through prefs, under "inspector.collapsed." plus the section's title, so a
 * test can set one beforehand or read it back. Removed widgets linger until their deferred
 * deletion is delivered, so tests send those events before checking that they are gone.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/InspectorHeader.h"
#include "inspector/PlaybackSection.h"
#include "inspector/TextLink.h"
#include "inspector/ThinSlider.h"
#include "inspector/TransformSection.h"
#include "platform/prefs/Preferences.h"
#include "InspectorTestSupport.h"
#include "support/SteppedAnimations.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using testsupport::addClip;
using testsupport::InspectorTest;

// Keeps the view's own order, so comparing the result checks the order of the sections as well as
// which ones exist.
std::vector<QString> titlesOf(const InspectorView& view) {
    std::vector<QString> titles;
    for (const InspectorSection* s : view.sections()) titles.push_back(s->title());
    return titles;
}

class InspectorViewTest : public InspectorTest {};

TEST_F(InspectorViewTest, IsTheAnchorAndFollowsTheSelection) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    const auto [video, sound] = addLinkedPair(p, asset, 0, 4);
    addLinkedPair(p, asset, 4, 4);  // a clip right after it: the Transitions section shows
    use(p);
    InspectorView& v = showView();
    EXPECT_EQ(v.objectName(), "inspector");
    EXPECT_EQ(v.header()->title(), "Sequence");
    EXPECT_EQ(titlesOf(v), (std::vector<QString>{"Frame", "Frame rate"}));

    // The checks follow without a turn of the event loop, so the view has to update within
    // select() itself.
    editor->select({video, sound});
    EXPECT_EQ(v.header()->title(), "Harbour");
    EXPECT_EQ(v.header()->symbol(), "film");
    EXPECT_EQ(titlesOf(v), (std::vector<QString>{"Playback", "Transform", "Transitions", "Video fade", "Audio fade",
                                                 "Grade"}));
    // Nothing selected again: no clip control stays on screen.
    editor->select({});
    EXPECT_EQ(titlesOf(v), (std::vector<QString>{"Frame", "Frame rate"}));
    // A widget given to deleteLater() stays a child of its parent until this event reaches it, and
    // findChildren() would still report it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the sections that went
    EXPECT_TRUE(v.findChildren<PlaybackSection*>().empty());
    EXPECT_TRUE(v.findChildren<ParamRow*>().empty());
}

TEST_F(InspectorViewTest, CollapsedStateIsKeptPerTitle) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    const Uuid first = addClip(p, videoTrack(p), ClipKind::video, 0, 4, asset).id;
    const Uuid second = addClip(p, videoTrack(p), ClipKind::video, 4, 4, asset).id;
    const auto [video, sound] = addLinkedPair(p, asset, 8, 4);
    use(p, {first});
    InspectorView& v = showView();
    EXPECT_FALSE(v.section("Playback")->collapsed());
    EXPECT_TRUE(v.section("Grade")->collapsed());
    EXPECT_TRUE(v.section("Fade")->collapsed());

    // Opening Grade stores false under its key; every later clip shows it open.
    QTest::mouseClick(v.section("Grade")->header(), Qt::LeftButton);
    EXPECT_FALSE(v.section("Grade")->collapsed());
    // The optional tells a stored false from a key that was never set, for which the section would
    // use its default.
    EXPECT_EQ(prefs->boolValue("inspector.collapsed.Grade"), std::optional<bool>(false));
    // Opening "Fade" on one clip shows it open on another; "Video fade" keeps its own state.
    QTest::mouseClick(v.section("Fade")->header(), Qt::LeftButton);
    editor->select({second});
    EXPECT_FALSE(v.section("Grade")->collapsed());
    EXPECT_FALSE(v.section("Fade")->collapsed());
    // The linked pair has "Video fade" in place of "Fade", and the state goes by title, so the
    // click on "Fade" doesn't reach it.
    editor->select({video, sound});
    EXPECT_TRUE(v.section("Video fade")->collapsed());
    // A stored value of another type counts as unset.
    prefs->set("inspector.collapsed.Transitions", std::string("false"));
    // The second argument is the state used when nothing valid is stored. Had the text "false"
    // been taken as a bool, this section would start open.
    InspectorSection stray("Transitions", true, *prefs);
    EXPECT_TRUE(stray.collapsed());
}

TEST_F(InspectorViewTest, AToggleTurnsTheChevronAndSlidesTheContentOverAnEightiethOfASecond) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    const Uuid id = addClip(p, videoTrack(p), ClipKind::video, 0, 4, asset).id;
    use(p, {id});
    // Time moves by the amounts given to step(), so the angles can be checked partway at fixed
    // points.
    testsupport::SteppedAnimations clock;
    for (AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        const std::string suffix = theme == AppTheme::dark ? "dark" : "light";
        SCOPED_TRACE(suffix);
        testsupport::useTheme(theme);
        // Has to come before showView(): a section takes its stored state when it is made. It also
        // gives both themes the same closed start.
        prefs->set("inspector.collapsed.Transform", true);
        InspectorView& v = showView();
        // As in the window: a panel no taller than its sections, which scrolls once one opens.
        v.resize(320, 280);
        // Delivers only the pending layout requests, so the new size takes effect before the
        // closed height is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        InspectorSection& section = *v.section("Transform");
        const int closedHeight = section.sizeHint().height();
        EXPECT_EQ(section.chevronAngle(), 0);

        // Opening: the state, the key and the rows' place change at once; the picture comes in over them.
        QTest::mouseClick(section.header(), Qt::LeftButton);
        EXPECT_FALSE(section.collapsed());
        EXPECT_EQ(prefs->boolValue("inspector.collapsed.Transform"), std::optional<bool>(false));
        ASSERT_TRUE(section.content());
        EXPECT_TRUE(section.content()->isVisible()) << "the rows work while they come in";
        QWidget* coming = section.contentMotion();
        ASSERT_TRUE(coming);
        // The picture lies over the live rows, so it has to let clicks through to them.
        EXPECT_TRUE(coming->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(coming->geometry(), section.content()->geometry());
        EXPECT_EQ(section.chevronAngle(), 0) << "nothing jumps";
        clock.step(40);
        // The panel lays the opened section out at a turn of its own: the picture follows the rows there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A step of 0 lets the picture take up the rows' new place without moving the animation
        // on.
        clock.step(0);
        EXPECT_EQ(coming->geometry(), section.content()->geometry()) << "over the rows where they are";
        EXPECT_GT(section.chevronAngle(), 45) << "eased out: more than half the turn at half the time";
        EXPECT_LT(section.chevronAngle(), 90);
        EXPECT_FALSE(testsupport::saveScreen(section, "inspector-section-opening-" + suffix).empty());
        // With 40 as half the time, the run takes 80. The steps add up to 100, so this one passes
        // the end and the angle must stop at exactly 90.
        clock.step(60);
        EXPECT_EQ(section.chevronAngle(), 90);
        // The picture is deleted here, so the pointer taken above is dead from now on; closing
        // makes a new one, which is asked for again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(section.contentMotion()) << "opened, nothing is left over the rows";
        EXPECT_GT(section.sizeHint().height(), closedHeight);

        // Closing: the rows are gone at once; their picture holds the place while it goes up.
        QTest::mouseClick(section.header(), Qt::LeftButton);
        EXPECT_TRUE(section.collapsed());
        EXPECT_FALSE(section.content()->isVisible());
        ASSERT_TRUE(section.contentMotion());
        EXPECT_TRUE(section.contentMotion()->isVisible());
        clock.step(40);
        // The same easing on the way back: more than half of the turn from 90 to 0 is done at half
        // the time, so the angle is already below 45.
        EXPECT_GT(section.chevronAngle(), 0);
        EXPECT_LT(section.chevronAngle(), 45);
        EXPECT_FALSE(testsupport::saveScreen(section, "inspector-section-closing-" + suffix).empty());
        clock.step(60);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(section.chevronAngle(), 0);
        EXPECT_FALSE(section.contentMotion());
        EXPECT_EQ(section.sizeHint().height(), closedHeight) << "closed, the section is its header again";
    }
    // The loop ends in the light theme, and the theme is not part of the fixture, so it is put
    // back to the one SetUp() chooses.
    testsupport::useTheme(AppTheme::dark);
}

TEST_F(InspectorViewTest, PlaybackMarkShowsAsDotWhileCollapsedAndResetWhileOpen) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    Clip& c = addClip(p, videoTrack(p), ClipKind::video, 0, 4, asset);
    c.speed = 1.0005;
    const Uuid id = c.id;
    use(p, {id});
    InspectorView& v = showView();
    InspectorSection& playback = *v.section("Playback");
    EXPECT_FALSE(playback.marked());
    // isHidden() looks at the link's own state, while isVisible() would also depend on its parents
    // being shown.
    EXPECT_TRUE(playback.link()->isHidden());

    editor->commit([&](Project& q) { q.clips.editWhere([&](const Clip& k) { return k.id == id; }, [](Clip& k) { k.speed = 1.002; }); });
    EXPECT_TRUE(playback.marked());
    EXPECT_FALSE(playback.link()->isHidden());
    EXPECT_FALSE(playback.showsDot());
    // Playback starts open, so this closes it; the second toggle opens it again, because the link
    // has to be showing for the click below.
    playback.toggle();
    EXPECT_TRUE(playback.showsDot());
    EXPECT_TRUE(playback.link()->isHidden());
    playback.toggle();

    // "Reset" puts speed and volume back in one undo step.
    const std::size_t steps = undoSteps();
    QTest::mouseClick(playback.link(), Qt::LeftButton);
    EXPECT_EQ(clipNamed(id).speed, 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(playback.marked());
}

TEST_F(InspectorViewTest, LiveStepsKeepEverySectionAndRow) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    const auto [video, sound] = addLinkedPair(p, asset, 0, 4);
    use(p, {video, sound});
    InspectorView& v = showView();
    auto* rows = content<PlaybackSection>("Playback");
    ASSERT_TRUE(rows);
    ParamRow* speed = rows->speedRow();
    // Comparing pointers could miss a rebuilt section that landed at the same address; the count
    // of sections made can't.
    const int made = v.sectionsMade();

    ThinSlider& slider = *speed->slider();
    testsupport::press(slider, {10, 10});
    // Six moves, from 20 to 70, with the release at 80. If a step rebuilt the section, the slider
    // under the drag would be destroyed while it still receives events.
    for (double x = 20; x < 80; x += 10) testsupport::moveTo(slider, {x, 10});
    EXPECT_TRUE(slider.dragging());
    EXPECT_EQ(content<PlaybackSection>("Playback"), rows);
    EXPECT_EQ(rows->speedRow(), speed);
    testsupport::release(slider, {80, 10});
    EXPECT_EQ(v.sectionsMade(), made);
    // Shows that the drag did change the clip; otherwise the checks above would pass with nothing
    // happening.
    EXPECT_NE(clipNamed(video).speed, 1);
}

TEST_F(InspectorViewTest, OutlivesItsEditorMidDrag) {
    Project p;
    const Uuid asset = addAsset(p, "Harbour");
    const auto [video, sound] = addLinkedPair(p, asset, 0, 4);
    use(p, {video, sound});
    InspectorView& v = showView();
    ThinSlider& slider = *content<PlaybackSection>("Playback")->speedRow()->slider();
    testsupport::press(slider, {10, 10});
    testsupport::moveTo(slider, {40, 10});
    // The fixture declares the editor before the view, so normally the view goes first. This turns
    // the order round with the mouse button still down.
    editor.reset();  // as when a window's editor goes before its child views
    EXPECT_TRUE(v.sections().empty());
    // Hiding and destroying the view must both work without an editor; getting through these two
    // calls is the test.
    v.hide();
    view.reset();
}

}  // namespace
}  // namespace lumivane
