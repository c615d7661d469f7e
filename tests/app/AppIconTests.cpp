// The program's icon, built in as the resource "AppIcon".
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include "app/AppIcon.h"
#include "editor/AlertWindow.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/Updates.h"
#include "settings/window/AlertUpdateDriver.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

TEST(AppIcon, TheBuiltInPictureBecomesTheWindowIcon) {
    // Clears the application-wide icon first, so that the icon found below can only come from
    // applyAppIcon.
    QGuiApplication::setWindowIcon(QIcon());
    ASSERT_TRUE(applyAppIcon());
    const QImage picture(QStringLiteral(":/AppIcon"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(256, 256));
    // A rounded square on a clear ground: the corners let the desktop through, the middle does not.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // Pixel indexes run from 0 to 255 in the 256 pixel square, so this is the opposite corner.
    EXPECT_EQ(qAlpha(picture.pixel(255, 255)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(128, 128)), 255);

    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Both images are converted to one format before comparing, so a difference in how they are
    // stored cannot fail the test. The pixel at 128, 128 is opaque, as checked above.
    EXPECT_EQ(icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_ARGB32).pixel(128, 128),
              picture.convertToFormat(QImage::Format_ARGB32).pixel(128, 128));
    // The window icon belongs to the whole application and would otherwise stay set for later
    // tests.
    QGuiApplication::setWindowIcon(QIcon());
}

// The update alert of a running updater, in both themes: offering a version with automatic downloads off
// (the check box unticked) and offering it downloaded with them on (ticked), the program's icon at its
// left.
TEST(AppIcon, TheUpdateAlertShowsItInBothThemes) {
    ASSERT_TRUE(applyAppIcon());
    testsupport::TempFolder folder;
    Preferences preferences(folder / "preferences.json");
    Updates::Options options;
    // Only a pointer is handed over, so the preferences are declared before the updater and
    // outlive it.
    options.preferences = &preferences;
    options.buildFeed = "https://updates.example/feed.xml";
    options.build = "50";
    options.shortVersion = "2.0";
    options.arguments = QStringList{"lumivane"};
    Updates updates(options);
    updates.start();
    ASSERT_TRUE(updates.hasUpdater());
    UpdateItem item;
    item.version = "57";
    item.shortVersion = "2.1";
    item.changes = "\u2022 Faster export\n- Captions keep their style when a clip is trimmed from either end";
    // Scaled here to the 64 by 64 size expected in the alert, to give a reference for its centre
    // pixel.
    const QImage picture = QImage(QStringLiteral(":/AppIcon")).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        // One flag drives both the preference and the kind of offer, so the check box is expected
        // to equal it in each of the four theme and offer pairs.
        for (const bool ready : {false, true}) {
            SCOPED_TRACE(std::string(rawValue(theme)) + (ready ? " ready" : " offered"));
            // Must be set before the alert is made, because the check box state is taken from it.
            preferences.set("updateAutomaticDownloads", ready);
            AlertWindow alert(AlertUpdateDriver::makeAlert(updates.updateAlert(item, ready)));
            alert.show();
            QApplication::processEvents();
            // The name carries both the offer and the theme, as in "update-alert-ready-" plus the
            // theme's raw value, so the four pictures do not overwrite each other.
            EXPECT_FALSE(testsupport::saveScreen(alert, std::string("update-alert-") + (ready ? "ready-" : "offered-") +
                                                            std::string(rawValue(theme)), 1)
                             .empty());
            ASSERT_NE(alert.icon(), nullptr);
            const QImage shown = alert.icon()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            // Checked with ASSERT because the pixel reads below need an image of this size.
            ASSERT_EQ(shown.size(), QSize(64, 64));
            EXPECT_EQ(shown.pixel(32, 32), picture.convertToFormat(QImage::Format_ARGB32).pixel(32, 32));
            EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0) << "the icon's clear corner";
            ASSERT_NE(alert.checkBox(), nullptr);
            EXPECT_EQ(alert.checkBox()->isChecked(), ready);
            alert.close();
        }
    }
    // The theme and the icon are shared by the whole program, so both are put back after the loop.
    testsupport::useTheme(AppTheme::dark);
    QGuiApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace lumivane
