/*
 * Sets up the window with a bare focusable pane, lets the shell swap in other content, and carries
 * the frame between runs through one preference string. A close first asks canClose, and only an
 * accepted one saves the frame.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/prefs/Preferences.h"

namespace lumivane {

MainWindow::MainWindow(Preferences& preferences, QWidget* parent, ScreenSource screens)
    : QMainWindow(parent), preferences_(preferences), screens_(std::move(screens)) {
    setObjectName("main");
    setWindowTitle("Lumivane");
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    timelinePane_ = new QWidget(content);
    timelinePane_->setObjectName("timelinePane");
    timelinePane_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(timelinePane_);
    setCentralWidget(content);
    setFocusProxy(timelinePane_);
}

MainWindow::~MainWindow() = default;

void MainWindow::installContent(QWidget* content, QWidget* timelinePane) {
    // The former pane goes with the former content, so the pointer and the focus proxy both have
    // to move to the new pane here.
    setCentralWidget(content);  // deletes the former content
    timelinePane_ = timelinePane;
    setFocusProxy(timelinePane_);
}

void MainWindow::saveFrame() {
    preferences_.set(geometryKey, saveGeometry().toBase64().toStdString());
}

bool MainWindow::restoreFrame() {
    const auto stored = preferences_.stringValue(geometryKey);
    // The saved geometry is binary, hence the base64 text in the preference. With nothing stored,
    // restoreGeometry is not called and the result is false.
    const bool restored = stored && restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*stored)));
    // Restored or not, the frame stays on the screen (the default size is larger than a small screen).
    fitToScreen(*this, ScreenFitMode::keepInside, screens_);
    return restored;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (onShown) onShown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A refused close returns before saveFrame, so the stored frame stays as it was.
    if (canClose && !canClose()) {
        event->ignore();
        return;
    }
    saveFrame();
    event->accept();
}

}  // namespace lumivane
