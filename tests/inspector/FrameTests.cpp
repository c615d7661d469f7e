/*
 * Tests the frame size fields, the size menu and the frame rate menu against the project held by
 * the editor. Input goes in through the widgets, and the tests then read the project, the undo
 * count and the settingsLocked flag. After a change, testsupport::settle() lets the view catch up
 * before labels are read. Typed sizes wait until the focus leaves both fields or Return is
 * pressed, while arrow keys and menu picks apply at once.
 */
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "inspector/FrameRateSection.h"
#include "inspector/FrameSection.h"
#include "inspector/FrameSizeFields.h"
#include "inspector/MenuField.h"
#include "inspector/TextLabel.h"
#include "model/FrameSettings.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

class FrameSections : public testsupport::InspectorTest {
protected:
    FrameSizeFields& fields() {
        FrameSection* rows = content<FrameSection>("Frame");
        EXPECT_TRUE(rows);
        return *rows->fields();
    }
    // Focuses a field, replaces its text by typing and leaves it with `finish` (a key, or 0 to stay).
    static void retype(QLineEdit& field, const QString& text, int finish = Qt::Key_Return) {
        field.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        field.selectAll();
        testsupport::typeText(field, text);
        if (finish) QTest::keyClick(&field, static_cast<Qt::Key>(finish));
        QApplication::processEvents();
    }
    // A braced pair can't be an EXPECT_EQ argument, as the macro would split it at the comma; this
    // call keeps it whole.
    static std::pair<std::int64_t, std::int64_t> sized(std::int64_t w, std::int64_t h) { return {w, h}; }
    std::pair<std::int64_t, std::int64_t> size() const { return {editor->project().width, editor->project().height}; }
};

TEST_F(FrameSections, TypedSizesAreNormalisedOrRefused) {
    struct Case {
        QString width, height;
        std::int64_t expectWidth, expectHeight;
        bool commits;
    };
    // Digits are collected and other signs dropped, so 12,80 is 1280 and -720 is 720. The side is
    // made even downwards (1919 to 1918) and held between 16 and 8192, so 15 becomes 16. Refused
    // are texts without digits, numbers beyond 64 bits and digits other than 0 to 9. 1921 becomes
    // 1920, the size already set, so it commits nothing.
    const Case cases[] = {
        {"1919", "1080", 1918, 1080, true},  {"15", "1080", 16, 1080, true},
        {"100000", "1080", 8192, 1080, true}, {"12,80", "1080", 1280, 1080, true},
        {"1920", "-720", 1920, 720, true},    {"wide", "1080", 1920, 1080, false},
        {"", "1080", 1920, 1080, false},      {"99999999999999999999", "1080", 1920, 1080, false},
        {"1921", "1080", 1920, 1080, false},  {"\u0661\u0662\u0668\u0660", "1080", 1920, 1080, false},
    };
    showView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width.toStdString() + " x " + c.height.toStdString());
        editor->setProject(Project{});
        testsupport::settle();
        const std::size_t before = undoSteps();
        FrameSizeFields& f = fields();
        // The height is typed first and left without a key, so both texts are pending when Return
        // in the width field applies them together: one undo step at most.
        retype(*f.heightField(), c.height, 0);
        retype(*f.widthField(), c.width);
        EXPECT_EQ(size(), sized(c.expectWidth, c.expectHeight));
        EXPECT_EQ(undoSteps(), before + (c.commits ? 1 : 0));
        EXPECT_EQ(editor->project().settingsLocked, c.commits);
        // The texts follow the project again, whatever was typed.
        EXPECT_EQ(f.widthField()->text(), QString::number(c.expectWidth));
        EXPECT_EQ(f.heightField()->text(), QString::number(c.expectHeight));
        EXPECT_FALSE(f.widthField()->hasFocus());
    }
}

TEST_F(FrameSections, MovingBetweenTheFieldsAppliesOnlyWhenTheFocusLeavesBoth) {
    showView();
    FrameSizeFields& f = fields();
    retype(*f.widthField(), "1280", 0);
    QTest::keyClick(f.widthField(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(f.heightField()->hasFocus());
    EXPECT_EQ(size(), sized(1920, 1080));
    EXPECT_EQ(undoSteps(), 0u);
    testsupport::typeText(*f.heightField(), "");
    f.heightField()->selectAll();
    testsupport::typeText(*f.heightField(), "720");
    f.heightField()->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(size(), sized(1280, 720));
    EXPECT_EQ(undoSteps(), 1u);

    // Escape puts both texts back and changes nothing.
    retype(*f.widthField(), "640", Qt::Key_Escape);
    EXPECT_EQ(f.widthField()->text(), "1280");
    EXPECT_EQ(size(), sized(1280, 720));
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(FrameSections, ArrowKeysStepAndApplyAtOnce) {
    showView();
    FrameSizeFields& f = fields();
    f.widthField()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(f.widthField(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(editor->project().width, 1940);
    EXPECT_TRUE(f.widthField()->hasFocus());
    EXPECT_EQ(f.widthField()->text(), "1940");

    // The 17 is typed but not applied, so the arrow steps from the text in the field and not from
    // the project's 1080. Down from 17 ends at 16, the smallest side.
    retype(*f.heightField(), "17", 0);
    QTest::keyClick(f.heightField(), Qt::Key_Down);
    EXPECT_EQ(editor->project().height, 16);
    EXPECT_EQ(undoSteps(), 2u);

    // The steps stay in range, also from texts far out of it.
    EXPECT_EQ(FrameSizeFields::steppedSide(8192, true, true), 8192);
    // Adding to the largest 64-bit value would overflow, so the side has to be brought into range
    // before a step is added.
    EXPECT_EQ(FrameSizeFields::steppedSide(std::numeric_limits<std::int64_t>::max(), true, false), 8192);
    EXPECT_EQ(FrameSizeFields::steppedSide(19, false, false), 16);
}

TEST_F(FrameSections, MenusCommitAndLockEvenWithoutAChange) {
    showView();
    FrameSection* frame = content<FrameSection>("Frame");
    FrameRateSection* rate = content<FrameRateSection>("Frame rate");
    ASSERT_TRUE(frame && rate);
    EXPECT_EQ(frame->sizeMenu()->label(), "1920 \u00D7 1080");
    EXPECT_EQ(rate->rateMenu()->label(), "30 fps");
    EXPECT_TRUE(rate->note()->isVisible());

    // The current size from the menu of an unlocked project: a step that undoes to unlocked.
    const QList<QAction*> sizes = frame->sizeMenu()->itemsMenu()->actions();
    ASSERT_EQ(sizes.size(), 7);
    EXPECT_EQ(sizes[2]->text(), "1080p  1920 \u00D7 1080");
    // Typing the size already set commits nothing, but picking it here adds a step whose one
    // effect is the lock.
    sizes[2]->trigger();
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(editor->project().settingsLocked);
    testsupport::settle();
    EXPECT_FALSE(rate->note()->isVisible());
    editor->undo();
    testsupport::settle();
    EXPECT_FALSE(editor->project().settingsLocked);
    EXPECT_TRUE(rate->note()->isVisible());

    const QList<QAction*> rates = rate->rateMenu()->itemsMenu()->actions();
    ASSERT_EQ(rates.size(), 11);
    EXPECT_EQ(rates[0]->text(), "23.98 fps");
    // The label is rounded to two decimals, but the project gets the exact 23.976.
    rates[0]->trigger();
    EXPECT_DOUBLE_EQ(editor->project().fps, 23.976);
    testsupport::settle();
    EXPECT_EQ(rate->rateMenu()->label(), "23.98 fps");

    // This uses the actions fetched at the start, so the menu must keep them across the undo and
    // the rate change. Item 4 is the upright 1080 × 1920.
    sizes[4]->trigger();
    testsupport::settle();
    EXPECT_EQ(frame->sizeMenu()->label(), "1080 \u00D7 1920");
    EXPECT_EQ(frame->fields()->heightField()->text(), "1920");
}

TEST_F(FrameSections, Screens) {
    InspectorView& v = showView();
    v.resize(320, 360);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        testsupport::settle();
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        // This only checks that a picture was saved; nothing compares its content.
        EXPECT_FALSE(testsupport::saveScreen(v, "inspector-frame" + suffix).empty());
    }
}

TEST(FrameRateLabel, WholeRatesLoseTheirDecimals) {
    // Rates are rounded to two decimals first, and only then is a whole result written without
    // them: 59.9996 gives 60.00 and so 60 fps.
    const std::pair<double, const char*> cases[] = {
        {23.976, "23.98 fps"}, {30, "30 fps"}, {59.9996, "60 fps"}, {29.97, "29.97 fps"}, {119.88, "119.88 fps"},
    };
    for (const auto& [rate, label] : cases) EXPECT_EQ(fpsLabel(rate), label) << rate;
}

}  // namespace
}  // namespace lumivane
