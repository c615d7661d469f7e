#include "app/LumivaneApp.h"

#include <QApplication>

#include "app/MainWindow.h"

namespace lumivane {

LumivaneApp::LumivaneApp() = default;
LumivaneApp::~LumivaneApp() = default;

int LumivaneApp::run() {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    return QApplication::exec();
}

}  // namespace lumivane
