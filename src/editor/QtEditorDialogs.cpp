/*
 * Each request runs a modal dialog to its end and hands the answer back as a plain value, so
 * callers wait for the user and never see a Qt type. Every method first asks canShowWidgets,
 * because creating a widget without a QApplication aborts the program. Chosen names leave through
 * localPath, except in the import panel, which returns its own list. The dialogs live on the stack
 * and keep nothing between calls.
 */
#include "editor/QtEditorDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QWidget>

#include "editor/AlertWindow.h"
#include "editor/ImportPanel.h"

namespace lumivane {

namespace {

// The cast also fails for a bare QCoreApplication, which has an event loop but can't own widgets,
// and for no application at all.
bool canShowWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Encodes the name as Qt does for file system calls, so names outside ASCII reach std::filesystem
// in the bytes Qt itself would use.
std::filesystem::path localPath(const QString& file) { return QFile::encodeName(file).toStdString(); }

}  // namespace

int QtEditorDialogs::runModal(const LumivaneAlert& alert) {
    // The alert still needs a response code here, so the cancel answer is worked out from the
    // alert itself without building a window.
    if (!canShowWidgets()) return AlertWindow::cancelResponse(alert);
    AlertWindow window(alert);
    return window.runModal();
}

std::optional<std::filesystem::path> QtEditorDialogs::runOpenPanel() {
    if (!canShowWidgets()) return std::nullopt;
    // activeWindow() may be null, when no window of the program has focus; the dialog then simply
    // has no parent.
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                      QStringLiteral("Lumivane projects (*.lumi *.vantrix)"));
    // The static call reports a cancelled dialog as an empty string.
    if (file.isEmpty()) return std::nullopt;
    return localPath(file);
}

std::optional<std::filesystem::path> QtEditorDialogs::runSavePanel(const std::string& suggestedName) {
    if (!canShowWidgets()) return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Lumivane project (*.lumi)"));
    // Added only when the typed name has no suffix: "Holiday" comes back as "Holiday.lumi".
    dialog.setDefaultSuffix(QStringLiteral("lumi"));
    dialog.selectFile(QString::fromStdString(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().front());
}

std::vector<std::filesystem::path> QtEditorDialogs::runImportPanel() {
    if (!canShowWidgets()) return {};
    ImportPanel dialog(QApplication::activeWindow());
    // An empty list stands for cancelled, so callers need no separate flag.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.chosen();
}

std::optional<std::filesystem::path> QtEditorDialogs::runLocatePanel(const LocatePanel& panel) {
    if (!canShowWidgets()) return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(panel.message));
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    // decodeName undoes the encoding localPath applies. With no directory given, the dialog keeps
    // Qt's own starting place.
    if (!panel.directory.empty()) dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(panel.directory)));
    if (panel.folders) {
        dialog.setFileMode(QFileDialog::Directory);
        // Qt honours ShowDirsOnly only in Directory mode, so the two settings belong together.
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({mediaNameFilter(), QStringLiteral("All files (*)")});
    }
    // Comes after setDirectory because a bare name is resolved against the folder the dialog is
    // showing at that moment.
    if (!panel.presetName.empty()) dialog.selectFile(QString::fromStdString(panel.presetName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().front());
}

std::optional<std::filesystem::path> QtEditorDialogs::runCubePanel() {
    if (!canShowWidgets()) return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("3D LUT (*.cube)")});
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Load"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().front());
}

std::optional<std::filesystem::path> QtEditorDialogs::runFolderPanel(const std::filesystem::path& start) {
    if (!canShowWidgets()) return std::nullopt;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(QString::fromStdString(start.string()));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().front());
}

void QtEditorDialogs::activateApplication() {
    if (!canShowWidgets()) return;
    // Only the first visible window is brought forward; hidden ones are skipped so that this never
    // reveals them.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
        return;
    }
}

}  // namespace lumivane
