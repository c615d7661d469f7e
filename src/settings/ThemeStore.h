#pragma once

#include <QObject>

#include "model/Enums.h"
#include "settings/AppTheme.h"

class QPalette;

namespace lumivane {

class Preferences;

// The person's theme and time style, kept under the preferences "appearance" and "timeStyle" (this store
// is their only writer, and writes only when a value changes: reading never writes, so an unknown stored
// value stays until the person picks a theme).
//
//   theme      the choice; a missing or unknown "appearance" reads as dark
//   resolved   the theme drawn: dark, grey, amber or light (auto resolved after the desktop)
//   timeStyle  "simple" is simple, anything else timecode (the model's timeStyleFromSetting)
//
// Setting `theme` to another value writes it and resolves: activeTheme() follows, `resolved` is
// published when it differs, and the appearance is applied. A desktop appearance change resolves
// again, which only changes anything under auto. Making a store resolves nothing: the main window
// calls applyAppearance() when it is set up.
//
// Applying the appearance puts the whole application on the Fusion style with a QPalette made from the
// resolved theme (see qtPalette), so that Qt's own controls, menus and dialogs draw in it, and every
// window is repainted: panels read the palette accessors as they paint, nothing is rebuilt.
//
// Published state: themeChanged and timeStyleChanged on every assignment, resolvedChanged only when
// the resolved theme changes. redrawNeeded is emitted after each applyAppearance and after each change
// of the time style, for views that keep drawings of their own (the timeline canvas redraws on it).
//
// Thread contract: main thread only.
class ThemeStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char* appearanceKey = "appearance";
    static constexpr const char* timeStyleKey = "timeStyle";

    // The program's store over Preferences::shared(), made on first use.
    static ThemeStore& shared();

    // A store of its own over `preferences` (tests and self-checks).
    explicit ThemeStore(Preferences& preferences, QObject* parent = nullptr);

    AppTheme theme() const { return theme_; }
    void setTheme(AppTheme theme);
    AppTheme resolved() const { return resolved_; }
    TimeStyle timeStyle() const { return timeStyle_; }
    void setTimeStyle(TimeStyle style);

    // Resolves `theme` after the desktop into activeTheme() and `resolved`, then applies the appearance.
    void resolve();
    // Puts the active theme's palette on the application and repaints its windows; emits redrawNeeded().
    void applyAppearance();

    // The Qt palette of a theme: Window the panel colour, Base the field colour, Button the button
    // colour, the text roles the text colour, Highlight the accent, and disabled and placeholder text
    // the faint text colour.
    static QPalette qtPalette(AppTheme theme);

signals:
    void themeChanged();
    void resolvedChanged();
    void timeStyleChanged();
    void redrawNeeded();

private:
    Preferences& preferences_;
    AppTheme theme_ = AppTheme::dark;
    AppTheme resolved_ = AppTheme::dark;
    TimeStyle timeStyle_ = TimeStyle::timecode;
};

}  // namespace lumivane
