#include <QApplication>

#include "app/LumivaneApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Lumivane");
    QApplication::setOrganizationName("Lumivane");
    lumivane::LumivaneApp app;
    return app.run();
}
