#include "app/LumivaneApp.h"

#include <QApplication>

#include "app/MainWindow.h"
#include "selfcheck/SelfCheckDispatcher.h"

namespace lumivane {

LumivaneApp::LumivaneApp(const SelfCheckLaunch& selfCheck) : selfCheckRunning_(startSelfCheckMode(selfCheck)) {}
LumivaneApp::~LumivaneApp() = default;

int LumivaneApp::run() {
    if (!selfCheckRunning_) {
        window_ = std::make_unique<MainWindow>();
        window_->show();
    }
    return QApplication::exec();
}

}  // namespace lumivane
