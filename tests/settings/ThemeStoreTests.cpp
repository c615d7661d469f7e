/*
 * Checks ThemeStore against a real preferences file, real windows and the theme state that the
 * whole process shares. A fixture test stores or picks a theme, turns the desktop light or dark
 * through an environment variable or a D-Bus signal, and compares the stored name, the resolved
 * theme, the signals sent and a pixel grabbed from a window. The active theme,
 * SystemAppearance::shared() and the application palette outlive each test, so a test resolves or
 * sets a theme before it reads colours that depend on the active one. The plain tests need no
 * store: they check theme names, palette values and how the portal's colour scheme is decoded.
 */
#include <stdlib.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "settings/SystemAppearance.h"
#include "settings/ThemeStore.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

// The colour a shown window's background is drawn in.
QColor windowBackground(QWidget& window) {
    // update() only schedules a repaint, so pending events are processed before the grab. The
    // pixel comes from the centre, (120, 80) in a 240 by 160 window, so a widget placed there
    // would be measured instead of the background.
    window.update();
    QCoreApplication::processEvents();
    return window.grab().toImage().pixelColor(window.width() / 2, window.height() / 2);
}

class ThemeStoreTest : public ::testing::Test {
protected:
    // The last argument, 1, lets setenv() replace a value inherited from the shell, so the
    // override starts as light wherever the tests run.
    void SetUp() override { ::setenv(SystemAppearance::overrideVariable, "light", 1); }
    void TearDown() override { ::unsetenv(SystemAppearance::overrideVariable); }

    // Changing an environment variable raises no event, so noticeChange() has to follow for the
    // new value to be taken up.
    void desktopTurns(const char* appearance) {
        ::setenv(SystemAppearance::overrideVariable, appearance, 1);
        SystemAppearance::shared().noticeChange();
    }
    // Reads through a second Preferences on the same file, so the answer does not come from the
    // object the store writes to.
    std::optional<std::string> storedAppearance() { return Preferences(file).stringValue("appearance"); }

    // The order of these three fields matters: the path is built from the folder and the
    // preferences from the path. They are destroyed in reverse, so the folder goes last.
    testsupport::TempFolder folder;
    std::filesystem::path file = folder / "settings.json";
    Preferences preferences{file};
};

// The desktop override is light here, so dark shows that a missing value is not treated as auto.
TEST_F(ThemeStoreTest, NothingStoredMeansDarkAndTimecode) {
    ThemeStore store(preferences);
    EXPECT_EQ(store.theme(), AppTheme::dark);
    EXPECT_EQ(store.resolved(), AppTheme::dark);
    EXPECT_EQ(store.timeStyle(), TimeStyle::timecode);
    // Palette's colour functions go by the active theme, so the store has to be resolved before
    // they are read.
    store.resolve();
    EXPECT_EQ(activeTheme(), AppTheme::dark);
    EXPECT_EQ(Palette::panelColor(), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(Palette::inkColor(0.5).rgb(), QColor(Qt::white).rgb());
    // QColor keeps alpha as a 16-bit integer, where 0.5 has no exact value, hence the tolerance.
    // rgb() leaves alpha out, so the check above covers the colour alone.
    EXPECT_NEAR(Palette::inkColor(0.5).alphaF(), 0.5, 1e-3);
    EXPECT_FALSE(std::filesystem::exists(file));  // reading wrote nothing
}

TEST_F(ThemeStoreTest, AutoFollowsTheDesktopAndPublishesEachChangeOnce) {
    preferences.set("appearance", "auto");
    ThemeStore store(preferences);
    EXPECT_EQ(store.theme(), AppTheme::auto_);
    EXPECT_EQ(store.resolved(), AppTheme::light);
    // For auto_ the answer comes from the desktop, so the same call gives false once the desktop
    // turns dark below.
    EXPECT_TRUE(isLight(AppTheme::auto_));

    QMainWindow window;
    window.resize(240, 160);
    window.show();
    store.resolve();
    EXPECT_EQ(windowBackground(window), QColor(0xF4, 0xF4, 0xF2));

    // The spy is made after the first resolve(), so it counts only what the desktop's changes
    // publish.
    QSignalSpy published(&store, &ThemeStore::resolvedChanged);
    desktopTurns("dark");
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(store.resolved(), AppTheme::dark);
    EXPECT_EQ(activeTheme(), AppTheme::dark);
    EXPECT_FALSE(isLight(AppTheme::auto_));
    EXPECT_EQ(windowBackground(window), QColor(0x11, 0x11, 0x11));

    SystemAppearance::shared().noticeChange();  // no change: nothing more is published
    EXPECT_EQ(published.count(), 1);
    // The file keeps the choice and not its outcome: it still says auto while the resolved theme
    // is dark.
    EXPECT_EQ(storedAppearance(), "auto");
}

TEST_F(ThemeStoreTest, OtherThemesIgnoreTheDesktop) {
    preferences.set("appearance", "amber");
    ThemeStore store(preferences);
    store.resolve();
    QSignalSpy published(&store, &ThemeStore::resolvedChanged);
    // The two opposite values guarantee at least one real change, whatever the shared appearance
    // held before.
    desktopTurns("dark");
    desktopTurns("light");
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(store.resolved(), AppTheme::amber);
    EXPECT_EQ(activeTheme(), AppTheme::amber);
    EXPECT_EQ(Palette::accentColor(), QColor(0xFF, 0xA4, 0x3A));
}

TEST_F(ThemeStoreTest, AnUnknownStoredThemeReadsDarkAndStaysUntilAnotherIsPicked) {
    preferences.set("appearance", "blue");
    ThemeStore store(preferences);
    EXPECT_EQ(store.theme(), AppTheme::dark);
    QSignalSpy resolved(&store, &ThemeStore::resolvedChanged);
    QSignalSpy redraws(&store, &ThemeStore::redrawNeeded);
    store.setTheme(AppTheme::dark);  // the current theme again: no write, no resolve
    // The picked theme is compared with the one in use, dark, and not with the text in the file,
    // so the unknown name survives.
    EXPECT_EQ(storedAppearance(), "blue");
    EXPECT_EQ(resolved.count(), 0);
    EXPECT_EQ(redraws.count(), 0);
}

TEST_F(ThemeStoreTest, PickingLightWritesItAndPaintsMainAndSettingsWindows) {
    ThemeStore store(preferences);
    store.resolve();
    QMainWindow main;
    QWidget settings;
    settings.setWindowTitle("Settings");
    // The cast gives both list elements the type QWidget*, without which the braced list's type
    // could not be deduced.
    for (QWidget* window : {static_cast<QWidget*>(&main), &settings}) {
        window->resize(200, 120);
        window->show();
    }
    QSignalSpy redraws(&store, &ThemeStore::redrawNeeded);
    // No resolve() follows: setTheme() itself stores the name, resolves it and repaints, and the
    // store is handed neither window.
    store.setTheme(AppTheme::light);
    EXPECT_EQ(storedAppearance(), "light");
    EXPECT_EQ(store.resolved(), AppTheme::light);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(windowBackground(main), QColor(0xF4, 0xF4, 0xF2));
    EXPECT_EQ(windowBackground(settings), QColor(0xF4, 0xF4, 0xF2));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    const QPalette qt = QApplication::palette();
    EXPECT_EQ(qt.color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(qt.color(QPalette::Highlight), QColor(0xF0, 0x45, 0x1A));
    EXPECT_EQ(qt.color(QPalette::Disabled, QPalette::Text), QColor(0x98, 0x98, 0x8F));
}

TEST_F(ThemeStoreTest, TimeStyleIsWrittenOnlyWhenItChanges) {
    preferences.set("timeStyle", "frames");
    ThemeStore store(preferences);
    // "frames" names no time style, so it reads as timecode, just as a missing value does.
    EXPECT_EQ(store.timeStyle(), TimeStyle::timecode);
    store.setTimeStyle(TimeStyle::timecode);
    EXPECT_EQ(Preferences(file).stringValue("timeStyle"), "frames");
    // The spy starts after the call that changed nothing, so the two redraws expected below belong
    // to the changes to simple and back to timecode.
    QSignalSpy redraws(&store, &ThemeStore::redrawNeeded);
    store.setTimeStyle(TimeStyle::simple);
    EXPECT_EQ(Preferences(file).stringValue("timeStyle"), "simple");
    store.setTimeStyle(TimeStyle::timecode);
    EXPECT_EQ(Preferences(file).stringValue("timeStyle"), "timecode");
    EXPECT_EQ(redraws.count(), 2);
    EXPECT_EQ(ThemeStore(preferences).timeStyle(), TimeStyle::timecode);
}

TEST(ThemeTest, NamesAndTitles) {
    EXPECT_EQ(title(AppTheme::grey), "Grey");
    EXPECT_EQ(title(AppTheme::auto_), "Auto");
    EXPECT_EQ(appThemeFromRaw("amber"), AppTheme::amber);
    // Raw names match by exact case.
    EXPECT_EQ(appThemeFromRaw("Amber"), std::nullopt);
    EXPECT_EQ(rawValue(AppTheme::auto_), "auto");
    EXPECT_TRUE(isLight(AppTheme::light));
    EXPECT_FALSE(isLight(AppTheme::grey));
}

TEST(PaletteTest, HairlinesAndFixedColours) {
    const std::pair<AppTheme, QColor> hairlines[] = {
        {AppTheme::dark, QColor(0x1F, 0x1F, 0x1F)},
        {AppTheme::grey, QColor(0x31, 0x31, 0x31)},
        {AppTheme::amber, QColor(0x27, 0x20, 0x17)},
        {AppTheme::light, QColor(0xE1, 0xE1, 0xDF)},
    };
    for (const auto& [theme, expected] : hairlines) {
        // The active theme is global, so light is still active when the fixed colours are read
        // after the loop.
        setActiveTheme(theme);
        // Comparing names such as #1f1f1f compares 8-bit channels, so a solid colour held in
        // another form or with finer fractions still matches.
        EXPECT_EQ(Palette::hairlineSolidColor().toRgb().name(), expected.name()) << rawValue(theme);
    }
    for (const AppTheme theme : {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        const Palette& p = Palette::forTheme(theme);
        EXPECT_EQ(p.bg, p.laneAlt);
    }
    EXPECT_EQ(Palette::forTheme(AppTheme::light).strokeAlpha, 0.11);
    EXPECT_EQ(Palette::forTheme(AppTheme::amber).hoverAlpha, 0.075);
    EXPECT_EQ(Palette::clipKindColor(ClipKind::image), QColor(0x3A, 0x5A, 0x80));
    EXPECT_EQ(Palette::clipKindColor(ClipKind::solid), QColor(0x7A, 0x64, 0x28));
    EXPECT_EQ(Palette::meterWarmColor(), QColor(0xF2, 0xC1, 0x4E));

    // Hue 0 at full saturation and value is pure red, so the expected 1, 0 and 0.5 show that an
    // HSV colour is converted to RGB first.
    const RGBA rgba = rgbaComponents(QColor::fromHsvF(0, 1, 1, 0.5));
    EXPECT_NEAR(rgba.r, 1, 1e-4);
    EXPECT_NEAR(rgba.g, 0, 1e-4);
    EXPECT_NEAR(rgba.a, 0.5, 1e-4);
    // A default QColor is invalid, and it is answered with opaque white.
    EXPECT_EQ(rgbaComponents(QColor()), (RGBA{1, 1, 1, 1}));
}

// A session bus of the test's own (a dbus-daemon started here) with a stand-in for the desktop portal on
// it. While the program runs, the portal announces each change of the desktop's colour scheme with
// SettingChanged: with the theme on Auto, the program follows every one; other settings change nothing.
TEST_F(ThemeStoreTest, AutoFollowsThePortalsSettingChangedWhileTheProgramRuns) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) GTEST_SKIP() << "no dbus-daemon here";
    QProcess daemon;
    // Without a fork the daemon stays this QProcess's own child, so terminate() reaches it. It
    // prints its address to standard output, which is read below.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted());
    // The wait for the address has no time limit. It ends with a line of text, or when the daemon
    // exits and nothing more can arrive, which the assertion then reports.
    QString address;
    while (address.isEmpty() && daemon.waitForReadyRead(-1)) address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty()) << daemon.readAllStandardError().toStdString();
    {
        // Two separate connections make each signal travel through the bus, as it would between
        // two programs.
        QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
        QDBusConnection portal = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        ASSERT_TRUE(program.isConnected());
        ASSERT_TRUE(portal.isConnected());
        ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        ::unsetenv(SystemAppearance::overrideVariable);  // the portal decides now
        preferences.set("appearance", "auto");
        ThemeStore store(preferences);
        QMainWindow window;
        window.resize(240, 160);
        window.show();
        store.resolve();
        EXPECT_TRUE(SystemAppearance::shared().followPortal(program));

        const auto announce = [&](const char* group, const char* key, uint scheme) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                             QStringLiteral("org.freedesktop.portal.Settings"),
                                                             QStringLiteral("SettingChanged"));
            // The signal's third argument is a D-Bus variant, so the number is wrapped in
            // QDBusVariant. send() tells only that the message was queued, which is why turnsTo()
            // waits for its effect.
            signal << QString::fromUtf8(group) << QString::fromUtf8(key) << QVariant::fromValue(QDBusVariant(scheme));
            return portal.send(signal);
        };
        const auto turnsTo = [&](AppTheme theme) {
            return testsupport::spinUntil([&] { return store.resolved() == theme; });
        };
        // Settling on light before the spy is made turns the next announcement, dark, into one
        // counted change.
        ASSERT_TRUE(announce("org.freedesktop.appearance", "color-scheme", 2));
        ASSERT_TRUE(turnsTo(AppTheme::light));
        EXPECT_EQ(windowBackground(window), QColor(0xF4, 0xF4, 0xF2));

        QSignalSpy published(&store, &ThemeStore::resolvedChanged);
        ASSERT_TRUE(announce("org.freedesktop.appearance", "color-scheme", 1));
        ASSERT_TRUE(turnsTo(AppTheme::dark));
        EXPECT_EQ(activeTheme(), AppTheme::dark);
        EXPECT_EQ(windowBackground(window), QColor(0x11, 0x11, 0x11));
        EXPECT_EQ(published.count(), 1);

        // Another setting's change, then the scheme back to light: the bus keeps their order, so once
        // light is there the other has been heard, and it changed nothing.
        ASSERT_TRUE(announce("org.freedesktop.appearance", "accent-color", 2));
        ASSERT_TRUE(announce("org.gnome.desktop.interface", "color-scheme", 2));
        ASSERT_TRUE(announce("org.freedesktop.appearance", "color-scheme", 2));
        ASSERT_TRUE(turnsTo(AppTheme::light));
        EXPECT_EQ(published.count(), 2);
        EXPECT_EQ(storedAppearance(), "auto");
    }
    // Qt holds a named connection until disconnectFromBus(), so leaving the block is not enough.
    // The names are released before the daemon stops.
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    daemon.terminate();
    daemon.waitForFinished(-1);
}

TEST(SystemAppearanceTest, ReadsThePortalsColourScheme) {
    // The values are unsigned, as the portal sends them: 1 means dark and 2 light. Anything else
    // gives no answer, which differs from false, "not dark".
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(QVariant(1u)), true);
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(QVariant(2u)), false);
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(QVariant(0u)), std::nullopt);
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(QVariant(7u)), std::nullopt);
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(QVariant("dark")), std::nullopt);
    // The portal's older Read wraps the value in one more variant.
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    // Both wrappers are peeled off before the number is read: variant, variant, then 1, which
    // gives true.
    EXPECT_EQ(SystemAppearance::darkFromColorScheme(nested), true);
}

}  // namespace
}  // namespace lumivane
