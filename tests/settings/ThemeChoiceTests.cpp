#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "settings/RightHalf.h"
#include "settings/ThemeChoice.h"
#include "settings/ThemePreview.h"
#include "settings/ThemeStore.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using testsupport::renderAlone;

TEST(ThemeChoiceTest, AutoTileShowsLightLeftAndDarkRight) {
    testsupport::useTheme(AppTheme::dark);
    ThemeChoice tile(AppTheme::auto_, true, {});
    tile.resize(200, tile.sizeHint().height());
    const QImage picture = renderAlone(tile);
    const QRectF area = tile.pictureRect();
    const auto probe = [&](double fx, double fy) {
        return picture.pixelColor(QPointF(area.x() + fx * area.width(), area.y() + fy * area.height()).toPoint());
    };
    // Background between the library and the viewer, and between the viewer and the inspector.
    EXPECT_EQ(probe(0.25, 0.3), QColor(0xE3, 0xE3, 0xE0));
    EXPECT_EQ(probe(0.745, 0.3), QColor(0x0A, 0x0A, 0x0A));
    // The playhead at 0.36 of the width, in the light accent (left half).
    const int playheadX = static_cast<int>(area.x() + 0.36 * area.width() + 0.75);  // the 1.5-wide line's middle
    EXPECT_EQ(picture.pixelColor(playheadX, static_cast<int>(area.y() + 0.95 * area.height())),
              QColor(0xF0, 0x45, 0x1A));
    // Split exactly at the middle of the picture.
    const int middle = static_cast<int>(RightHalf::of(area).left());
    EXPECT_EQ(picture.pixelColor(middle - 1, static_cast<int>(area.y() + 0.03 * area.height())),
              QColor(0xF4, 0xF4, 0xF2));
    EXPECT_EQ(picture.pixelColor(middle + 1, static_cast<int>(area.y() + 0.03 * area.height())),
              QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(tile.ringColor(), Palette::accentColor());
    EXPECT_EQ(RightHalf::of(QRectF(10, 0, 100, 40)), QRectF(60, 0, 50, 40));
}

TEST(ThemeChoiceTest, RingFollowsSelectionAndHover) {
    testsupport::useTheme(AppTheme::grey);
    ThemeChoice selected(AppTheme::grey, true, {});
    ThemeChoice other(AppTheme::light, false, {});
    EXPECT_EQ(other.ringColor().alpha(), 0);
    testsupport::enter(other);
    EXPECT_TRUE(other.hovering());
    EXPECT_NEAR(other.ringColor().alphaF(), 0.25, 0.01);
    testsupport::leave(other);
    EXPECT_EQ(other.ringColor().alpha(), 0);
    testsupport::enter(selected);
    EXPECT_EQ(selected.ringColor(), QColor(0xFF, 0x4A, 0x1C));
    EXPECT_TRUE(selected.isChecked());
    EXPECT_EQ(selected.text(), "Grey");
}

TEST(ThemeChoiceTest, ClickingTheSelectedTilePicksAgainAndWritesNothing) {
    testsupport::TempFolder folder;
    Preferences preferences(folder / "settings.json");
    ThemeStore store(preferences);
    std::vector<AppTheme> picked;
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    std::vector<ThemeChoice*> tiles;
    for (const AppTheme theme : {AppTheme::auto_, AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        tiles.push_back(new ThemeChoice(theme, theme == store.theme(), [&, theme] {
            picked.push_back(theme);
            store.setTheme(theme);
        }));
        layout->addWidget(tiles.back());
    }
    row.resize(520, 100);
    row.show();

    QTest::mouseClick(tiles[1], Qt::LeftButton);  // Dark, already chosen
    EXPECT_EQ(picked, std::vector<AppTheme>{AppTheme::dark});
    EXPECT_FALSE(preferences.contains("appearance"));
    EXPECT_TRUE(tiles[1]->isChecked());  // a click does not toggle the tile itself

    tiles[3]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tiles[3], Qt::Key_Space);  // Amber from the keyboard
    EXPECT_EQ(preferences.stringValue("appearance"), "amber");
}

TEST(ThemePreviewTest, ScalesWithItsArea) {
    QImage small(100, 60, QImage::Format_ARGB32_Premultiplied);
    QImage large(400, 240, QImage::Format_ARGB32_Premultiplied);
    for (QImage* image : {&small, &large}) {
        QPainter painter(image);
        ThemePreview::paint(painter, QRectF(QPointF(), image->size()), Palette::forTheme(AppTheme::amber));
    }
    // The viewer is black at the same fraction of either size; the top bar is the panel colour.
    EXPECT_EQ(small.pixelColor(50, 25), QColor(Qt::black));
    EXPECT_EQ(large.pixelColor(200, 100), QColor(Qt::black));
    EXPECT_EQ(small.pixelColor(30, 2), QColor(0x18, 0x12, 0x0A));
    EXPECT_EQ(large.pixelColor(120, 8), QColor(0x18, 0x12, 0x0A));
}

}  // namespace
}  // namespace lumivane
