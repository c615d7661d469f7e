#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

#include <gtest/gtest.h>

#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/IconButton.h"
#include "settings/LineIcon.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/Shadow.h"
#include "settings/Splitter.h"
#include "settings/SymbolRegistry.h"
#include "settings/ThemeStore.h"
#include "settings/ThemedScrollBars.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using testsupport::enter;
using testsupport::leave;
using testsupport::renderAlone;
using testsupport::strongestAlpha;

// A move of the pointer with the left button held, to a point that need not be a whole pixel.
void dragTo(QWidget& widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

TEST(ShadowTest, BlursTheShapesAlphaByHalfItsRadiusAndMovesIt) {
    // A 40-point square's shadow of radius 10 on a clear picture, once in place and once 4 points down.
    const auto shadowOf = [](QPointF offset, double ratio) {
        QImage picture(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const QRectF square(30, 30, 40, 40);
        paintShadow(painter, square, 10, QColor(0, 0, 0, 77), offset, QStringLiteral("test-square"),
                    [square](QPainter& shape) { shape.fillRect(square, Qt::black); });
        painter.end();
        return picture;
    };
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage still = shadowOf({0, 0}, ratio);
        const auto alpha = [ratio](const QImage& image, double x, double y) {
            return qAlpha(image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
        };
        EXPECT_NEAR(alpha(still, 50, 50), 77, 1) << "the colour's alpha inside the shape";
        EXPECT_NEAR(alpha(still, 30, 50), 77 / 2, 5) << "half at the edge";
        const int above = static_cast<int>(24 * ratio), below = still.height() - 1 - above;
        EXPECT_EQ(qAlpha(still.pixel(still.width() / 2, above)), qAlpha(still.pixel(still.width() / 2, below)))
            << "no offset: even on both sides";
        EXPECT_GT(alpha(still, 50, 25), 0);
        EXPECT_EQ(alpha(still, 50, 14), 0) << "gone past the radius and a half";
        const QImage dropped = shadowOf({0, 4}, ratio);
        EXPECT_EQ(alpha(dropped, 50, 79), alpha(still, 50, 75)) << "moved 4 down";
        EXPECT_GT(alpha(dropped, 50, 74), alpha(dropped, 50, 26));
    }
}

TEST(HairlineTest, OnePointThickAndStretched) {
    testsupport::useTheme(AppTheme::dark);
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* line = new Hairline(false, true);
    column->addWidget(line);
    column->addStretch();
    panel.resize(200, 50);
    panel.show();
    EXPECT_EQ(line->height(), 1);
    EXPECT_EQ(line->width(), 200);
    EXPECT_EQ(renderAlone(*line).pixelColor(100, 0), QColor(0x1F, 0x1F, 0x1F));
    const QColor plain = Hairline::color(false);
    EXPECT_EQ(plain.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(plain.alphaF(), 0.085, 0.002);
    EXPECT_EQ(Hairline(true).sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Two panels side by side (or stacked) with a splitter between them.
struct SplitPanels {
    explicit SplitPanels(bool vertical) {
        window.resize(400, 300);
        auto* content = new QWidget;
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new QWidget);  // something above, so window and local coordinates differ
        outer->addWidget(content, 1);
        QBoxLayout* row = vertical ? static_cast<QBoxLayout*>(new QHBoxLayout(content)) : new QVBoxLayout(content);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(0);
        first = new QWidget;
        splitter = new Splitter(vertical, [this](double at) { reported.push_back(at); });
        second = new QWidget;  // made after the splitter: it must still lie under the hit area
        row->addWidget(first, 1);
        row->addWidget(splitter);
        row->addWidget(second, 1);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout* outer = new QVBoxLayout(&window);
    QWidget* first = nullptr;
    Splitter* splitter = nullptr;
    QWidget* second = nullptr;
    std::vector<double> reported;
};

TEST(SplitterTest, HitAreaLiesOverBothNeighbours) {
    SplitPanels panels(true);
    QWidget* hit = panels.splitter->hitArea();
    EXPECT_EQ(panels.splitter->width(), 1);
    EXPECT_EQ(hit->width(), Splitter::hitThickness);
    EXPECT_EQ(hit->geometry().center().x(), panels.splitter->geometry().center().x());
    QWidget* content = panels.splitter->parentWidget();
    const int y = panels.splitter->geometry().center().y();
    EXPECT_EQ(content->childAt(panels.splitter->x() - 4, y), hit);
    EXPECT_EQ(content->childAt(panels.splitter->x() + 4, y), hit);
    EXPECT_EQ(content->childAt(panels.splitter->x() + 6, y), panels.second);
}

TEST(SplitterTest, ReportsThePointersWindowPositionAtEveryStep) {
    for (const bool vertical : {true, false}) {
        SplitPanels panels(vertical);
        QWidget* hit = panels.splitter->hitArea();
        const QPoint start = hit->rect().center();
        const auto along = [&](double distance) {
            return vertical ? QPointF(start.x() + distance, start.y()) : QPointF(start.x(), start.y() + distance);
        };
        QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, start);
        dragTo(*hit, along(0.6));  // under 1 point: not yet a drag
        EXPECT_TRUE(panels.reported.empty());
        EXPECT_FALSE(panels.splitter->dragging());

        std::vector<double> expected;
        for (const double distance : {3.0, 12.0, -20.0}) {
            dragTo(*hit, along(distance));
            const QPointF inWindow = hit->mapTo(&panels.window, along(distance));
            expected.push_back(vertical ? inWindow.x() : inWindow.y());
        }
        EXPECT_EQ(panels.reported, expected) << (vertical ? "vertical" : "horizontal");
        EXPECT_TRUE(panels.splitter->dragging());
        EXPECT_NEAR(panels.splitter->lineColor().alphaF(), 0.45, 0.01);
        QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, along(-20).toPoint());
        EXPECT_FALSE(panels.splitter->dragging());
    }
}

TEST(SplitterTest, InertLetsThePointerThrough) {
    SplitPanels panels(true);
    QWidget* hit = panels.splitter->hitArea();

    enter(*hit);
    EXPECT_TRUE(panels.splitter->hovering());
    EXPECT_EQ(hit->cursor().shape(), Qt::SplitHCursor);
    panels.splitter->setInert(true);  // while the pointer rests on the splitter
    EXPECT_FALSE(panels.splitter->hovering());
    EXPECT_FALSE(hit->testAttribute(Qt::WA_SetCursor));

    leave(*hit);
    enter(*hit);
    EXPECT_FALSE(panels.splitter->hovering());
    QWidget* content = panels.splitter->parentWidget();
    EXPECT_EQ(content->childAt(panels.splitter->x() + 3, hit->geometry().center().y()), panels.second);

    const QPoint start = hit->rect().center();
    QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, start);
    dragTo(*hit, start + QPointF(15, 0));
    QTest::mouseRelease(hit, Qt::LeftButton, Qt::NoModifier, start + QPoint(15, 0));
    EXPECT_TRUE(panels.reported.empty());

    panels.splitter->setInert(false);
    enter(*hit);
    EXPECT_TRUE(panels.splitter->hovering());
    QTest::mousePress(hit, Qt::LeftButton, Qt::NoModifier, start);
    dragTo(*hit, start + QPointF(15, 0));
    EXPECT_EQ(panels.reported.size(), 1u);
}

TEST(IconButtonTest, DrawsActiveHoveredAndDisabledStates) {
    testsupport::useTheme(AppTheme::dark);
    int clicks = 0;
    IconButton button("stop.fill", 40, "Stop (Space)", [&] { ++clicks; });
    button.show();
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.toolTip(), "Stop (Space)");
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    const QPoint edge(3, 20);  // inside the rounded square, away from the symbol
    EXPECT_EQ(qAlpha(renderAlone(button).pixel(edge)), 0);
    const QColor resting = renderAlone(button).pixelColor(20, 20);  // the symbol, in dim text
    EXPECT_EQ(resting.rgb(), Palette::textDimColor().rgb());

    button.setActive(true);
    EXPECT_NEAR(renderAlone(button).pixelColor(edge).alphaF(), 0.1, 0.01);
    EXPECT_EQ(renderAlone(button).pixelColor(20, 20).rgb(), Palette::textColor().rgb());
    const int enabledAlpha = strongestAlpha(renderAlone(button));
    button.setEnabled(false);
    EXPECT_NEAR(strongestAlpha(renderAlone(button)), enabledAlpha * IconButton::disabledOpacity, 2);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    button.setEnabled(true);
    button.setActive(false);
    enter(button);
    EXPECT_TRUE(button.hovering());
    ASSERT_TRUE(testsupport::spinUntil([&] {
        return std::abs(renderAlone(button).pixelColor(edge).alphaF() - 0.07) < 0.01;
    }, 60000));
    leave(button);
    EXPECT_FALSE(button.hovering());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(GlyphTest, LineIconsSymbolsAndUnknownNames) {
    EXPECT_EQ(LineIcon::names.size(), 11u);
    EXPECT_TRUE(LineIcon::path("teapot", QRectF(0, 0, 16, 16)).isEmpty());
    const QPainterPath trash = LineIcon::path("trash", QRectF(0, 0, 32, 32));
    EXPECT_EQ(trash.boundingRect(), QRectF(5, 6, 22, 21));  // the grid doubled
    const QPainterPath moved = LineIcon::path("trash", QRectF(100, 50, 32, 32));
    EXPECT_EQ(moved.boundingRect(), QRectF(105, 56, 22, 21));

    const auto drawn = [](const char* symbol) {
        Glyph glyph(symbol, 20);
        glyph.resize(glyph.sizeHint());
        glyph.setColor(QColor(Qt::red));
        return strongestAlpha(renderAlone(glyph)) > 200;
    };
    for (const auto name : LineIcon::names) EXPECT_TRUE(drawn(std::string(name).c_str())) << name;
    for (const auto name : SymbolRegistry::names()) EXPECT_TRUE(drawn(std::string(name).c_str())) << name;
    EXPECT_TRUE(drawn("solid"));
    EXPECT_TRUE(drawn("textformat"));
    EXPECT_FALSE(drawn("folder.badge.questionmark"));
    EXPECT_FALSE(Glyph::isKnown("folder.badge.questionmark"));
    EXPECT_EQ(Glyph::frameSize("solid", 20), QSizeF(23, 17.2));
    EXPECT_EQ(Glyph::frameSize("eye", 20), QSizeF(24, 24));
}

TEST(PillButtonTest, VariantsHoverAndDisabled) {
    testsupport::useTheme(AppTheme::dark);
    int presses = 0;
    PillButton plain("Cancel", false, false, [&] { ++presses; });
    PillButton large("Queue", false, true);
    PillButton prominent("Export", true, false);
    plain.resize(plain.sizeHint());
    EXPECT_EQ(plain.sizeHint().height(), 28);
    EXPECT_NEAR(large.sizeHint().width() - PillButton("Queue", false, false).sizeHint().width(), 6, 1);

    EXPECT_NEAR(plain.restingFill().alphaF(), 0.08, 0.005);
    EXPECT_NEAR(plain.hoveredFill().alphaF(), 0.14, 0.005);
    EXPECT_EQ(large.hoveredFill(), Palette::buttonHoverColor());
    EXPECT_EQ(prominent.restingFill(), Palette::textColor());
    EXPECT_LT(prominent.hoveredFill().lightnessF(), prominent.restingFill().lightnessF());

    prominent.resize(prominent.sizeHint());
    const QImage prominentPicture = renderAlone(prominent);
    EXPECT_EQ(prominentPicture.pixelColor(prominent.width() / 2, 0).rgb(), Palette::textColor().rgb());  // no outline

    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    plain.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&plain, Qt::Key_Space);
    EXPECT_EQ(presses, 2);

    const int enabledAlpha = strongestAlpha(renderAlone(plain));
    plain.setEnabled(false);
    EXPECT_NEAR(strongestAlpha(renderAlone(plain)), enabledAlpha * PillButton::disabledOpacity, 2);
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
}

TEST(PillButtonTest, ShortcutPressesItOnlyWhileEnabled) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    int presses = 0;
    auto* cancel = new PillButton("Cancel", false, false, [&] { ++presses; });
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addWidget(cancel);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::spinUntil([&] { return presses == 1; }, 60000));  // a shortcut presses visibly first

    cancel->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    bool waited = false;
    QTimer::singleShot(300, [&] { waited = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return waited; }, 60000));
    EXPECT_EQ(presses, 1);
}

// A themed area's bars are drawn in the ink of the theme in force, and follow every later change of
// theme by themselves: views that outlive a change (the library, the inspector) keep the theme's bars.
TEST(ThemedScrollBarsTest, TheBarsFollowEveryChangeOfTheme) {
    ThemeStore& themes = ThemeStore::shared();
    themes.setTheme(AppTheme::dark);
    testsupport::useTheme(AppTheme::dark);
    QScrollArea area;
    themeScrollBars(area);
    themeScrollBars(area);  // a second call follows the theme no differently
    const auto handleInk = [] {
        const QColor ink = Palette::inkColor(0.2);
        return QStringLiteral("rgba(%1, %2, %3,").arg(ink.red()).arg(ink.green()).arg(ink.blue());
    };
    const QString dark = area.verticalScrollBar()->styleSheet();
    EXPECT_TRUE(dark.contains(handleInk())) << dark.toStdString();
    themes.setTheme(AppTheme::light);
    const QString light = area.verticalScrollBar()->styleSheet();
    EXPECT_NE(light, dark);
    EXPECT_TRUE(light.contains(handleInk())) << light.toStdString();
    EXPECT_TRUE(area.horizontalScrollBar()->styleSheet().contains(handleInk()));
    themes.setTheme(AppTheme::dark);
    EXPECT_EQ(area.verticalScrollBar()->styleSheet(), dark);
    testsupport::useTheme(AppTheme::dark);
}

}  // namespace
}  // namespace lumivane
