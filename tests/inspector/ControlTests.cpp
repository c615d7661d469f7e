/*
 * Drives the inspector's small controls with key, mouse and focus events and compares what they
 * report with what they show. Several row tests share RowWindow, which puts a ParamRow beside a
 * second field and records its callbacks in Calls. A reported value doesn't come back to the row
 * by itself: only a test that calls setValue accepts it. Glyph outlines are checked as lists of
 * path points. FontList is checked against the fonts installed on the machine, so those tests take
 * their expected names from the font database.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "inspector/ArrowSteps.h"
#include "inspector/Chip.h"
#include "inspector/CurveGlyph.h"
#include "inspector/EaseGlyph.h"
#include "inspector/FontList.h"
#include "inspector/MenuField.h"
#include "inspector/ParamRow.h"
#include "inspector/RampButton.h"
#include "inspector/RampGlyph.h"
#include "inspector/ShapeLabels.h"
#include "inspector/ThinSlider.h"
#include "render/FontFamilies.h"
#include "settings/Palette.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::enter;
using testsupport::leave;

// What a row reports, in order: "e1" / "e0" for onEditing(true / false), the value for onChange.
struct Calls {
    // "c" stands for one onChange and "x" for onCancel. Both lists grow together on a change, so
    // the first "c" belongs to values[0].
    std::vector<std::string> log;
    std::vector<double> values;
    // The lambdas hold the address of this object, so it must stay where it is while the row can
    // call back. Assigning {} to it, as the slider test does, keeps the address and only empties
    // the lists.
    void attach(ParamRow& row) {
        row.onEditing = [this](bool editing) { log.push_back(editing ? "e1" : "e0"); };
        row.onChange = [this](double v) {
            log.push_back("c");
            values.push_back(v);
        };
        row.onCancel = [this] { log.push_back("x"); };
    }
};

// A row in a shown, active window, with a second field to move the focus to.
struct RowWindow {
    QWidget window;
    ParamRow* row = new ParamRow(RowIcon::named("speaker.wave.2"), "Volume");
    QLineEdit* other = new QLineEdit;
    Calls calls;

    RowWindow(double value, double lower, double upper, std::optional<double> step = std::nullopt,
              ParamRow::Format format = [](double v) { return QString::number(v); }) {
        testsupport::useTheme(AppTheme::dark);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(row);
        layout->addWidget(other);
        row->setRange(lower, upper);
        row->setStep(step);
        row->setFormat(std::move(format));
        row->setValue(value);
        // Attached after the setup, so that nothing the setup calls may report gets into the log.
        calls.attach(*row);
        window.resize(360, 40);
        window.show();
        window.activateWindow();
        // Focus and key events need an active window. This is EXPECT_TRUE because a fatal ASSERT
        // can't be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus() {
        row->field()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // Selecting all first makes the typed text replace the shown value instead of adding to it.
    // The end key decides the outcome: Return commits, Escape drops the text.
    void type(const QString& text, Qt::Key end = Qt::Key_Return) {
        focus();
        row->field()->selectAll();
        testsupport::typeText(*row->field(), text);
        QTest::keyClick(row->field(), end);
    }
};

TEST(ParamRow, TypedTextIsReadLeniently) {
    struct Case {
        const char* typed;
        std::optional<double> sent;
    };
    // A comma counts as the decimal point and U+2212 as a minus. Letters, spaces and the percent
    // sign are dropped, so 1e3 is read as 13 and not as 1000, and 200 is clamped to the upper
    // bound 100. Text that gives no number, such as a lone minus or two points, sends nothing.
    const Case cases[] = {
        {"1,5", 1.5}, {"\u22123", -3}, {"1e3", 13}, {"50 %", 50}, {"200", 100}, {"abc", std::nullopt},
        {"-", std::nullopt}, {"1.2.3", std::nullopt}, {"5-", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RowWindow w(7, -100, 100);
        w.type(QString::fromUtf8(c.typed));
        if (c.sent) {
            EXPECT_EQ(w.calls.log, (std::vector<std::string>{"e1", "c", "e0"}));
            ASSERT_EQ(w.calls.values.size(), 1u);
            EXPECT_DOUBLE_EQ(w.calls.values[0], *c.sent);
        } else {
            EXPECT_TRUE(w.calls.log.empty());
        }
        EXPECT_FALSE(w.row->field()->hasFocus());
        EXPECT_EQ(w.row->field()->text(), "7");  // the section has not passed a new value
    }
}

TEST(ParamRow, EscapeAndUntouchedFieldsSendNothing) {
    RowWindow w(7, 0, 100);
    w.type("42", Qt::Key_Escape);
    EXPECT_TRUE(w.calls.log.empty());
    EXPECT_EQ(w.row->field()->text(), "7");
    // Focusing and leaving without typing, also by moving to another field.
    w.focus();
    w.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(w.calls.log.empty());
    // Typing, then moving the focus away, commits.
    w.focus();
    w.row->field()->selectAll();
    QTest::keyClicks(w.row->field(), "9");
    w.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.calls.values, (std::vector<double>{9}));
}

TEST(ParamRow, FocusedFieldKeepsTypedTextWhenTheValueChanges) {
    RowWindow w(7, 0, 100);
    w.focus();
    w.row->field()->selectAll();
    QTest::keyClicks(w.row->field(), "12");
    w.row->setValue(30);  // an undo, say
    EXPECT_EQ(w.row->field()->text(), "12");
    w.other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.calls.values, (std::vector<double>{12}));
    // Nobody answers the report with setValue(12), so the row's value is still 30, and without
    // focus the field shows the value again.
    EXPECT_EQ(w.row->field()->text(), "30");
    w.row->setValue(40);
    EXPECT_EQ(w.row->field()->text(), "40");
}

TEST(ParamRow, ArrowKeysStepToTheGrid) {
    struct Case {
        double value;
        std::optional<double> step;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double sent;
        bool oneDecimal;
    };
    // An arrow goes to the next multiple of the increment, not by a fixed amount: with step 5, 7
    // goes up to 10 and down to 5. Shift makes the increment ten times as large, so 7 goes to 50.
    // Without a step it is 0.1 where the format shows fractions and 1 where it rounds, so 1.25
    // goes to 1.3 and 100 to 101. From 120 the next multiple would be 125, which the range cuts to
    // 100.
    const Case cases[] = {
        {7, 5, Qt::Key_Up, Qt::NoModifier, 10, false},
        {7, 5, Qt::Key_Down, Qt::NoModifier, 5, false},
        {7, 5, Qt::Key_Up, Qt::ShiftModifier, 50, false},
        {1.25, std::nullopt, Qt::Key_Up, Qt::NoModifier, 1.3, true},
        {1.3, std::nullopt, Qt::Key_Up, Qt::NoModifier, 1.4, true},  // on the grid: one increment
        {100, std::nullopt, Qt::Key_Up, Qt::NoModifier, 101, false},
        {0.5, std::nullopt, Qt::Key_Down, Qt::NoModifier, 0.4, true},
        {120, 5, Qt::Key_Up, Qt::NoModifier, 100, false},  // clamped to the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RowWindow w(c.value, 0, c.step ? 100 : 1000, c.step, [&](double v) {
            return c.oneDecimal ? QString::number(v) : QString::number(std::round(v));
        });
        w.focus();
        QTest::keyClick(w.row->field(), c.key, c.modifiers);
        ASSERT_EQ(w.calls.values.size(), 1u);
        EXPECT_DOUBLE_EQ(w.calls.values[0], c.sent);
        EXPECT_EQ(w.calls.log, (std::vector<std::string>{"e1", "c", "e0"}));
        // Unlike a typed commit, a step keeps the focus and shows the sent value at once, before
        // anything has called setValue.
        EXPECT_TRUE(w.row->field()->hasFocus());
        EXPECT_EQ(w.row->field()->text(), w.row->formatted(c.sent));
    }
}

// With Control, Alt or Meta the arrow isn't a step: handleKey returns false and doesn't call back.
// Shift is the one modifier here that it takes, passed on as the second argument.
TEST(ParamRow, ArrowKeysWithCommandModifiersPassThrough) {
    for (const auto modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        RowWindow w(7, 0, 100, 5);
        w.focus();
        QTest::keyClick(w.row->field(), Qt::Key_Up, modifier);
        EXPECT_TRUE(w.calls.values.empty());
    }
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    int steps = 0;
    EXPECT_FALSE(ArrowSteps::handleKey(up, [&](bool, bool) { ++steps; }));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(ArrowSteps::handleKey(letter, [&](bool, bool) { ++steps; }));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    // Both start as the opposite of what is expected, so the checks below fail if the callback
    // never runs.
    bool wasUp = true;
    bool wasShift = false;
    EXPECT_TRUE(ArrowSteps::handleKey(down, [&](bool u, bool s) {
        wasUp = u;
        wasShift = s;
    }));
    EXPECT_FALSE(wasUp);
    EXPECT_TRUE(wasShift);
    EXPECT_EQ(steps, 0);
}

TEST(ParamRow, SliderMapsLinearlyOrLogarithmically) {
    // A logarithmic position p gives lower * (upper / lower)^p: halfway from 10 to 5000 is 10 *
    // √500, about 223.6. The reverse is ln(v / lower) / ln(upper / lower), so 100 lies at ln 10 /
    // ln 500, about 0.3705. The linear case at the end is -60 + 0.25 * 72 = -42.
    EXPECT_NEAR(ParamRow::valueAtPosition(0.5, 10, 5000, true), 223.6, 0.05);
    EXPECT_NEAR(ParamRow::sliderPosition(100, 10, 5000, true), 0.3705, 0.0001);
    EXPECT_NEAR(ParamRow::sliderPosition(1000, 10, 5000, true), 0.7410, 0.0001);
    EXPECT_DOUBLE_EQ(ParamRow::sliderPosition(150, 0, 100, false), 1);
    EXPECT_DOUBLE_EQ(ParamRow::sliderPosition(5, 5, 5, false), 0);  // equal bounds: not a number, drawn at 0
    EXPECT_DOUBLE_EQ(ParamRow::valueAtPosition(0.25, -60, 12, false), -42);

    // A click on the rail without moving: one bracketed change at the clicked position.
    RowWindow w(0, 0, 100);
    ThinSlider& slider = *w.row->slider();
    // Positions 0 and 1 lie 6.5 pixels inside the slider's edges, so the travel is the width less
    // 13. On a slider 113 wide, a quarter of the way would be 6.5 + 25 = 31.5.
    const double x = 6.5 + 0.25 * (slider.width() - 13);
    testsupport::press(slider, {x, 10});
    testsupport::release(slider, {x, 10});
    EXPECT_EQ(w.calls.log, (std::vector<std::string>{"e1", "c", "e0"}));
    EXPECT_NEAR(w.calls.values.at(0), 25, 1e-9);
    // A drag reports every movement, clamped to the rail, and ends once.
    w.calls = {};
    w.calls.attach(*w.row);
    testsupport::press(slider, {x, 10});
    testsupport::moveTo(slider, {slider.width() + 40.0, 10});
    testsupport::moveTo(slider, {-30, 10});
    testsupport::release(slider, {-30, 10});
    EXPECT_EQ(w.calls.log, (std::vector<std::string>{"e1", "c", "c", "c", "e0"}));
    EXPECT_NEAR(w.calls.values[1], 100, 1e-9);
    EXPECT_NEAR(w.calls.values[2], 0, 1e-9);
    // Escape during a drag reports the cancel, then the end; the release changes nothing more.
    w.calls = {};
    w.calls.attach(*w.row);
    testsupport::press(slider, {x, 10});
    QTest::keyClick(&slider, Qt::Key_Escape);
    testsupport::release(slider, {x, 10});
    // No "c" follows the "x": the row doesn't send the old value itself, so putting it back is up
    // to whoever handles onCancel.
    EXPECT_EQ(w.calls.log, (std::vector<std::string>{"e1", "c", "x", "e0"}));
    EXPECT_FALSE(slider.dragging());
}

TEST(ParamRow, TabWalksTheFields) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new ParamRow(RowIcon::named("speaker.wave.2"), "Volume");
    auto* second = new ParamRow(RowIcon::named("clock.arrow.circlepath"), "Speed");
    column->addWidget(first);
    column->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->field()->setFocus(Qt::TabFocusReason);
    // A single Tab must reach the second row's field, so nothing between the two, such as a
    // slider, may accept Tab focus.
    QTest::keyClick(first->field(), Qt::Key_Tab);
    EXPECT_TRUE(second->field()->hasFocus());
}

TEST(ArrowSteps, MonitorLivesOnlyWhileItsFieldIsFocusedAndShown) {
    // The count is shared by all ArrowSteps objects, so the test measures against its value at the
    // start rather than zero.
    const int before = ArrowSteps::liveMonitors();
    {
        RowWindow w(7, 0, 100, 5);
        ArrowSteps& steps = *w.row->arrowSteps();
        w.other->setFocus(Qt::TabFocusReason);  // the window gave the row's field the focus first
        QApplication::processEvents();
        EXPECT_FALSE(steps.monitoring());
        w.focus();
        EXPECT_TRUE(steps.monitoring());
        EXPECT_EQ(ArrowSteps::liveMonitors(), before + 1);
        w.other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_FALSE(steps.monitoring());
        // The arrows reach the other field untouched.
        QTest::keyClick(w.other, Qt::Key_Up);
        EXPECT_TRUE(w.calls.values.empty());
        w.focus();
        EXPECT_TRUE(steps.monitoring());
        w.row->hide();
        EXPECT_FALSE(steps.monitoring());
        EXPECT_EQ(ArrowSteps::liveMonitors(), before);
        w.row->show();
        w.focus();
        EXPECT_EQ(ArrowSteps::liveMonitors(), before + 1);
    }
    // The window and its row are gone: no monitor is left.
    EXPECT_EQ(ArrowSteps::liveMonitors(), before);
}

// The field has the focus before ArrowSteps exists, so no focus event will come to start the
// monitor; the constructor has to look at the field's state itself.
TEST(ArrowSteps, FieldShownAlreadyFocusedGetsItsMonitorAtOnce) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    int steps = 0;
    ArrowSteps arrows(field, [&](bool, bool) { ++steps; });
    EXPECT_TRUE(arrows.monitoring());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(steps, 1);
}

TEST(Controls, ChipAndRampButtonShowTheirStates) {
    testsupport::useTheme(AppTheme::dark);
    int clicks = 0;
    Chip chip("Bold", true, [&] { ++clicks; });
    chip.resize(chip.sizeHint());
    enter(chip);
    QColor accentFill = Palette::accentColor();
    accentFill.setAlphaF(0.16);
    EXPECT_EQ(chip.textColor(), Palette::accentColor());
    EXPECT_EQ(chip.fillColor(), accentFill);  // active wins over hover
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    chip.setActive(false);
    leave(chip);
    // The colours are read 200 ms after the change, so the test asks where they settle and not how
    // they get there.
    QTest::qWait(200);
    EXPECT_EQ(chip.textColor(), Palette::textDimColor());
    EXPECT_EQ(chip.fillColor(), Palette::fieldColor());

    RampButton ramp(false, std::nullopt, [&] { ++clicks; });
    EXPECT_EQ(ramp.toolTip(), "Speed ramp: ease into and out of the speed");
    ramp.setOn(true);
    EXPECT_EQ(ramp.toolTip(), "Remove the speed ramp");
    ramp.setHelp(QString("Remove the zoom"));
    EXPECT_EQ(ramp.toolTip(), "Remove the zoom");
    EXPECT_EQ(ramp.size(), QSize(18, 18));
}

TEST(Controls, ShapeLabelsPickEvenThePickedOption) {
    std::vector<QString> picks;
    ShapeLabels strip({{"in", "In", "Zoom in"}, {"out", "Out", "Zoom out"}}, "in",
                      [&](const QString& v) { picks.push_back(v); });
    strip.show();
    // "in" is already picked, yet the click must be reported like any other.
    QTest::mouseClick(strip.button("in"), Qt::LeftButton);
    QTest::mouseClick(strip.button("out"), Qt::LeftButton);
    EXPECT_EQ(picks, (std::vector<QString>{"in", "out"}));
    EXPECT_EQ(strip.picked(), "in");  // it shows another pick only when told
    EXPECT_EQ(strip.button("out")->toolTip(), "Zoom out");
}

TEST(Controls, MenuFieldShortensItsLabelInTheMiddle) {
    testsupport::useTheme(AppTheme::dark);
    MenuField field("A very long name of a look file somewhere deep.cube", 26);
    field.itemsMenu()->addAction("Warm film");
    field.resize(160, 26);
    // The text is far wider than 160 pixels, so its middle gives way to an ellipsis (U+2026),
    // which keeps the start and the file extension readable. The resize comes first because the
    // shortening depends on the width.
    const QString shown = field.shownLabel();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("A ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".cube")) << shown.toStdString();
    EXPECT_EQ(field.popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(field.height(), 26);
}

// The points of a path's elements, in order.
std::vector<QPointF> points(const QPainterPath& path) {
    std::vector<QPointF> all;
    // QPainterPath stores a cubic as three elements, first control, second control and end, so one
    // curve adds three points here.
    for (int i = 0; i < path.elementCount(); ++i) all.push_back(path.elementAt(i));
    return all;
}

void expectPoints(const QPainterPath& path, const std::vector<QPointF>& expected) {
    const auto actual = points(path);
    // Fatal, so that the loop can't index past the end of a shorter path.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << i;
    }
}

// In a box 11 wide the ramp leaves the bottom line at 2.42 (22 % of the width) and reaches the top
// at 6.6 (60 %), with the controls at 42 % and 40 %. y grows downwards, so 8 is the bottom.
TEST(Glyphs, RampEaseAndCurveOutlines) {
    // Move, line, the curve's two controls and end, line.
    expectPoints(RampGlyph::path(QRectF(0, 0, 11, 8)),
                 {{0, 8}, {2.42, 8}, {4.62, 8}, {4.4, 0}, {6.6, 0}, {11, 0}});
    // No width: straight up the left edge; no height: flat along the one line.
    const auto upright = points(RampGlyph::path(QRectF(3, 2, 0, 8)));
    EXPECT_EQ(upright.front(), QPointF(3, 10));
    EXPECT_EQ(upright.back(), QPointF(3, 2));
    for (const QPointF& p : upright) EXPECT_EQ(p.x(), 3);
    const auto flat = points(RampGlyph::path(QRectF(0, 4, 11, 0)));
    EXPECT_EQ(flat.front(), QPointF(0, 4));
    EXPECT_EQ(flat.back(), QPointF(11, 4));
    for (const QPointF& p : flat) EXPECT_EQ(p.y(), 4);
    // Easing puts the controls at 65 % and 35 % of the width, so the curve starts and ends level;
    // without it the path is a plain diagonal of two points.
    expectPoints(EaseGlyph{true}.path(QRectF(0, 0, 9, 7)), {{0, 7}, {5.85, 7}, {3.15, 0}, {9, 0}});
    expectPoints(EaseGlyph{false}.path(QRectF(0, 0, 9, 7)), {{0, 7}, {9, 0}});

    // The curve is drawn one unit inside the box, so it spans 1 to 21 by 1 to 11. Its 21 points
    // make 20 segments, with point 10 in the middle. Ease-in has the level 0.5³ = 0.125 there,
    // hence y = 1 + 0.875 * 10 = 9.75.
    const QRectF box(0, 0, 22, 12);
    const auto rising = points(CurveGlyph{FadeCurve::easeIn, true, Qt::white}.path(box));
    ASSERT_EQ(rising.size(), 21u);
    EXPECT_EQ(rising.front(), QPointF(1, 11));
    EXPECT_EQ(rising.back(), QPointF(21, 1));
    EXPECT_NEAR(rising[10].y(), 1 + (1 - 0.125) * 10, 1e-9);  // u³ at the middle
    const auto falling = points(CurveGlyph{FadeCurve::easeOut, false, Qt::white}.path(box));
    EXPECT_EQ(falling.front(), QPointF(1, 1));
    EXPECT_EQ(falling.back(), QPointF(21, 11));
    EXPECT_NEAR(falling[10].y(), 1 + (1 - 0.875) * 10, 1e-9);
    // Smooth is 3u² - 2u³: 0.1875 - 0.03125 = 0.15625.
    EXPECT_DOUBLE_EQ(CurveGlyph::level(FadeCurve::smooth, 0.25), 0.15625);
}

TEST(FontList, ListsTheSystemFontFirstAndFilters) {
    testsupport::useTheme(AppTheme::dark);
    // A search of blanks filters nothing: it gives each family plus one extra row at the front,
    // the system font.
    const QStringList all = FontList::matches("   ");
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.front(), "");
    EXPECT_EQ(all.size(), FontList::allFamilies().size() + 1);
    const QStringList sys = FontList::matches("sYs");
    ASSERT_FALSE(sys.isEmpty());
    EXPECT_EQ(sys.front(), "");

    std::vector<QString> picks;
    FontList list("", [&](const QString& family) { picks.push_back(family); });
    list.show();
    // Focus is only real in an active window, so the check gives way when the application has
    // none.
    EXPECT_TRUE(list.searchField()->hasFocus() || !QApplication::activeWindow());
    QTest::keyClicks(list.searchField(), "sys");
    QTest::keyClick(list.searchField(), Qt::Key_Return);
    EXPECT_EQ(picks, (std::vector<QString>{""}));
    list.searchField()->setText("no such font anywhere");
    EXPECT_TRUE(list.showsEmptyText());
    QTest::keyClick(list.searchField(), Qt::Key_Return);
    EXPECT_EQ(picks.size(), 1u);  // nothing to pick
}

TEST(FontList, ShowsEachFamilyOnceByItsOwnName) {
    testsupport::useTheme(AppTheme::dark);
    const QStringList all = FontList::matches("");
    QString tagged;  // a family the font database lists once per foundry, if any is installed
    for (const QString& family : QFontDatabase::families()) {
        SCOPED_TRACE(family.toStdString());
        // Qt writes a family that several foundries supply as "Name [Foundry]". Stripping the tag
        // maps those entries to one name, which the list must hold exactly once.
        const QString name = untaggedFamily(family);
        EXPECT_EQ(all.count(name), 1);
        if (name != family) {
            EXPECT_FALSE(all.contains(family));
            // Keeps the first tagged family found, unless URW Gothic is among them, which then
            // takes its place.
            if (tagged.isEmpty() || name == QLatin1String("URW Gothic")) tagged = family;
        }
    }
    // Searched for such a family, picked before under its tagged name: one row, by its own name.
    if (tagged.isEmpty()) return;
    const QString name = untaggedFamily(tagged);
    FontList list(tagged, {});
    list.searchField()->setText(name);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.listed(), QStringList{name});
    EXPECT_FALSE(testsupport::saveScreen(list, "inspector-font-list-foundries").empty());
}

TEST(FontList, OpensScrolledToTheSelectedFamily) {
    testsupport::useTheme(AppTheme::dark);
    const QStringList& families = FontList::allFamilies();
    if (families.size() < 20) GTEST_SKIP() << "too few fonts installed to scroll";
    FontList middle(families[families.size() / 2], {});
    middle.show();
    QApplication::processEvents();
    EXPECT_GT(middle.list()->verticalScrollBar()->value(), 0);
    FontList system("", {});
    system.show();
    QApplication::processEvents();
    EXPECT_EQ(system.list()->verticalScrollBar()->value(), 0);
    // A family that isn't installed has no row to scroll to, so the list stays at the top.
    FontList unknown("No Such Family", {});
    unknown.show();
    QApplication::processEvents();
    EXPECT_EQ(unknown.list()->verticalScrollBar()->value(), 0);
}

TEST(FontList, ClickingARowPicksItsFamily) {
    testsupport::useTheme(AppTheme::dark);
    if (FontList::allFamilies().isEmpty()) GTEST_SKIP() << "no fonts installed";
    const QString family = FontList::allFamilies().front();
    std::vector<QString> picks;
    FontList list(family, [&](const QString& f) { picks.push_back(f); });
    list.show();
    QApplication::processEvents();
    QListView& view = *list.list();
    // Row 0 is the system font, so row 1 is the first of allFamilies. The rectangle is in viewport
    // coordinates, which is why the click goes to the viewport and not to the view.
    const QRect second = view.visualRect(view.model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(picks, (std::vector<QString>{family}));
}

}  // namespace
}  // namespace lumivane
