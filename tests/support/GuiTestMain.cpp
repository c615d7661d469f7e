#include <stdlib.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

// Tests run with an event loop (and fonts and pictures, for the drawing roles) and keep every cache
// and setting in a folder of their own.
int main(int argc, char** argv) {
    lumivane::testsupport::TempFolder home;
    ::setenv("LUMIVANE_HOME", home.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);  // the silent sound output: same timing, no device needed
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
