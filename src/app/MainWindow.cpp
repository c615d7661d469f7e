#include "app/MainWindow.h"

#include <QWidget>

namespace lumivane {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("main");
    setWindowTitle("Lumivane");
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    setCentralWidget(new QWidget(this));
}

}  // namespace lumivane
