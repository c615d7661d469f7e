#include "settings/AppTheme.h"

#include <array>

#include "platform/prefs/Preferences.h"
#include "settings/SystemAppearance.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

constexpr std::array<std::string_view, 5> rawValues{"auto", "dark", "grey", "amber", "light"};

std::optional<AppTheme>& active() {
    static std::optional<AppTheme> theme;
    return theme;
}

}  // namespace

std::string_view rawValue(AppTheme theme) { return rawValues[static_cast<std::size_t>(theme)]; }

std::optional<AppTheme> appThemeFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == raw) return static_cast<AppTheme>(i);
    return std::nullopt;
}

QString title(AppTheme theme) {
    QString text = QString::fromUtf8(rawValue(theme).data(), rawValue(theme).size());
    text[0] = text[0].toUpper();
    return text;
}

bool isLight(AppTheme theme) { return resolvedTheme(theme) == AppTheme::light; }

AppTheme resolvedTheme(AppTheme theme) {
    if (theme != AppTheme::auto_) return theme;
    return systemIsDark() ? AppTheme::dark : AppTheme::light;
}

AppTheme activeTheme() {
    auto& theme = active();
    if (!theme) {
        const auto stored = Preferences::shared().stringValue(ThemeStore::appearanceKey);
        theme = resolvedTheme(appThemeFromRaw(stored.value_or("")).value_or(AppTheme::dark));
    }
    return *theme;
}

void setActiveTheme(AppTheme theme) { active() = resolvedTheme(theme); }

}  // namespace lumivane
