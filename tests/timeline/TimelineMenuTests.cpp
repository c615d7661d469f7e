/*
 * Builds context menus of the timeline canvas at chosen view points and checks their titles,
 * enabled and checked states and what a triggered item does. The tests set up clips, tracks or
 * captions in project, call open(), and from then on read results through the editor. Building a
 * menu can itself change the selection, so the order of selecting, placing the playhead and asking
 * for a menu is part of what is tested. Some tests keep a menu across later edits to see how its
 * items behave once the project has moved on.
 */
#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixture.h"

namespace lumivane {
namespace {

using testsupport::addClip;
using testsupport::item;
using testsupport::submenu;
using testsupport::titles;

struct MenuTest : testsupport::CanvasFixture {
    // The caller owns the menu, so a test may hold it while the project changes and trigger an
    // item afterwards.
    std::unique_ptr<QMenu> menuAt(QPointF point) { return canvas->menuForPoint(point); }
    // A missing title fails the test as well as returning false, so EXPECT_FALSE(enabled(...))
    // cannot pass just because the item is absent.
    static bool enabled(const QMenu& menu, const char* title) {
        const QAction* a = item(menu, QString::fromUtf8(title));
        EXPECT_NE(a, nullptr) << title;
        return a && a->isEnabled();
    }
    // A video clip with its linked sound on A1.
    std::pair<Uuid, Uuid> addPair(double start, double duration) {
        // Both clips carry the same random link, which is what ties the sound to its picture.
        const Uuid link = Uuid::random();
        Clip& picture = addClip(project, video(0), ClipKind::video, start, duration);
        picture.linkID = link;
        // The id is copied before the second addClip, so the first clip's reference is not used
        // once the list has grown.
        const Uuid pictureID = picture.id;
        Clip& sound = addClip(project, audio(0), ClipKind::audio, start, duration);
        sound.linkID = link;
        return {pictureID, sound.id};
    }
};

TEST_F(MenuTest, RightClickSelectsTheClipWithItsSoundAndPlayheadEdgesGateSplitAndFreeze) {
    const auto [a, aSound] = addPair(1, 2);
    const auto [b, bSound] = addPair(4, 2);
    open();
    // The menu is thrown away; only the selection made while building it matters. Time 2 lies on
    // the first picture (1…3 s), and its linked sound is selected too.
    menuAt(at(video(0), 2));
    EXPECT_EQ(editor->selection(), (UuidSet{a, aSound}));
    // Neither sound is in this set, so the check below also shows that a right-click on a selected
    // clip does not add its sound.
    editor->setSelection(UuidSet{a, b});
    menuAt(at(video(0), 5));
    EXPECT_EQ(editor->selection(), (UuidSet{a, b}));  // a selected clip keeps the selection

    struct Case {
        double playhead;
        // The clicked clip covers 1…3 s. At its start there is nothing to cut off but there is a
        // frame to freeze; at 3 the clip has already ended, so both items are off. The second
        // selected clip, 4…6 s, is reached by none of these playheads.
        bool split, freeze;
    } cases[] = {{1, false, true}, {2, true, true}, {3, false, false}, {0.5, false, false}};
    for (const Case& c : cases) {
        editor->playhead = c.playhead;
        const auto menu = menuAt(at(video(0), 2));
        EXPECT_EQ(enabled(*menu, "Split at Playhead"), c.split) << c.playhead;
        EXPECT_EQ(enabled(*menu, "Freeze Frame at Playhead"), c.freeze) << c.playhead;
    }
    // The chosen item acts on the selection the right-click made.
    editor->playhead = 2;
    // With nothing selected, the right-click picks the first picture and its sound. Splitting both
    // at 2 s turns four clips into six.
    editor->setSelection({});
    item(*menuAt(at(video(0), 2)), "Split at Playhead")->trigger();
    EXPECT_EQ(editor->project().clips.size(), 6u);
}

TEST_F(MenuTest, SoundFreezeFramesAndVideoShowTheirOwnItems) {
    const Uuid sound = addClip(project, audio(0), ClipKind::audio, 0, 2).id;
    Clip& frozen = addClip(project, video(0), ClipKind::video, 3, 2);
    frozen.freeze = true;
    const Uuid frozenID = frozen.id;
    // A speed just off 1, to see which entry the Speed menu ticks for it.
    addClip(project, video(1), ClipKind::video, 6, 2).speed = 0.996;
    open();
    editor->playhead = 1;
    const auto audioMenu = menuAt(at(audio(0), 1));
    EXPECT_EQ(editor->selection(), UuidSet{sound});
    // The playhead at 1 s is inside this clip, so it is the kind of clip, not the time, that
    // disables the item.
    EXPECT_FALSE(enabled(*audioMenu, "Freeze Frame at Playhead"));
    EXPECT_TRUE(item(*audioMenu, "Even Out Levels"));
    for (const char* absent : {"Transition In", "Transition Out", "Copy Grade", "Paste Grade"})
        EXPECT_FALSE(item(*audioMenu, absent)) << absent;
    ASSERT_TRUE(submenu(*audioMenu, "Speed"));

    const auto frozenMenu = menuAt(at(video(0), 4));
    EXPECT_EQ(editor->selection(), UuidSet{frozenID});
    EXPECT_FALSE(item(*frozenMenu, "Speed"));
    // Speed is left out for a freeze frame, while Reverse stays in the menu but disabled;
    // enabled() would fail if it were missing.
    EXPECT_FALSE(enabled(*frozenMenu, "Reverse"));
    EXPECT_FALSE(item(*frozenMenu, "Even Out Levels"));

    const auto slowMenu = menuAt(at(video(1), 7));
    const QMenu* speed = submenu(*slowMenu, "Speed");
    ASSERT_TRUE(speed);
    std::vector<std::string> checked;
    for (const QAction* a : speed->actions())
        if (a->isChecked()) checked.push_back(a->text().toStdString());
    // 0.996 counts as 100%, and no second entry may be ticked.
    EXPECT_EQ(checked, std::vector<std::string>{"100%"});
    EXPECT_EQ(titles(*speed), (std::vector<std::string>{"25%", "50%", "100%", "200%", "400%", "800%", "1600%", "3000%"}));
    item(*speed, "200%")->trigger();
    // Index 2 is the slow clip, the third one added.
    EXPECT_DOUBLE_EQ(editor->project().clips[2].speed, 2);
}

TEST_F(MenuTest, TransitionNeighboursWithinHalfAFrameAndTheirLengths) {
    // A frame lasts 0.04 s, so half a frame is 0.02 s. The gap on the first track is 0.016 s and
    // still joins the clips; the one on the second track is 0.024 s and does not.
    const double frame = 1.0 / 25;
    const Uuid first = addClip(project, video(0), ClipKind::video, 0, 2).id;
    Clip& near = addClip(project, video(0), ClipKind::video, 2 + 0.4 * frame, 2);
    // The unusual length of 1.2 s shows below that choosing another kind keeps the length.
    near.transitionIn = Transition{TransitionKind::dipToBlack, 1.2};
    const Uuid nearID = near.id;
    addClip(project, video(1), ClipKind::video, 0, 2);
    const Uuid far = addClip(project, video(1), ClipKind::video, 2 + 0.6 * frame, 2).id;
    open();

    const auto nearMenu = menuAt(at(video(0), 3));
    ASSERT_TRUE(submenu(*nearMenu, "Transition In"));
    // No clip follows this one, so there is nothing for it to pass into.
    EXPECT_FALSE(item(*nearMenu, "Transition Out"));
    EXPECT_TRUE(item(*submenu(*nearMenu, "Transition In"), "Dip to Black")->isChecked());
    item(*submenu(*nearMenu, "Transition In"), "Dissolve")->trigger();
    EXPECT_EQ(byID(nearID)->transitionIn, (Transition{TransitionKind::dissolve, 1.2}));

    // One click on each side of the wider gap: neither clip has a neighbour close enough for a
    // transition.
    EXPECT_FALSE(item(*menuAt(at(video(1), 3)), "Transition In"));
    EXPECT_FALSE(item(*menuAt(at(video(1), 1)), "Transition Out"));
    (void)far;

    // Transition Out on the first clip belongs to the clip after it: "None", then a fresh wipe of 0.5 s.
    const auto firstMenu = menuAt(at(video(0), 1));
    QMenu* out = submenu(*firstMenu, "Transition Out");
    ASSERT_TRUE(out);
    item(*out, "None")->trigger();
    EXPECT_FALSE(byID(nearID)->transitionIn);
    EXPECT_FALSE(byID(first)->transitionIn);
    item(*submenu(*menuAt(at(video(0), 1)), "Transition Out"), "Wipe")->trigger();
    // "None" discarded the transition along with its 1.2 s, so the new one gets the default 0.5 s.
    EXPECT_EQ(byID(nearID)->transitionIn, (Transition{TransitionKind::wipe, 0.5}));

    // An item whose clip has gone changes nothing and records nothing.
    const auto stale = menuAt(at(video(0), 1));
    // The clip is removed after the menu was built, leaving the menu's items pointing at an id
    // that no longer exists.
    editor->commit([&](Project& p) { p.clips.removeIf([&](const Clip& c) { return c.id == nearID; }); });
    // Counted after the removal, so a step from that commit is not mistaken for one from the stale
    // item.
    const std::size_t steps = undoSteps();
    item(*submenu(*stale, "Transition Out"), "Dissolve")->trigger();
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(MenuTest, PasteGradeCountsPicturesOnceWithTheirSound) {
    std::vector<Uuid> all;
    for (int i = 0; i < 3; ++i) {
        const auto [picture, sound] = addPair(i * 3, 2);
        all.push_back(picture);
        all.push_back(sound);
    }
    open();
    editor->setCopiedGrade(std::optional<ColorGrade>(ColorGrade{}));
    // Six clips are selected, but the title counts only the three pictures.
    editor->setSelection(UuidSet(all.begin(), all.end()));
    const auto menu = menuAt(at(video(0), 1));
    EXPECT_TRUE(item(*menu, "Paste Grade to 3 Clips"));
    EXPECT_FALSE(enabled(*menu, "Copy Grade"));  // three gradeable clips
    // The next right-click selects one picture with its sound: two clips, yet one gradeable, so
    // the title has no number and Copy Grade is enabled.
    editor->setSelection({});
    const auto one = menuAt(at(video(0), 1));
    EXPECT_TRUE(item(*one, "Paste Grade"));
    EXPECT_TRUE(enabled(*one, "Copy Grade"));
}

TEST_F(MenuTest, TrackRowsOfferGapsOnlyWhenUnlockedAndDeleteTrackOnlyWithASecondOfTheKind) {
    project.videoTracks = SharedList<Track>{Track::make(TrackKind::video)};
    Track locked = Track::make(TrackKind::audio);
    locked.locked = true;
    project.audioTracks = SharedList<Track>{Track::make(TrackKind::audio), locked};
    addClip(project, video(0), ClipKind::video, 0, 1);
    const Uuid later = addClip(project, video(0), ClipKind::video, 3, 1).id;
    addClip(project, audio(1), ClipKind::audio, 0, 4);
    open();

    // Time 2 lies in the gap between the clips at 0…1 s and 3…4 s. Delete Track is missing because
    // this is the only video track.
    const auto videoMenu = menuAt(at(video(0), 2));
    EXPECT_EQ(titles(*videoMenu), (std::vector<std::string>{"Delete Gap", "Close All Gaps on Track", "-",
                                                            "Add Video Track", "Add Audio Track"}));
    EXPECT_TRUE(enabled(*videoMenu, "Delete Gap"));
    EXPECT_FALSE(enabled(*menuAt(at(video(0), 0.5 + 5)), "Delete Gap"));  // after the last clip

    // Even on one of its clips, a locked row offers no clip items and no gap items.
    const auto lockedMenu = menuAt(at(audio(1), 2));
    EXPECT_EQ(titles(*lockedMenu), (std::vector<std::string>{"Add Video Track", "Add Audio Track", "-", "Delete Track"}));
    // A right-click on a clip in a locked row must not select it either.
    EXPECT_TRUE(editor->selection().empty());

    item(*videoMenu, "Delete Gap")->trigger();
    // Closing the 2 s gap moves the later clip from 3 to 1.
    EXPECT_DOUBLE_EQ(byID(later)->start, 1);
    EXPECT_EQ(undoSteps(), 1u);
    item(*videoMenu, "Delete Gap")->trigger();  // no gap there any more
    EXPECT_EQ(undoSteps(), 1u);

    // This menu was built before the gap was closed and still works; a locked track can be
    // deleted.
    item(*lockedMenu, "Delete Track")->trigger();
    EXPECT_EQ(editor->project().audioTracks.size(), 1u);
    item(*menuAt({400, 10}), "Add Video Track")->trigger();  // the ruler gives the track menu
    EXPECT_EQ(editor->project().videoTracks.size(), 2u);
}

TEST_F(MenuTest, TheMenuKeyOpensTheMenuOfTheSelectedClip) {
    const auto [picture, sound] = addPair(2, 2);
    open();
    // Only the sound is selected. The key must open its menu without pulling in the linked
    // picture.
    editor->setSelection(UuidSet{sound});
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(400, 150), canvas->mapToGlobal(QPoint(400, 150)));
    // sendEvent delivers at once and returns with the menu still open, so it can be looked up as a
    // child of the canvas.
    QApplication::sendEvent(canvas.get(), &key);
    QMenu* shown = canvas->findChild<QMenu*>();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(item(*shown, "Even Out Levels"));
    EXPECT_EQ(editor->selection(), UuidSet{sound});
    shown->close();
    (void)picture;
}

// Adds a caption lane with two fixed blocks, 0.5…1.5 s and 2…3 s, whose keys land in keys[0] and
// keys[1].
struct CaptionMenuTest : MenuTest {
    std::vector<std::string> keys;
    void openWithCaptions() {
        // The caption track is kept only while some clip is captioned, so one is added away from
        // the blocks.
        addClip(project, audio(0), ClipKind::audio, 5, 1).captioned = true;
        project.captions = CaptionTrack{};
        const Uuid clipID = Uuid::random(), assetID = Uuid::random();
        const std::vector<CaptionBlock> blocks{
            {clipID, assetID, 0.5, 1.5, {{0.5, 1.5, "Hello", 0.5, {}}}},
            {clipID, assetID, 2, 3, {{2, 3, "there", 2, {}}}},
        };
        // The blocks are captured by value because the editor keeps the function after this one
        // has returned.
        editor->captionBlockMaker = [blocks](const Project&, MediaStore&) { return blocks; };
        open();
        for (const CaptionBlock& b : editor->captionBlocks()) keys.push_back(b.key());
        // lane() dereferences captionY. A failed ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(canvas->layout.captionY);
    }
    // captionY is in the layout's coordinates, so the middle of the drawn lane is converted to a
    // view y before use.
    QPointF lane(double x) const {
        return {x, canvas->coordinates().viewY(*canvas->layout.captionY + TimelineLayout::captionLaneDrawn / 2)};
    }
};

TEST_F(CaptionMenuTest, BlocksAreHitTwoPointsWideAndTheEmptyLaneOffersTheTrackItems) {
    openWithCaptions();
    // One point left of the second block's start still hits that block.
    const auto blockMenu = menuAt(lane(canvas->xForTime(2) - 1));
    EXPECT_EQ(editor->captionSelection(), std::set<std::string>{keys[1]});
    EXPECT_EQ(titles(*blockMenu), (std::vector<std::string>{"Edit Caption", "Delete Caption", "Remove Captions from Clip",
                                                            "-", "Hide Captions", "Delete Caption Track"}));
    item(*blockMenu, "Edit Caption")->trigger();
    // The middle, 2.5 s, falls between two frames at 25 per second; the nearest are 2.48 and 2.52,
    // hence a tolerance just over 0.02.
    EXPECT_NEAR(editor->playhead, 2.5, 0.021);  // the middle, on a frame
    EXPECT_EQ(editor->captionEditRequest(), keys[1]);

    // Clicking one of two selected blocks keeps both, which turns the title into the plural.
    editor->selectCaptions({keys[0], keys[1]});
    EXPECT_TRUE(item(*menuAt(lane(canvas->xForTime(1))), "Delete Captions"));

    const auto empty = menuAt(lane(canvas->xForTime(4)));
    EXPECT_EQ(titles(*empty), (std::vector<std::string>{"Hide Captions", "Delete Caption Track"}));
    item(*empty, "Hide Captions")->trigger();
    ASSERT_TRUE(editor->project().captions);
    EXPECT_TRUE(editor->project().captions->hidden);
    pass();
    const auto shown = menuAt(lane(canvas->xForTime(4)));
    EXPECT_TRUE(item(*shown, "Show Captions")) ;
    // Triggered from the menu built before the captions were hidden; it must still delete the
    // track and clear the block selection.
    item(*empty, "Delete Caption Track")->trigger();
    EXPECT_FALSE(editor->project().captions);
    EXPECT_TRUE(editor->captionSelection().empty());
}

}  // namespace
}  // namespace lumivane
