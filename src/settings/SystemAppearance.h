#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QDBusConnection;
class QDBusMessage;

namespace lumivane {

// Whether the desktop asks for a dark appearance, and word when that changes.
//
// The answer comes from, in this order:
//   1. the environment variable LUMIVANE_APPEARANCE, "dark" or "light" (read at every question, so
//      tests can flip it and then call noticeChange());
//   2. the desktop portal's "color-scheme" setting (org.freedesktop.appearance), asked over the
//      session bus asynchronously once the event loop runs, so that a missing bus or portal never
//      delays start-up, and followed through the portal's SettingChanged signal;
//   3. until the portal answers, or without one (or when it states no preference): the lightness of
//      the platform palette's Window colour, read when this object is made, before the program sets
//      its own palette. The program's own palette changes never count as desktop changes.
//
// Thread contract: main thread only.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* overrideVariable = "LUMIVANE_APPEARANCE";

    // The program's one instance, made on first use (ThemeStore makes it before setting any palette).
    static SystemAppearance& shared();

    bool isDark() const;

    // Announces a change of the desktop's appearance: emits changed(). The portal's signal comes here;
    // tests call it after flipping the override.
    void noticeChange();

    // The portal's "color-scheme" value as dark (1) or light (2); none for "no preference" (0), an
    // unknown number or anything that is not a number. Variants nested by the portal's Read are opened.
    static std::optional<bool> darkFromColorScheme(const QVariant& value);

    // Follows the desktop portal on `bus`: subscribes to its SettingChanged signal and asks for the
    // colour scheme once. False when the bus would not take the subscription (the failure also goes to
    // the system log); the answer to the question may still come. Start-up does this on the session
    // bus; tests hand in a bus of their own.
    bool followPortal(QDBusConnection bus);

signals:
    void changed();

private slots:
    // The whole SettingChanged message (group, key, value): a slot the bus library can always match.
    void portalSettingChanged(const QDBusMessage& message);

private:
    SystemAppearance();
    void askPortal();
    void takePortalAnswer(std::optional<bool> dark);

    bool paletteIsDark_ = false;
    std::optional<bool> portalDark_;
};

// Whether the desktop asks for a dark appearance now: SystemAppearance::shared().isDark().
bool systemIsDark();

}  // namespace lumivane
