#include <stdlib.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

// Media tests run with an event loop and keep every cache in a folder of their own.
int main(int argc, char** argv) {
    lumivane::testsupport::TempFolder home;
    ::setenv("LUMIVANE_HOME", home.path().c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
