#include "app/AppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

// The resource file is compiled into a static library: its registration must be pulled in by name, and
// only from the global namespace.
static void registerAppResources() { Q_INIT_RESOURCE(lumivane); }

namespace lumivane {

bool applyAppIcon() {
    registerAppResources();
    const QString resource = QStringLiteral(":/AppIcon");
    if (!QFile::exists(resource)) return false;
    const QPixmap image(resource, "PNG");
    if (image.isNull()) return false;
    QGuiApplication::setWindowIcon(QIcon(image));
    return true;
}

}  // namespace lumivane
