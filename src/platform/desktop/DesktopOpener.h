#pragma once

#include <QUrl>

#include <functional>

namespace lumivane {

// The one way the program hands a web page or a file to the desktop (the browser, the file's own
// application): QDesktopServices::openUrl, unless a test has put its own answer in place, in which case
// nothing reaches the desktop. Whether the desktop took it is the answer.
//
// Thread contract: main thread only.
class DesktopOpener {
public:
    using Handler = std::function<bool(const QUrl&)>;

    static bool open(const QUrl& url);
    // Puts `handler` in place of the desktop (an empty one gives the desktop back); returns the previous.
    static Handler replace(Handler handler);
};

}  // namespace lumivane
