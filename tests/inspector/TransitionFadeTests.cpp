/*
 * Drives the inspector's Transitions and Fade sections through their real widgets and checks what
 * reaches the project. Each test builds a project, hands it with the selected ids to the view,
 * settles pending work, and then fetches a section's content by its title. Edits go in through
 * menus, typed lengths and clicks, and are checked in the stored clips, the widget texts and the
 * undo count. Layout tests measure the live geometry, and some also save a picture of the screen.
 */
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "inspector/CurveMenu.h"
#include "inspector/FadeSection.h"
#include "inspector/LabelledRow.h"
#include "inspector/MenuField.h"
#include "inspector/TextLabel.h"
#include "inspector/TransitionBlock.h"
#include "inspector/TransitionsSection.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// The fixture keeps the ids of the clips a test builds, so that a clip can be looked up again
// after edits instead of through an old reference.
class TransitionsAndFades : public testsupport::InspectorTest {
protected:
    // The base class is set up first, since prefs is used straight after it. Both sections are
    // marked as not collapsed before a view is shown, so their rows can be visible when the tests
    // ask.
    void SetUp() override {
        InspectorTest::SetUp();
        prefs->set("inspector.collapsed.Transitions", false);
        prefs->set("inspector.collapsed.Fade", false);
    }
    // Three video clips end to end on the first track: 0…4, 4…8, 8…12, from a long asset.
    Project threeInARow() {
        Project p;
        const Uuid asset = addAsset(p, "Harbour", 60);
        // ids[i] is the i-th clip from the left, and each call overwrites the ids of the call
        // before. Clip 1 starts at 4.0 × 1 = 4 and ends at 8, so neighbours touch without a gap.
        for (int i = 0; i < 3; ++i) ids[i] = addClip(p, videoTrack(p), ClipKind::video, 4.0 * i, 4, asset).id;
        return p;
    }
    // Picks the first item whose text matches exactly and lets the interface settle before
    // returning, so callers can check the result at once. A missing item records a failure but
    // does not stop the test.
    static void choose(MenuField& field, const QString& item) {
        for (QAction* action : field.itemsMenu()->actions())
            if (action->text() == item) {
                action->trigger();
                testsupport::settle();
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    Uuid ids[3];
};

TEST_F(TransitionsAndFades, BlocksFollowTheNeighbours) {
    struct Case {
        const char* name;
        int selected;
        std::vector<int> kept;  // the clips left in the project
        bool section, in, out;
    };
    // The middle clip stays selected throughout and only its neighbours change. A clip before it
    // gives an In block, a clip after it gives an Out block, and with neither the whole section is
    // absent.
    const Case cases[] = {
        {"both sides", 1, {0, 1, 2}, true, true, true},
        {"only before", 1, {0, 1}, true, true, false},
        {"only after", 1, {1, 2}, true, false, true},
        {"alone", 1, {1}, false, false, false},
    };
    // One view serves all the cases, so each new project also checks that the blocks of the
    // previous case are updated or removed.
    showView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p = threeInARow();
        for (int i = 0; i < 3; ++i)
            if (std::find(c.kept.begin(), c.kept.end(), i) == c.kept.end()) {
                const Uuid gone = ids[i];
                p.clips.removeIf([&](const Clip& x) { return x.id == gone; });
            }
        use(p, {ids[c.selected]});
        testsupport::settle();
        auto* rows = content<TransitionsSection>("Transitions");
        // Null is the right answer for the lone clip, so presence is compared with the expectation
        // first, and the block checks are skipped when there is no section.
        ASSERT_EQ(rows != nullptr, c.section);
        if (!rows) continue;
        EXPECT_EQ(rows->inBlock()->shown(), c.in);
        EXPECT_EQ(rows->outBlock()->shown(), c.out);
    }
}

// The space between one visible row of `content` and the next, top to bottom.
std::vector<int> rowGaps(QWidget& content) {
    // Only visible direct children count as rows, so a hidden note or length row adds no gap.
    // Children are found in no guaranteed top-to-bottom order, hence the sort by y. With fewer
    // than two rows the result is empty.
    std::vector<QWidget*> rows;
    for (QWidget* child : content.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) rows.push_back(child);
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    std::vector<int> gaps;
    // QRect's bottom() is the last pixel row inside the rectangle, hence the extra 1. A row at y 0
    // with height 20 has bottom 19, so a next row at y 28 gives 28 - 19 - 1 = 8.
    for (std::size_t i = 1; i < rows.size(); ++i) gaps.push_back(rows[i]->y() - rows[i - 1]->geometry().bottom() - 1);
    return gaps;
}

TEST_F(TransitionsAndFades, BlocksAndFadesAreRowsOfTheSectionColumnWithNoSpacingOfTheirOwn) {
    // In: a dissolve the media cannot give (the outgoing clip plays its asset to the end), so its note
    // shows; Out: a wipe.
    Project p;
    const Uuid shortAsset = addAsset(p, "Short", 4);
    const Uuid longAsset = addAsset(p, "Long", 60);
    ids[0] = addClip(p, videoTrack(p), ClipKind::video, 0, 4, shortAsset).id;
    Clip& middle = addClip(p, videoTrack(p), ClipKind::video, 4, 4, longAsset);
    middle.transitionIn = Transition{TransitionKind::dissolve, 2};
    // The id is taken before the next clip is added, so nothing depends on the reference staying
    // valid through that insertion.
    ids[1] = middle.id;
    Clip& last = addClip(p, videoTrack(p), ClipKind::video, 8, 4, longAsset);
    // Starting 4 s into the long asset leaves media before the cut for the 0.5 s wipe. The Out
    // block therefore shows no note, which the count of five rows relies on.
    last.sourceStart = 4;
    last.transitionIn = Transition{TransitionKind::wipe, 0.5};
    ids[2] = last.id;
    use(p, {ids[1]});
    showView();
    testsupport::settle();
    auto* transitions = content<TransitionsSection>("Transitions");
    auto* fades = content<FadeSection>("Fade");
    ASSERT_TRUE(transitions && fades);
    // Without the note there would be four rows and three gaps, so the comparison below would fail
    // for a reason that has nothing to do with spacing.
    ASSERT_TRUE(transitions->inBlock()->note()->isVisible());
    // In: header, Length, note; Out: header, Length. Five rows, four equal gaps.
    EXPECT_EQ(rowGaps(*transitions), std::vector<int>(4, sectionRowSpacing));
    // The Fade section has two visible rows, so a single gap is expected.
    EXPECT_EQ(rowGaps(*fades), std::vector<int>(1, sectionRowSpacing));
    EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-transitions-and-fade").empty());
}

TEST_F(TransitionsAndFades, KindMenuKeepsTheLengthAndTypedLengthsRoundToHundredths) {
    const Project p = threeInARow();
    use(p, {ids[1]});
    showView();
    auto* rows = content<TransitionsSection>("Transitions");
    ASSERT_TRUE(rows);
    // This reference is used to the end of the test, so the block has to be updated in place by
    // the edits and not replaced by a new one.
    TransitionBlock& in = *rows->inBlock();
    EXPECT_EQ(in.kindMenu()->label(), "None");
    EXPECT_FALSE(in.lengthRow()->isVisible());
    EXPECT_FALSE(view->section("Transitions")->marked());

    // Going from None to a kind creates the transition with a length of 0.5 s, reveals the length
    // row and marks the section as changed.
    choose(*in.kindMenu(), "Dissolve");
    ASSERT_TRUE(clipNamed(ids[1]).transitionIn);
    EXPECT_EQ(clipNamed(ids[1]).transitionIn->kind, TransitionKind::dissolve);
    EXPECT_DOUBLE_EQ(clipNamed(ids[1]).transitionIn->duration, 0.5);
    EXPECT_EQ(in.kindMenu()->label(), "Dissolve");
    EXPECT_TRUE(in.lengthRow()->isVisible());
    EXPECT_EQ(in.lengthRow()->field()->text(), "0.50s");
    EXPECT_TRUE(view->section("Transitions")->marked());
    EXPECT_EQ(in.lengthRow()->lower(), 0.1);
    EXPECT_EQ(in.lengthRow()->upper(), 5);

    // 0.125 lies halfway between two hundredths and goes up to 0.13, while 9 is held at the upper
    // limit of 5. Each stored value differs from the one before (0.5, 1.23, 0.13, 1.2, 5), so each
    // entry must add exactly one undo step.
    const std::pair<const char*, double> lengths[] = {{"1.234", 1.23}, {"0.125", 0.13}, {"1.2", 1.2}, {"9", 5}};
    for (const auto& [typed, stored] : lengths) {
        const std::size_t before = undoSteps();
        type(*in.lengthRow(), typed);
        testsupport::settle();
        EXPECT_DOUBLE_EQ(clipNamed(ids[1]).transitionIn->duration, stored) << typed;
        EXPECT_EQ(undoSteps(), before + 1) << typed;
    }

    // The last typed entry left the length at 5, and a change of kind has to carry it over instead
    // of going back to 0.5.
    choose(*in.kindMenu(), "Wipe");
    EXPECT_EQ(clipNamed(ids[1]).transitionIn->kind, TransitionKind::wipe);
    EXPECT_DOUBLE_EQ(clipNamed(ids[1]).transitionIn->duration, 5);

    // The Out block edits the next clip's transition.
    choose(*rows->outBlock()->kindMenu(), "Dip to Black");
    // A transition is stored on the clip that comes in at the cut. The Out block of clip 1
    // therefore writes transitionIn of clip 2, and clip 1 itself keeps its wipe.
    ASSERT_TRUE(clipNamed(ids[2]).transitionIn);
    EXPECT_EQ(clipNamed(ids[2]).transitionIn->kind, TransitionKind::dipToBlack);

    const std::size_t before = undoSteps();
    // None removes the whole transition, length included, as a single undo step, so one undo
    // brings it back.
    choose(*in.kindMenu(), "None");
    EXPECT_FALSE(clipNamed(ids[1]).transitionIn);
    EXPECT_FALSE(in.lengthRow()->isVisible());
    EXPECT_EQ(undoSteps(), before + 1);
    editor->undo();
    EXPECT_TRUE(clipNamed(ids[1]).transitionIn);
}

TEST_F(TransitionsAndFades, NoteTellsWhenTheMediaCannotGiveTheLength) {
    struct Case {
        const char* name;
        double incomingHead;  // media before the incoming clip's start
        const char* note;     // "" for none
    };
    // Each dissolve asks for 2 s and the outgoing clip has nothing left after the cut, so the head
    // of the incoming clip is the limit. A head of 0.8 s gives 0.80s and a head of zero gives the
    // advice instead. With 1.995 s the shortfall is just 0.005 s, too little for a note.
    const Case cases[] = {
        {"shortened", 0.8, "Shortened to 0.80s: no more media beyond the cut."},
        {"nothing beyond the cut", 0, "Needs media beyond the cut to blend; try Dip to Black."},
        {"short by a hundredth", 1.995, ""},
    };
    showView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        // The outgoing clip plays its asset to the end; the incoming one has only `incomingHead` before it.
        const Uuid shortAsset = addAsset(p, "Short", 4);
        const Uuid longAsset = addAsset(p, "Long", 60);
        const Uuid outgoing = addClip(p, videoTrack(p), ClipKind::video, 0, 4, shortAsset).id;
        Clip& incoming = addClip(p, videoTrack(p), ClipKind::video, 4, 4, longAsset);
        // sourceStart is the amount of the asset skipped before the clip begins, which is exactly
        // the media available ahead of the cut.
        incoming.sourceStart = c.incomingHead;
        incoming.transitionIn = Transition{TransitionKind::dissolve, 2};
        use(p, {incoming.id});
        (void)outgoing;
        testsupport::settle();
        auto* rows = content<TransitionsSection>("Transitions");
        ASSERT_TRUE(rows);
        TextLabel* note = rows->inBlock()->note();
        EXPECT_EQ(note->isVisible(), *c.note != '\0');
        if (*c.note) {
            EXPECT_EQ(note->text(), c.note);
        }
    }
}

// The notes are whole, however narrow the column: the remedy at their end is never cut off. The panel is
// as a 1366 × 768 screen gives it (320 points wide, short enough to scroll, so its scroll bar takes room).
TEST_F(TransitionsAndFades, NotesWrapWholeInANarrowColumn) {
    Project p;
    // Each clip plays its file to the end; only the middle one has media before its start, 0.23 s.
    const Uuid shortAsset = addAsset(p, "Short", 4);
    const Uuid middleAsset = addAsset(p, "Middle", 4.23);
    addClip(p, videoTrack(p), ClipKind::video, 0, 4, shortAsset);
    Clip& middle = addClip(p, videoTrack(p), ClipKind::video, 4, 4, middleAsset);
    // The clip plays from 0.23 to 4.23, the very end of its asset. That leaves 0.23 s ahead of the
    // first cut and nothing after the second, where the next clip has no head either, so the two
    // blocks show different notes.
    middle.sourceStart = 0.23;
    middle.transitionIn = Transition{TransitionKind::dissolve, 2};
    const Uuid selected = middle.id;
    Clip& last = addClip(p, videoTrack(p), ClipKind::video, 8, 4, shortAsset);
    last.transitionIn = Transition{TransitionKind::dissolve, 2};
    use(p, {selected});
    prefs->set("inspector.collapsed.Grade", false);  // enough below to make the panel scroll
    InspectorView& v = showView();
    v.resize(320, 340);
    testsupport::settle();
    auto* rows = content<TransitionsSection>("Transitions");
    ASSERT_TRUE(rows);

    const struct {
        const char* block;
        TransitionBlock* shown;
        QString note;
    } notes[] = {
        {"In", rows->inBlock(), "Shortened to 0.23s: no more media beyond the cut."},
        {"Out", rows->outBlock(), "Needs media beyond the cut to blend; try Dip to Black."},
    };
    int mostLines = 0;
    for (const auto& n : notes) {
        SCOPED_TRACE(n.block);
        TextLabel* note = n.shown->note();
        ASSERT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), n.note.toStdString());
        // text() can be complete while the label draws a shortened form, so the drawn string is
        // compared as well.
        EXPECT_EQ(note->shownText().toStdString(), n.note.toStdString()) << "drawn whole, not shortened";
        // Every line of it lies inside the label, and the label inside the section's column.
        const QRectF needed = QFontMetricsF(note->font()).boundingRect(QRectF(note->rect()), Qt::TextWordWrap, n.note);
        EXPECT_LE(needed.height(), note->height());
        EXPECT_LE(needed.width(), note->width());
        // A widget's position is relative to its parent, so the note is mapped into the section's
        // coordinates before the two are compared.
        const QRect inColumn(note->mapTo(rows, QPoint()), note->size());
        EXPECT_TRUE(rows->rect().contains(inColumn));
        mostLines = std::max(mostLines, note->lineCount());
    }
    // This guards the test itself: if both notes fitted on one line, the checks above would pass
    // without any wrapping being tried.
    EXPECT_GE(mostLines, 2) << "the column is narrow enough that a note takes two lines";
    // The In block's note and the Out block's header below it do not overlap.
    const QRect inNote(rows->inBlock()->note()->mapTo(rows, QPoint()), rows->inBlock()->note()->size());
    const QRect outHeader = rows->outBlock()->header()->geometry();
    EXPECT_LE(inNote.bottom(), outHeader.top());
    auto* scroll = v.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the panel scrolls, as on a small screen";
    EXPECT_TRUE(scroll->verticalScrollBar()->styleSheet().contains(QStringLiteral("QScrollBar:vertical")))
        << "the theme's slim bar, not the platform's";
    // The section is scrolled into view, and the scroll settled, before the picture is taken, so
    // the notes are in it.
    scroll->ensureWidgetVisible(rows, 0, 0);
    testsupport::settle();
    EXPECT_FALSE(testsupport::saveScreen(v, "inspector-transition-notes-narrow").empty());
}

TEST_F(TransitionsAndFades, FadeLengthsAreWholeFramesWithinEachClip) {
    struct Case {
        const char* name;
        double fps;
        double clipLength, otherFade;
        const char* typed;
        double stored;
    };
    // NaN fails every ordered comparison, so a check for zero or less would not catch it. It has a
    // case of its own for that reason.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Typed seconds go to the nearest whole frame: 0.52 × 30 = 15.6 becomes 16 frames, or 16/30 s,
    // and 0.52 × 25 is exactly 13. In the capped case a 3 s clip with a 2.5 s fade-out has 0.5 s
    // left, which is 15 frames.
    const Case cases[] = {
        {"30 fps", 30, 10, 0, "0.52", 16.0 / 30},
        {"25 fps", 25, 10, 0, "0.52", 13.0 / 25},
        {"capped by the fade-out", 30, 3, 2.5, "1", 0.5},
        {"no rate counts as 30", 0, 10, 0, "0.52", 16.0 / 30},
        {"a rate that is not a number counts as 30", nan, 10, 0, "0.52", 16.0 / 30},
    };
    showView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.fps = c.fps;
        const Uuid asset = addAsset(p, "Harbour", 60);
        Clip& one = addClip(p, videoTrack(p), ClipKind::video, 0, c.clipLength, asset);
        one.fadeOut = c.otherFade;
        const Uuid id = one.id;
        use(p, {id});
        testsupport::settle();
        auto* rows = content<FadeSection>("Fade");
        ASSERT_TRUE(rows);
        const std::size_t before = undoSteps();
        type(*rows->fadeInRow(), c.typed);
        EXPECT_NEAR(clipNamed(id).fadeIn, c.stored, 1e-12);
        // The other fade keeps its value; it is the new length that gives way when the two would
        // overlap.
        EXPECT_DOUBLE_EQ(clipNamed(id).fadeOut, c.otherFade);
        EXPECT_EQ(undoSteps(), before + 1);
        testsupport::settle();
        EXPECT_TRUE(view->section("Fade")->marked());
        EXPECT_TRUE(rows->fadeInCurve()->active());
    }
}

TEST_F(TransitionsAndFades, FadeRangeFollowsTheFirstClipAndEveryClipGetsTheLength) {
    // The upper limit is the clip's length held between 0.1 and 10: 20 s gives 10, 4 s gives 4,
    // and 0.05 s gives 0.1.
    const std::pair<double, double> ranges[] = {{20, 10}, {4, 4}, {0.05, 0.1}};
    showView();
    for (const auto& [length, upper] : ranges) {
        Project p;
        const Uuid asset = addAsset(p, "Harbour", 60);
        const Uuid id = addClip(p, videoTrack(p), ClipKind::video, 0, length, asset).id;
        use(p, {id});
        testsupport::settle();
        auto* rows = content<FadeSection>("Fade");
        ASSERT_TRUE(rows);
        EXPECT_DOUBLE_EQ(rows->fadeInRow()->upper(), upper) << length;
        EXPECT_DOUBLE_EQ(rows->fadeOutRow()->upper(), upper) << length;
    }

    // Three clips: one length for all, each capped by its own room.
    Project p;
    const Uuid asset = addAsset(p, "Harbour", 60);
    Uuid three[3];
    const double lengths[] = {6, 1, 6};
    for (int i = 0; i < 3; ++i) three[i] = addClip(p, videoTrack(p, i % 2), ClipKind::video, 7.0 * i, lengths[i], asset).id;
    // A fade-in of 5 s leaves the 6 s clip with 1 s for its fade-out. Typing 2 therefore stores 2
    // in the first clip, 1 in the second, which is only 1 s long, and 1 in the third.
    p.clips.editWhere([&](const Clip& c) { return c.id == three[2]; }, [](Clip& c) { c.fadeIn = 5; });
    use(p, {three[0], three[1], three[2]});
    testsupport::settle();
    auto* rows = content<FadeSection>("Fade");
    ASSERT_TRUE(rows);
    type(*rows->fadeOutRow(), "2");
    EXPECT_DOUBLE_EQ(clipNamed(three[0]).fadeOut, 2);
    EXPECT_DOUBLE_EQ(clipNamed(three[1]).fadeOut, 1);
    EXPECT_DOUBLE_EQ(clipNamed(three[2]).fadeOut, 1);
    // The three clips change together, so one undo must restore them all.
    EXPECT_EQ(undoSteps(), 1u);

    // A shape from the menu the button pops up: all three, one step.
    QTest::mouseClick(rows->fadeOutCurve(), Qt::LeftButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isChecked());
    // The shown names differ from the enum's: "Logarithmic" stands for easeOut, as the stored
    // curve below confirms.
    EXPECT_EQ(items[2]->text(), "Logarithmic");
    items[2]->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand and does not
    // linger as the active popup.
    menu->close();
    testsupport::settle();
    for (const Uuid& id : three) EXPECT_EQ(clipNamed(id).fadeOutCurve, FadeCurve::easeOut);
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_EQ(rows->fadeOutCurve()->selection(), FadeCurve::easeOut);
    EXPECT_EQ(rows->fadeOutCurve()->toolTip(), "Logarithmic");
}

TEST_F(TransitionsAndFades, CurvePicturesRiseForFadeInsAndFallForFadeOuts) {
    // The menu's pictures: a rising shape is dark at the bottom left and the top right.
    for (const bool rising : {true, false}) {
        QImage image(44, 26, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is filled with white before pixels are judged
        // as dark or light.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        CurveMenu::drawCurve(painter, FadeCurve::linear, rising, Qt::black, QRectF(0, 0, 22, 13));
        // The painter is ended before any pixel is read, so all drawing is in the image by then.
        painter.end();
        // The painter is scaled by 2 but pixels are read unscaled: (4, 22) is (2, 11) in the 22 ×
        // 13 picture, near the bottom left because y grows downwards, and (4, 4) is (2, 2), near
        // the top left. The threshold of 128 is mid-grey, which leaves room for softened edges.
        const bool bottomLeft = qGray(image.pixel(4, 22)) < 128;
        const bool topLeft = qGray(image.pixel(4, 4)) < 128;
        EXPECT_EQ(bottomLeft, rising);
        EXPECT_EQ(topLeft, !rising);
    }
    const CurveMenu::Made made = CurveMenu::makeMenu(FadeCurve::smooth, false, nullptr);
    ASSERT_TRUE(made.menu && made.marked);
    EXPECT_EQ(made.marked->text(), "S-Curve");
    EXPECT_FALSE(made.marked->icon().isNull());
    made.marked->trigger();  // no pick closure: nothing happens
    // The test owns the menu it was given, and deletes it after the last use of the marked item.
    delete made.menu;
}

TEST_F(TransitionsAndFades, Screens) {
    Project p = threeInARow();
    // The middle clip has neighbours on both sides, so the picture holds both transition blocks
    // along with a fade and a changed curve.
    p.clips.editWhere([&](const Clip& c) { return c.id == ids[1]; }, [](Clip& c) {
        c.transitionIn = Transition{TransitionKind::dissolve, 1.2};
        c.fadeIn = 0.5;
        c.fadeOutCurve = FadeCurve::easeIn;
    });
    use(p, {ids[1]});
    InspectorView& v = showView();
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        // The same view is switched from dark to light while open, and it is settled before the
        // picture so that the new theme has been applied.
        testsupport::useTheme(theme);
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        testsupport::settle();
        EXPECT_FALSE(testsupport::saveScreen(v, "inspector-transitions-fades" + suffix).empty());
        auto* rows = content<FadeSection>("Fade");
        ASSERT_TRUE(rows);
        QTest::mouseClick(rows->fadeInCurve(), Qt::LeftButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        testsupport::settle();
        EXPECT_FALSE(testsupport::saveScreen(*menu, "inspector-curve-menu" + suffix).empty());
        // The menu is closed before the next round, so the active popup found there is the one
        // opened in that theme.
        menu->close();
        testsupport::settle();
    }
}

}  // namespace
}  // namespace lumivane
