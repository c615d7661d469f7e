/*
 * Tests the sections for text and solid clips, most of whose edits are live: the project changes
 * at once, while the undo step comes after a pause with no further input.
 * waitForTheLiveEditToEnd() is therefore called before undo steps are counted, except for the size
 * row, which commits straight away. The rest covers the font list, colour panels that can outlive
 * the clip they were opened for, and pictures of both sections in both themes.
 */
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/Chip.h"
#include "inspector/ColorField.h"
#include "inspector/FontList.h"
#include "inspector/FontPicker.h"
#include "inspector/SolidSection.h"
#include "inspector/TextSection.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;

class TextRows : public testsupport::InspectorTest {
protected:
    // Title and solid cover the same 5 seconds on separate video tracks, and the title is selected
    // first. Tests switch to the solid by its ID.
    void SetUp() override {
        InspectorTest::SetUp();
        Project p;
        Clip& title = addClip(p, videoTrack(p), ClipKind::text, 0, 5);
        title.text.string = "Harbour";
        title.text.fontName = "";
        titleID = title.id;
        Clip& solid = addClip(p, videoTrack(p, 1), ClipKind::solid, 0, 5);
        solid.color = {0.2, 0.4, 0.6, 1};
        solidID = solid.id;
        use(p, {titleID});
        showView();
        testsupport::settle();
    }
    // Looks the section up on each call instead of keeping a pointer, since another selection can
    // put a different section in its place.
    TextSection& rows() {
        auto* section = content<TextSection>("Text");
        EXPECT_TRUE(section);
        return *section;
    }
    const TextStyle& style() const { return clipNamed(titleID).text; }
    // Runs until the editor has no live snapshot left, which marks the end of the live edit. The
    // result has to be asserted: false means the limit passed and the undo count cannot be relied
    // on yet.
    bool waitForTheLiveEditToEnd() {
        return runUntil([&] { return !editor->liveSnapshot(); }, 60000);
    }

    Uuid titleID, solidID;
};

TEST_F(TextRows, SizeIsWholeAndEndsAtOnce) {
    // Below the lower limit, above the upper one, and a half that is rounded up: 5 gives 12, 1000
    // gives 600 and 110.5 gives 111.
    const std::pair<const char*, double> cases[] = {{"5", 12}, {"1000", 600}, {"110.5", 111}};
    for (const auto& [typed, size] : cases) {
        const std::size_t before = undoSteps();
        type(*rows().sizeRow(), typed);
        EXPECT_DOUBLE_EQ(style().size, size) << typed;
        EXPECT_FALSE(editor->liveSnapshot()) << typed;  // no waiting for the pause
        EXPECT_EQ(undoSteps(), before + 1) << typed;
    }
}

TEST_F(TextRows, TypingAndBoldAreLiveUntilThePause) {
    QPlainTextEdit& words = *rows().words();
    words.setFocus(Qt::MouseFocusReason);
    // Puts the cursor behind the existing word, so the keys add to it.
    words.moveCursor(QTextCursor::End);
    QTest::keyClicks(&words, " lights");
    EXPECT_EQ(style().string, "Harbour lights");
    // All seven keys have already changed the project, but the edit is still open; after the pause
    // they count as one step.
    EXPECT_EQ(undoSteps(), 0u);
    ASSERT_TRUE(waitForTheLiveEditToEnd());
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(words.toPlainText(), "Harbour lights");

    // Bold twice inside the pause: the gesture comes back to where it began, no step.
    const bool bold = style().bold;
    QTest::mouseClick(rows().boldChip(), Qt::LeftButton);
    EXPECT_NE(style().bold, bold);
    EXPECT_EQ(rows().boldChip()->active(), style().bold);
    // Has to follow within the pause. If the first click's live edit ended before it, there would
    // be two undo steps instead of none.
    QTest::mouseClick(rows().boldChip(), Qt::LeftButton);
    EXPECT_EQ(style().bold, bold);
    ASSERT_TRUE(waitForTheLiveEditToEnd());
    EXPECT_EQ(undoSteps(), 1u);

    // A colour from the shared panel.
    rows().colorField()->openPanel();
    ASSERT_TRUE(rows().colorField()->panel());
    // Stands in for a user picking a colour; the title takes it without the dialog being accepted.
    rows().colorField()->panel()->setCurrentColor(QColor(255, 128, 0));
    EXPECT_EQ(style().color, ColorField::fromColor(QColor(255, 128, 0)));
}

TEST_F(TextRows, FontListPicksAndCloses) {
    FontPicker& picker = *rows().fontPicker();
    EXPECT_EQ(picker.label(), "System");
    editor->commit([&](Project& p) {
        p.clips.editWhere([&](const Clip& c) { return c.id == titleID; }, [](Clip& c) { c.text.fontName = "Serif"; });
    });
    // The font was changed in the project, not by the picker, so its label has to follow the
    // outside change.
    testsupport::settle();
    EXPECT_EQ(picker.label(), "Serif");

    QTest::mouseClick(&picker, Qt::LeftButton);
    testsupport::settle();
    ASSERT_TRUE(picker.list());
    QLineEdit& search = *picker.list()->searchField();
    QTest::keyClicks(&search, "zzz");
    EXPECT_TRUE(picker.list()->showsEmptyText());
    // Return with no match must neither choose a font nor close the list, so that the search can
    // be corrected.
    QTest::keyClick(&search, Qt::Key_Return);
    testsupport::settle();
    EXPECT_TRUE(picker.list());  // still open, nothing picked
    EXPECT_EQ(style().fontName, "Serif");

    search.clear();
    // The search ignores case, and Return picks the first entry listed.
    QTest::keyClicks(&search, "sYs");
    ASSERT_FALSE(picker.list()->listed().isEmpty());
    EXPECT_EQ(picker.list()->listed().front(), "");
    QTest::keyClick(&search, Qt::Key_Return);
    testsupport::settle();
    EXPECT_EQ(style().fontName, "");
    // Closing may hide the popup or delete it, and both count as closed.
    EXPECT_FALSE(picker.popup() && picker.popup()->isVisible());
    EXPECT_EQ(picker.label(), "System");
}

TEST_F(TextRows, ALateColourForAGoneClipChangesNothing) {
    editor->select({solidID});
    testsupport::settle();
    auto* solid = content<SolidSection>("Solid");
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->fill()->color(), (RGBA{0.2, 0.4, 0.6, 1}));
    solid->fill()->openPanel();
    // A QPointer turns null when the dialog is deleted, so the checks after the clip is gone work
    // whether the dialog was deleted or just hidden.
    QPointer<QColorDialog> panel = solid->fill()->panel();
    ASSERT_TRUE(panel);
    panel->setCurrentColor(QColor(0, 255, 0));
    EXPECT_EQ(clipNamed(solidID).color, ColorField::fromColor(QColor(0, 255, 0)));
    // Lets the green fill become a finished step first, so the removal below is a separate change
    // and not part of an open live edit.
    ASSERT_TRUE(waitForTheLiveEditToEnd());

    // The clip goes: its section and field go, and the panel with them.
    editor->commit([&](Project& p) { p.clips.removeIf([&](const Clip& c) { return c.id == solidID; }); });
    testsupport::settle();
    // Carries out the pending deletions of the section and its field, so the late colour arrives
    // after they are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!panel || !panel->isVisible());
    const Project before = editor->project();
    // If the dialog still exists it can still send a colour. With its clip gone, that must not
    // change anything in the project.
    if (panel) panel->setCurrentColor(QColor(255, 0, 0));
    EXPECT_EQ(editor->project(), before);

    // The colour of a colour that cannot be read is white.
    EXPECT_EQ(ColorField::fromColor(QColor()), (RGBA{1, 1, 1, 1}));
}

TEST_F(TextRows, Screens) {
    view->resize(320, 700);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        editor->select({titleID});
        testsupport::settle();
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        FontPicker& picker = *rows().fontPicker();
        QTest::mouseClick(&picker, Qt::LeftButton);
        testsupport::settle();
        ASSERT_TRUE(picker.popup());
        EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-text" + suffix).empty());
        EXPECT_FALSE(testsupport::saveScreen(*picker.popup(), "inspector-text-font-list" + suffix).empty());
        // The font list belongs to the title, so it is closed before the solid is selected and
        // pictured.
        picker.popup()->close();
        editor->select({solidID});
        testsupport::settle();
        EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-solid" + suffix).empty());
    }
}

}  // namespace
}  // namespace lumivane
