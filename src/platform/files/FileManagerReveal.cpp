/*
 * Asks the file manager over D-Bus to select the item and opens the containing folder instead if
 * there is no bus or the call fails.
 */
#include "platform/files/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace lumivane {

void showInFileManager(const std::string& path, std::function<void(const QUrl&)> openFolder) {
    if (!openFolder) openFolder = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // cleanPath drops a trailing slash; with it, absolutePath() of "/a/b/" would be "/a/b" itself
    // rather than the containing "/a".
    const QString item = QDir::cleanPath(QString::fromStdString(path));
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(item).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(item).toString()} << QString();
    // The watcher has no parent and outlives this function, so the handler holds its own folder
    // and openFolder and disposes of the watcher. deleteLater() is used because the watcher is
    // still emitting its signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         if (watcher->isError()) openFolder(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace lumivane
