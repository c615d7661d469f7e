#include "settings/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace lumivane {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Whether a session bus is there to ask, without letting the bus library start one of its own.
bool hasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"));
}

std::optional<bool> overridden() {
    const char* value = std::getenv(SystemAppearance::overrideVariable);
    if (!value) return std::nullopt;
    if (std::strcmp(value, "dark") == 0) return true;
    if (std::strcmp(value, "light") == 0) return false;
    return std::nullopt;
}

}  // namespace

bool systemIsDark() { return SystemAppearance::shared().isDark(); }

SystemAppearance& SystemAppearance::shared() {
    static SystemAppearance* instance = new SystemAppearance;  // lives as long as the program
    return *instance;
}

SystemAppearance::SystemAppearance() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        paletteIsDark_ = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    // With the override set the portal could never change the answer: tests stay off the bus.
    if (!overridden() && hasSessionBus()) QTimer::singleShot(0, this, &SystemAppearance::askPortal);
}

bool SystemAppearance::isDark() const {
    if (const auto value = overridden()) return *value;
    if (portalDark_) return *portalDark_;
    return paletteIsDark_;
}

void SystemAppearance::noticeChange() { emit changed(); }

std::optional<bool> SystemAppearance::darkFromColorScheme(const QVariant& value) {
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint scheme = inner.toUInt(&isNumber);
    if (!isNumber) return std::nullopt;
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

void SystemAppearance::askPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) followPortal(bus);
}

bool SystemAppearance::followPortal(QDBusConnection bus) {
    const bool subscribed = bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                                        this, SLOT(portalSettingChanged(QDBusMessage)));
    if (!subscribed)
        qWarning("Lumivane: the desktop portal's setting changes can't be followed: %s",
                 qPrintable(bus.lastError().message()));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError()) takePortalAnswer(darkFromColorScheme(QVariant::fromValue(reply.value())));
        call->deleteLater();
    });
    return subscribed;
}

void SystemAppearance::portalSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 3) return;
    if (arguments[0].toString() == appearanceGroup && arguments[1].toString() == colorSchemeKey)
        takePortalAnswer(darkFromColorScheme(arguments[2]));
}

void SystemAppearance::takePortalAnswer(std::optional<bool> dark) {
    const bool wasDark = isDark();
    portalDark_ = dark;
    if (isDark() != wasDark) noticeChange();
}

}  // namespace lumivane
