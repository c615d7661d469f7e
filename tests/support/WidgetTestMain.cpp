#include <QApplication>

#include "support/TestMain.h"

// Tests of views: widgets need a QApplication.
int main(int argc, char** argv) { return lumivane::testsupport::runTests<QApplication>(argc, argv); }
