#include "settings/ThemeStore.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <string>

#include "model/TimeText.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "settings/SystemAppearance.h"

namespace lumivane {

namespace {

std::optional<AppTheme> storedTheme(const Preferences& preferences) {
    const auto stored = preferences.stringValue(ThemeStore::appearanceKey);
    return stored ? appThemeFromRaw(*stored) : std::nullopt;
}

}  // namespace

ThemeStore& ThemeStore::shared() {
    static ThemeStore* instance = new ThemeStore(Preferences::shared());  // lives as long as the program
    return *instance;
}

ThemeStore::ThemeStore(Preferences& preferences, QObject* parent) : QObject(parent), preferences_(preferences) {
    theme_ = storedTheme(preferences_).value_or(AppTheme::dark);
    resolved_ = resolvedTheme(theme_);
    timeStyle_ = timeStyleFromSetting(preferences_.stringValue(timeStyleKey));
    connect(&SystemAppearance::shared(), &SystemAppearance::changed, this, &ThemeStore::resolve);
}

void ThemeStore::setTheme(AppTheme theme) {
    const AppTheme old = theme_;
    theme_ = theme;
    emit themeChanged();
    if (theme_ == old) return;
    preferences_.set(appearanceKey, std::string(rawValue(theme_)));
    resolve();
}

void ThemeStore::setTimeStyle(TimeStyle style) {
    const TimeStyle old = timeStyle_;
    timeStyle_ = style;
    emit timeStyleChanged();
    if (timeStyle_ == old) return;
    preferences_.set(timeStyleKey, std::string(rawValue(timeStyle_)));
    emit redrawNeeded();
}

void ThemeStore::resolve() {
    const AppTheme r = resolvedTheme(theme_);
    activeTheme();  // the lazy first read must not overwrite what is set here later
    setActiveTheme(r);
    if (resolved_ != r) {
        resolved_ = r;
        emit resolvedChanged();
    }
    applyAppearance();
}

void ThemeStore::applyAppearance() {
    SystemAppearance::shared();  // reads the desktop palette before ours replaces it
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(qtPalette(activeTheme()));
        for (QWidget* window : QApplication::topLevelWidgets()) window->update();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setPalette(qtPalette(activeTheme()));
    }
    emit redrawNeeded();
}

QPalette ThemeStore::qtPalette(AppTheme theme) {
    const Palette& p = Palette::forTheme(theme);
    const QColor panel = Palette::color(p.panel);
    const QColor text = Palette::color(p.text);
    const QColor faint = Palette::color(p.textFaint);
    QPalette palette(Palette::color(p.button), panel);  // derives the bevel shades from the button
    palette.setColor(QPalette::Window, panel);
    palette.setColor(QPalette::Base, Palette::color(p.field));
    palette.setColor(QPalette::AlternateBase, Palette::color(p.lane));
    palette.setColor(QPalette::ToolTipBase, Palette::color(p.raised));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                            QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, Palette::color(p.accent));
    palette.setColor(QPalette::HighlightedText, Palette::color(p.onText));
    palette.setColor(QPalette::Link, Palette::color(p.accent));
    palette.setColor(QPalette::PlaceholderText, faint);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    return palette;
}

}  // namespace lumivane
