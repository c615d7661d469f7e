#include <QGuiApplication>

#include "support/TestMain.h"

// Tests of roles that draw pictures but show no widgets.
int main(int argc, char** argv) { return lumivane::testsupport::runTests<QGuiApplication>(argc, argv); }
