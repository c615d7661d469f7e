#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace lumivane {

// The theme choices, in the order the theme chooser shows them. `auto_` (spelled with an underscore,
// since `auto` is a C++ keyword; its raw value is "auto") follows the desktop's light or dark
// appearance; the other four are drawn as they are.
enum class AppTheme { auto_, dark, grey, amber, light };

// "auto", "dark", "grey", "amber", "light".
std::string_view rawValue(AppTheme theme);
// The theme of a raw value; none for any other text.
std::optional<AppTheme> appThemeFromRaw(std::string_view raw);
// The raw value with its first letter upper-cased: "Auto", "Dark", "Grey", "Amber", "Light".
QString title(AppTheme theme);
// True for light, and for auto while the desktop is not dark.
bool isLight(AppTheme theme);
// The theme drawn for a choice: auto becomes dark or light after the desktop, the others themselves.
AppTheme resolvedTheme(AppTheme theme);

// The process-wide theme that every palette accessor reads: dark, grey, amber or light, never auto.
// At the first read, it is resolved from the stored "appearance" preference (missing or unknown means
// dark); from then on ThemeStore::resolve sets it. Main thread only.
AppTheme activeTheme();
void setActiveTheme(AppTheme theme);

}  // namespace lumivane
