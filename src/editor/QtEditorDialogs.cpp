#include "editor/QtEditorDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QWidget>

#include "editor/AlertWindow.h"

namespace lumivane {

namespace {

bool canShowWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::filesystem::path localPath(const QString& file) { return QFile::encodeName(file).toStdString(); }

}  // namespace

int QtEditorDialogs::runModal(const LumivaneAlert& alert) {
    if (!canShowWidgets()) return AlertWindow::cancelResponse(alert);
    AlertWindow window(alert);
    return window.runModal();
}

std::optional<std::filesystem::path> QtEditorDialogs::runOpenPanel() {
    if (!canShowWidgets()) return std::nullopt;
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                      QStringLiteral("Lumivane projects (*.lumi *.vantrix)"));
    if (file.isEmpty()) return std::nullopt;
    return localPath(file);
}

std::optional<std::filesystem::path> QtEditorDialogs::runSavePanel(const std::string& suggestedName) {
    if (!canShowWidgets()) return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Lumivane project (*.lumi)"));
    dialog.setDefaultSuffix(QStringLiteral("lumi"));
    dialog.selectFile(QString::fromStdString(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().front());
}

std::vector<std::filesystem::path> QtEditorDialogs::runImportPanel() {
    std::vector<std::filesystem::path> chosen;
    if (!canShowWidgets()) return chosen;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.push_back(localPath(file));
    return chosen;
}

void QtEditorDialogs::activateApplication() {
    if (!canShowWidgets()) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
        return;
    }
}

}  // namespace lumivane
