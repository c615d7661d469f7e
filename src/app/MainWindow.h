#pragma once

#include <QMainWindow>

namespace lumivane {

// The one main window, titled "Lumivane", identified as "main". Main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1480;
    static constexpr int defaultHeight = 940;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 680;

    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace lumivane
