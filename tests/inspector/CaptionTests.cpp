/*
 * Drives the inspector's caption rows with keys, mouse and a colour panel, then compares the
 * stored project, the undo count and what the rows show. The fixture loads one captioned clip and
 * a block maker that returns a fixed block, so the block's key and word times are known to the
 * tests. Rows are looked up again at each call of style() or field(). Edits arrive as events, so
 * the tests let the event loop run, or wait for a live edit to end, before they count undo steps.
 */
#include <QApplication>
#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/CaptionEye.h"
#include "inspector/CaptionSection.h"
#include "inspector/CaptionStyleSection.h"
#include "inspector/CaptionTextField.h"
#include "inspector/ColorField.h"
#include "inspector/TextLabel.h"
#include "inspector/ThinSlider.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// A captioned clip with one block of three words, each standing for one transcript word; the block is
// picked, so the Caption and Style sections show.
class CaptionRows : public testsupport::InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        Project p;
        asset = addAsset(p, "Interview", 60);
        Clip& c = addClip(p, videoTrack(p), ClipKind::video, 0, 20, asset);
        c.captioned = true;
        p.captions = CaptionTrack{};
        block.clipID = c.id;
        block.assetID = asset;
        block.start = 2;
        block.end = 4;
        const char* words[] = {"we", "sail", "today"};
        for (int i = 0; i < 3; ++i) {
            const double at = 2 + 0.6 * i;
            // The words start at 2, 2.6 and 3.2, which are the starts the fixes are later expected
            // to carry. The last word ends at 3.7, inside the block's end at 4.
            block.words.push_back({at, at + 0.5, words[i], at, {at}});
        }
        // The maker ignores both arguments, so edits to the project do not change the block it
        // returns.
        editor->captionBlockMaker = [this](const Project&, MediaStore&) { return std::vector<CaptionBlock>{block}; };
        use(p);
        editor->setCaptionSelection({block.key()});
        showView();
        testsupport::settle();
    }
    CaptionStyleSection& style() {
        auto* rows = content<CaptionStyleSection>("Style");
        EXPECT_TRUE(rows);
        return *rows;
    }
    CaptionTextField& field() {
        auto* rows = content<CaptionSection>("Caption");
        EXPECT_TRUE(rows && rows->field());
        return *rows->field();
    }
    const CaptionStyle& stored() const { return editor->project().captions->style; }
    // Gives an empty list both when the project has no fixes and when it has none for this asset.
    // The result is a copy, so a list taken before an undo keeps its contents.
    std::vector<CaptionFix> fixes() const {
        const auto& map = editor->project().captionFixes;
        if (!map || !(*map)->count(asset)) return {};
        const auto& list = (*map)->at(asset);
        return std::vector<CaptionFix>(list.begin(), list.end());
    }
    // Replaces the field's words by typing and leaves it with `key`.
    void retype(const QString& words, Qt::Key key) {
        CaptionTextField& f = field();
        f.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        f.selectAll();
        // The old words are deleted as a step of their own because empty `words` sends no keys;
        // without it, blank text would leave the field as it was.
        QTest::keyClick(&f, Qt::Key_Delete);
        QTest::keyClicks(&f, words);
        QTest::keyClick(&f, key);
        testsupport::settle();
    }
    // An edit counts as live while the editor holds a snapshot for it. Its undo step is not there
    // until then, so a test that counts steps after a colour change must wait here first.
    bool waitForTheLiveEditToEnd() {
        return runUntil([&] { return !editor->liveSnapshot(); }, 60000);
    }

    Uuid asset;
    CaptionBlock block;
};

TEST_F(CaptionRows, SizeAndPositionAreWholeValuesOneStepPerGesture) {
    struct Case {
        bool size;
        const char* typed;
        double stored;
        const char* shown;
    };
    // Sizes are rounded and kept within 28 to 140: 64.5 becomes 65, 200 becomes 140. Positions are
    // typed as percentages and stored as fractions to three decimals: 33.35 is 0.3335, stored as
    // 0.334, while the field shows only 33%.
    const Case cases[] = {
        {true, "200", 140, "140"}, {true, "64.5", 65, "65"}, {true, "12", 28, "28"},
        {false, "33.35", 0.334, "33%"}, {false, "78.04", 0.78, "78%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Read again for each case, since steps pile up over the loop.
        const std::size_t before = undoSteps();
        ParamRow& row = c.size ? *style().sizeRow() : *style().positionRow();
        type(row, c.typed);
        testsupport::settle();
        EXPECT_DOUBLE_EQ(c.size ? stored().size : stored().y, c.stored);
        EXPECT_EQ(row.field()->text(), c.shown);
        EXPECT_EQ(undoSteps(), before + 1);
    }

    // A slider drag over many values: one step.
    const std::size_t before = undoSteps();
    const double sizeBefore = stored().size;
    ThinSlider& slider = *style().sizeRow()->slider();
    const double y = slider.height() / 2.0;
    testsupport::press(slider, {slider.width() * 0.1, y});
    // Several moves between press and release, so a step recorded per move would show up in the
    // count below.
    for (double x = 0.15; x < 0.6; x += 0.05) testsupport::moveTo(slider, {slider.width() * x, y});
    testsupport::release(slider, {slider.width() * 0.6, y});
    testsupport::settle();
    EXPECT_NE(stored().size, sizeBefore);
    // Slider positions fall between whole sizes, so the drag has to round as typing does.
    EXPECT_EQ(stored().size, std::round(stored().size));
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(CaptionRows, ColourRunsAreOneStepAndEyesOneStepEach) {
    ColorField& text = *style().colorField(0);
    text.openPanel();
    QColorDialog* panel = text.panel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    for (const QColor c : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(10, 20, 200)}) panel->setCurrentColor(c);
    // Each colour reaches the project at once, but the run is still open, so no step exists yet.
    // Only the last of the three colours is expected to be stored.
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(stored().textColor, ColorField::fromColor(QColor(10, 20, 200)));
    ASSERT_TRUE(waitForTheLiveEditToEnd());
    EXPECT_EQ(undoSteps(), 1u);
    // The earlier run has ended, so this change starts a second step instead of joining the first.
    panel->setCurrentColor(QColor(200, 200, 0));
    ASSERT_TRUE(waitForTheLiveEditToEnd());
    EXPECT_EQ(undoSteps(), 2u);

    // The panel handed to another field no longer feeds the first.
    ColorField& outline = *style().colorField(2);
    outline.openPanel();
    // Both fields share one panel, and opening it from the second takes it from the first. The
    // text colour must therefore stay at (200, 200, 0) when the panel turns blue.
    EXPECT_EQ(outline.panel(), panel);
    EXPECT_FALSE(text.panel());
    panel->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(stored().outlineColor, ColorField::fromColor(QColor(0, 0, 255)));
    EXPECT_EQ(stored().textColor, ColorField::fromColor(QColor(200, 200, 0)));
    ASSERT_TRUE(waitForTheLiveEditToEnd());

    // Taken only after the outline's live edit has ended; otherwise its step could land among the
    // two counted for the eye.
    const std::size_t before = undoSteps();
    CaptionEye& highlight = *style().eye(1);
    // The tip names what a click will do, not the present state: "Hide" while the highlight is on.
    EXPECT_EQ(highlight.toolTip(), "Hide");
    QTest::mouseClick(&highlight, Qt::LeftButton);
    testsupport::settle();
    EXPECT_FALSE(stored().highlight);
    EXPECT_EQ(highlight.toolTip(), "Show");
    EXPECT_TRUE(style().colorField(1)->dimmed());
    QTest::mouseClick(&highlight, Qt::LeftButton);
    testsupport::settle();
    EXPECT_TRUE(stored().highlight);
    EXPECT_FALSE(style().colorField(1)->dimmed());
    EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(CaptionRows, RetypedWordsBecomeFixes) {
    struct Case {
        const char* typed;
        std::vector<CaptionFix> fixes;
    };
    // With as many words as before, each word gets its own fix, even the unchanged "we". With
    // fewer, the whole text goes to the first word, its double space reduced to one, and the other
    // words get empty fixes marked as merged.
    const Case cases[] = {
        {"we sailed tonight", {{2, "we", {}}, {2.6, "sailed", {}}, {3.2, "tonight", {}}}},
        {"off  now", {{2, "off now", {}}, {2.6, "", true}, {3.2, "", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the fixes of the previous case, and does so before the count is taken so that
        // this commit is not mistaken for part of the retyping.
        editor->commit([](Project& p) { p.captionFixes.reset(); });
        const std::size_t before = undoSteps();
        retype(c.typed, Qt::Key_Return);
        EXPECT_FALSE(field().hasFocus());
        const std::vector<CaptionFix> got = fixes();
        ASSERT_EQ(got.size(), c.fixes.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start, c.fixes[i].start, 1e-9);
            EXPECT_EQ(got[i].text, c.fixes[i].text);
            EXPECT_EQ(got[i].merged, c.fixes[i].merged);
        }
        EXPECT_EQ(undoSteps(), before + 1);
    }
}

// Leaving the field blank stores an empty fix for each of the three words in a single step, so one
// undo brings them all back. Escape must leave the project as it was.
TEST_F(CaptionRows, BlankTextLeavesTheWordsOutAndEscapeCancels) {
    retype("", Qt::Key_Return);
    const std::vector<CaptionFix> out = fixes();
    ASSERT_EQ(out.size(), 3u);
    for (const CaptionFix& f : out) EXPECT_EQ(f.text, "");
    EXPECT_EQ(undoSteps(), 1u);
    editor->undo();
    EXPECT_TRUE(fixes().empty());

    const Project before = editor->project();
    retype("something else", Qt::Key_Escape);
    EXPECT_EQ(editor->project(), before);
    // Zero because the undo above already took back the only step; Escape adds none.
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(field().toPlainText(), "we sail today");
    EXPECT_FALSE(field().editing());
}

TEST_F(CaptionRows, FocusSeeksIntoTheBlockAndTheEditRequestIsServedOnce) {
    struct Case {
        double playhead, after;
    };
    // The block runs from 2 to 4 and its end counts as outside, so 4 and 1 both move to the
    // middle, 3, while 2.5 stays.
    const Case cases[] = {{4, 3}, {1, 3}, {2.5, 2.5}};  // at the end, before, inside
    for (const Case& c : cases) {
        editor->seek(c.playhead);
        field().setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(editor->playhead, c.after) << c.playhead;
        // Focus is dropped so that the next case enters the field anew; the seek happens on
        // gaining focus.
        field().clearFocus();
        QApplication::processEvents();
    }
    EXPECT_EQ(undoSteps(), 0u);

    editor->setCaptionEditRequest(block.key());
    EXPECT_FALSE(editor->captionEditRequest());  // taken at once
    EXPECT_FALSE(field().hasFocus());             // the focus comes on the next turn
    QApplication::processEvents();
    EXPECT_TRUE(field().hasFocus());
    field().clearFocus();
    // A refresh after the request was served must not bring the focus back.
    view->refresh();
    QApplication::processEvents();
    EXPECT_FALSE(field().hasFocus());
    // A request for another block is left alone.
    editor->setCaptionEditRequest("other@0");
    EXPECT_EQ(editor->captionEditRequest(), "other@0");
}

TEST_F(CaptionRows, Screens) {
    view->resize(320, 620);
    editor->setCaptionStyle(false, false, [](CaptionStyle& s) { s.outline = false; });
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        testsupport::settle();
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        // The theme is part of the name, which keeps the two pictures apart. The check is only
        // that a picture was saved; its contents are not compared.
        EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-caption-style" + suffix).empty());
    }
}

}  // namespace
}  // namespace lumivane
