/*
 * Sends a URL to the handler kept in one function-local static, or to QDesktopServices while that
 * is empty; replace() swaps the handler.
 */
#include "platform/desktop/DesktopOpener.h"

#include <QDesktopServices>

#include <utility>

namespace lumivane {

namespace {

DesktopOpener::Handler& handler() {
    static DesktopOpener::Handler current;
    return current;
}

}  // namespace

bool DesktopOpener::open(const QUrl& url) {
    if (handler()) return handler()(url);
    return QDesktopServices::openUrl(url);
}

DesktopOpener::Handler DesktopOpener::replace(Handler next) { return std::exchange(handler(), std::move(next)); }

}  // namespace lumivane
