/*
 * Tests the Grade section: its number rows, the look menu with .cube files and the colour wheels.
 * useClips puts clips with given grades into a project and selects them all, the controls are then
 * worked by typing, dragging or menu picks, and gradeOf reads back what the editor stored. Three
 * rules run through the tests: a grade that changes nothing is stored as no grade at all, one
 * gesture makes at most one undo step however many changes it reports, and a row changes just its
 * own field on the selected clips.
 */
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "inspector/ColorWheel.h"
#include "inspector/GradeSection.h"
#include "inspector/MenuField.h"
#include "support/TestScreens.h"
#include "InspectorTestSupport.h"

namespace lumivane {
namespace {

using testsupport::addClip;

class GradeRows : public testsupport::InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        // Needs the prefs made by InspectorTest::SetUp, and comes before the view is first shown
        // in useClips, so that the section starts open.
        prefs->set("inspector.collapsed.Grade", false);
    }
    // Picture clips side by side on two tracks, the grades given, all selected.
    void useClips(const std::vector<std::optional<ColorGrade>>& grades) {
        Project p;
        const Uuid asset = addAsset(p, "Harbour", 60);
        ids.clear();
        for (std::size_t i = 0; i < grades.size(); ++i) {
            // Clips alternate between tracks 0 and 1 and start 10 apart. The reference is used up
            // before the next addClip, which may move the clips in memory.
            Clip& c = addClip(p, videoTrack(p, i % 2), ClipKind::video, 10.0 * i, 4, asset);
            c.grade = grades[i];
            ids.push_back(c.id);
        }
        use(p, UuidSet(ids.begin(), ids.end()));
        if (!view) showView();
        testsupport::settle();
    }
    GradeSection& rows() {
        GradeSection* section = content<GradeSection>("Grade");
        EXPECT_TRUE(section);
        return *section;
    }
    std::optional<ColorGrade> gradeOf(std::size_t i) const { return clipNamed(ids[i]).grade; }
    static void choose(MenuField& field, const QString& item) {
        for (QAction* action : field.itemsMenu()->actions())
            if (action->text() == item) {
                action->trigger();
                testsupport::settle();
                return;
            }
        // Reached only when no item has the text, so a renamed item fails here by name and not
        // later as a grade that didn't change.
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    // Drags the wheel from its centre to `to` (in the wheel's square) and lets go.
    static void drag(ColorWheel& wheel, QPointF to, bool escape = false) {
        const QPointF origin = wheel.wheelRect().topLeft();
        const QPointF centre = origin + QPointF(39, 39);
        testsupport::press(wheel, centre);
        testsupport::moveTo(wheel, centre + QPointF(1, 1));  // under the 2-point threshold
        // Halfway to the target. With several movements the drag can report more than one value,
        // which still has to end as a single undo step.
        testsupport::moveTo(wheel, (centre + origin + to) / 2);
        testsupport::moveTo(wheel, origin + to);
        // Escape goes to the widget that has the focus, as a real key press would, and to the
        // wheel if none has it. The release still follows, so a cancelled drag must ignore it.
        if (escape) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &wheel, Qt::Key_Escape);
        testsupport::release(wheel, origin + to);
        testsupport::settle();
    }
    std::vector<Uuid> ids;
};

TEST_F(GradeRows, NeutralShowsZeroAndTypedValuesRoundHalfAwayFromZero) {
    useClips({std::nullopt});
    GradeSection& g = rows();
    EXPECT_EQ(g.exposureRow()->field()->text(), "+0.00");
    EXPECT_EQ(g.contrastRow()->field()->text(), "0");
    EXPECT_EQ(g.lookMenu()->label(), "None");
    EXPECT_FALSE(g.intensityRow()->isVisible());
    EXPECT_FALSE(view->section("Grade")->marked());
    EXPECT_FALSE(view->section("Grade")->action());

    struct Case {
        ParamRow* row;
        const char* typed;
        double ColorGrade::*field;
        double stored;
        const char* shown;
    };
    // Exposure is kept in hundredths, the other rows here in whole numbers, with halves going away
    // from zero: 12.5 to 13 and -12.5 to -13. 80 is clamped to 50.
    const Case cases[] = {
        {g.exposureRow(), "0.456", &ColorGrade::exposure, 0.46, "+0.46"},
        {g.contrastRow(), "12.5", &ColorGrade::contrast, 13, "13"},
        {g.contrastRow(), "-12.5", &ColorGrade::contrast, -13, "-13"},
        {g.temperatureRow(), "80", &ColorGrade::temperature, 50, "50"},
        {g.tintRow(), "-7.4", &ColorGrade::tint, -7, "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = undoSteps();
        type(*c.row, c.typed);
        testsupport::settle();
        ASSERT_TRUE(gradeOf(0));
        EXPECT_DOUBLE_EQ((*gradeOf(0)).*c.field, c.stored);
        EXPECT_EQ(c.row->field()->text(), c.shown);
        EXPECT_EQ(undoSteps(), before + 1);
    }
    EXPECT_TRUE(view->section("Grade")->marked());

    // "Reset": one step back to no grade.
    const std::size_t before = undoSteps();
    ASSERT_TRUE(view->section("Grade")->action());
    view->section("Grade")->action()->run();
    testsupport::settle();
    EXPECT_FALSE(gradeOf(0));
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_FALSE(view->section("Grade")->marked());
}

TEST_F(GradeRows, ARowChangesOnlyItsOwnFieldOnEveryClip) {
    ColorGrade warm;
    warm.temperature = 20;
    ColorGrade bright;
    bright.exposure = 0.5;
    bright.look = "Pastel";
    useClips({warm, bright, std::nullopt});
    type(*rows().saturationRow(), "-100");
    testsupport::settle();
    // Each expected grade has just the saturation replaced and keeps the clip's other values, so a
    // row that wrote one whole grade to all clips would fail here.
    ColorGrade warmAfter = warm;
    warmAfter.saturation = -100;
    ColorGrade brightAfter = bright;
    brightAfter.saturation = -100;
    ColorGrade plainAfter;
    plainAfter.saturation = -100;
    EXPECT_EQ(gradeOf(0), warmAfter);
    EXPECT_EQ(gradeOf(1), brightAfter);
    EXPECT_EQ(gradeOf(2), plainAfter);
    EXPECT_EQ(undoSteps(), 1u);
    // Back to 0: the clip whose grade then changes nothing loses it; the others keep theirs.
    type(*rows().saturationRow(), "0");
    EXPECT_EQ(gradeOf(0), warm);
    EXPECT_EQ(gradeOf(1), bright);
    EXPECT_FALSE(gradeOf(2));
}

TEST_F(GradeRows, LookMenuSetsAndRemovesTheLook) {
    useClips({std::nullopt});
    GradeSection& g = rows();
    const QList<QAction*> items = g.lookMenu()->itemsMenu()->actions();
    QStringList names;
    for (QAction* a : items)
        if (!a->isSeparator()) names << a->text();
    EXPECT_EQ(names, (QStringList{"None", "Warm film", "Golden hour", "Film print", "Teal and orange", "Pastel",
                                  "Bleach bypass", "Mono", "Cool night", QString::fromUtf8("Load .cube\u2026")}));

    choose(*g.lookMenu(), "Mono");
    ASSERT_TRUE(gradeOf(0));
    EXPECT_EQ(gradeOf(0)->look, "Mono");
    EXPECT_DOUBLE_EQ(gradeOf(0)->lookIntensity, 1);
    EXPECT_TRUE(g.intensityRow()->isVisible());
    EXPECT_EQ(g.intensityRow()->field()->text(), "100%");
    EXPECT_EQ(g.lookMenu()->label(), "Mono");
    // The percent is rounded first, 75.5 to 76, and then stored as a fraction, 0.76.
    type(*g.intensityRow(), "75.5");
    EXPECT_DOUBLE_EQ(gradeOf(0)->lookIntensity, 0.76);

    // The intensity of 0.76 set above doesn't keep the grade alive once the look is gone.
    choose(*g.lookMenu(), "None");
    EXPECT_FALSE(gradeOf(0));  // nothing else was set: the grade goes
    EXPECT_FALSE(g.intensityRow()->isVisible());
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(GradeRows, CubeFilesAreReadBeforeTheyAreStored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path text = std::filesystem::path(dir.path().toStdString()) / "x.cube";
    // The temporary stream is closed at the end of this statement, so the text is written before
    // the menu reads it. The block below does the same for the other file.
    std::ofstream(text) << "these are notes, not a table\n";
    const std::filesystem::path good = std::filesystem::path(dir.path().toStdString()) / "Night.v2.cube";
    {
        std::ofstream out(good);
        out << "LUT_3D_SIZE 2\n";
        // Eight rows fill a table of 2 × 2 × 2 that maps each colour to itself. The first column
        // changes fastest, as the format wants: i = 1 writes 1 0 0, i = 6 writes 0 1 1.
        for (int i = 0; i < 8; ++i) out << (i & 1) << ' ' << ((i >> 1) & 1) << ' ' << ((i >> 2) & 1) << '\n';
    }
    ColorGrade graded;
    graded.contrast = 10;
    useClips({graded});
    GradeSection& g = rows();

    dialogs->cubeAnswer = text;
    choose(*g.lookMenu(), QString::fromUtf8("Load .cube\u2026"));
    EXPECT_EQ(gradeOf(0), graded);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(editor->importError(), "\u201Cx.cube\u201D isn't a 3D .cube LUT this app can read.");

    // Clears the error left by the file before, so that the check after the cancel can't fail
    // because of it.
    editor->setImportError(std::nullopt);
    dialogs->cubeAnswer.reset();  // cancelled
    choose(*g.lookMenu(), QString::fromUtf8("Load .cube\u2026"));
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(editor->importError());

    dialogs->cubeAnswer = good;
    choose(*g.lookMenu(), QString::fromUtf8("Load .cube\u2026"));
    ASSERT_TRUE(gradeOf(0));
    // The full path is stored as the look, while the menu shows the name without its last
    // extension: Night.v2.cube becomes Night.v2.
    EXPECT_EQ(gradeOf(0)->look, good.string());
    EXPECT_DOUBLE_EQ(gradeOf(0)->contrast, 10);
    EXPECT_EQ(g.lookMenu()->label(), "Night.v2");
    EXPECT_EQ(dialogs->cubePanels, 3);
}

TEST_F(GradeRows, WheelDragsAreOneStepEach) {
    struct Case {
        const char* name;
        QPointF to;  // in the wheel's square; the centre is (39, 39), the radius 31
        WheelPoint point;
    };
    // An offset from the centre is divided by the radius 31: 15.5 gives 0.5 and 10.23 gives 0.33.
    // 300 would be more than 8 radii out and is held at 1. 1.8 is about 0.06 of the radius, near
    // enough to the centre to count as 0.
    const Case cases[] = {
        {"far right, held on the rim", {300, 39}, {1.0, 0.0}},
        {"down is positive", {39, 39 + 15.5}, {0.0, 0.5}},
        {"inside the dead zone", {39 + 1.8, 39}, {0, 0}},
        {"hundredths", {39 + 10.23, 39 - 3.1}, {0.33, -0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useClips({std::nullopt});
        const std::size_t before = undoSteps();
        ColorWheel& midtones = *rows().wheel(1);
        drag(midtones, c.to);
        const WheelPoint stored = gradeOf(0).value_or(ColorGrade{}).midtones;
        EXPECT_DOUBLE_EQ(stored.x, c.point.x);
        EXPECT_DOUBLE_EQ(stored.y, c.point.y);
        EXPECT_EQ(undoSteps(), before + (stored == WheelPoint{} ? 0 : 1));
        EXPECT_FALSE(midtones.dragging());
        EXPECT_EQ(midtones.point(), stored);
    }
}

TEST_F(GradeRows, DoubleClickResetsAndEscapeCancels) {
    ColorGrade tinted;
    tinted.shadows = {0.3, -0.2};
    useClips({tinted});
    ColorWheel& shadows = *rows().wheel(0);
    EXPECT_TRUE(shadows.active());
    EXPECT_EQ(shadows.toolTip(), "Drag to tint shadows. Double-click to reset.");

    // Escape during a drag: back as it was, no step; the rest of the drag does nothing.
    drag(shadows, {60, 60}, true);
    EXPECT_EQ(gradeOf(0), tinted);
    EXPECT_EQ(undoSteps(), 0u);

    const QPointF centre = shadows.wheelRect().center();
    QTest::mouseDClick(&shadows, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    testsupport::settle();
    // The shadows were the grade's only change, so resetting them removes the grade.
    EXPECT_FALSE(gradeOf(0));
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_FALSE(shadows.active());
    // On a centred wheel too it is one change and one end: no step, since nothing changed.
    QTest::mouseDClick(&shadows, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    testsupport::settle();
    EXPECT_EQ(undoSteps(), 1u);
    // One undo is enough to bring the tint back, so the second double-click has really added
    // nothing.
    editor->undo();
    EXPECT_EQ(gradeOf(0), tinted);

    // From the keyboard: Right moves by a hundredth, Delete resets; one step each.
    shadows.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&shadows, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(gradeOf(0)->shadows.x, 0.31);
    QTest::keyClick(&shadows, Qt::Key_Delete);
    EXPECT_FALSE(gradeOf(0));
}

TEST_F(GradeRows, Screens) {
    ColorGrade look;
    look.look = "Teal and orange";
    look.lookIntensity = 0.75;
    look.exposure = 0.35;
    look.contrast = 12;
    look.midtones = {0.4, -0.3};
    look.highlights = {-0.2, 0.5};
    useClips({look});
    view->resize(320, 760);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        testsupport::settle();
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        // The same view is saved in both themes; the test asks that each save gave a result, not
        // how it looks.
        EXPECT_FALSE(testsupport::saveScreen(*view, "inspector-grade-look" + suffix).empty());
    }
}

}  // namespace
}  // namespace lumivane
