#pragma once

#include <stdlib.h>

#include <QApplication>

namespace lumivane::fuzz {

// The application object for the targets whose readers need one (widgets of an offscreen editor, a
// session's signals): an offscreen QApplication, made on first use and kept for the life of the process.
inline void ensureFuzzApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "lumivane";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    static_cast<void>(application);
}

}  // namespace lumivane::fuzz
