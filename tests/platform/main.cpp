#include <QCoreApplication>

#include <gtest/gtest.h>

// The platform tests need a QCoreApplication for main-thread hops and the standard locations.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
