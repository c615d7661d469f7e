#include "editor/QtEditorDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace lumivane {

namespace {

bool canShowWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::filesystem::path localPath(const QString& file) { return QFile::encodeName(file).toStdString(); }

int cancelResponse(const LumivaneAlert& alert) {
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].title == "Cancel") return LumivaneAlert::firstButtonReturn + static_cast<int>(i);
    return LumivaneAlert::firstButtonReturn + static_cast<int>(alert.buttons.size());
}

}  // namespace

int QtEditorDialogs::runModal(const LumivaneAlert& alert) {
    if (!canShowWidgets()) return cancelResponse(alert);
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const auto& wanted = alert.buttons[i];
        const bool cancel = wanted.title == "Cancel";
        const auto role = i == 0 ? QMessageBox::AcceptRole : cancel ? QMessageBox::RejectRole : QMessageBox::DestructiveRole;
        QPushButton* button = box.addButton(QString::fromStdString(wanted.title), role);
        if (!wanted.shortcut.empty()) button->setShortcut(QKeySequence(QString::fromStdString(wanted.shortcut)));
        if (i == 0) box.setDefaultButton(button);
        if (cancel) box.setEscapeButton(button);
        buttons.push_back(button);
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return LumivaneAlert::firstButtonReturn + static_cast<int>(i);
    return cancelResponse(alert);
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
