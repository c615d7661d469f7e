/*
 * Shows the update machinery's progress and alerts in Qt windows. Checking and downloading share
 * one progress dialog, held in progress_, so a new one replaces the old; alerts are converted to
 * the program's own type and block until answered.
 */
#include "settings/window/AlertUpdateDriver.h"

#include <QApplication>
#include <QProgressDialog>

#include "editor/AlertWindow.h"

namespace lumivane {

void AlertUpdateDriver::showChecking(std::function<void()> cancel) {
    showProgress(QStringLiteral("Checking\u2026"), std::move(cancel));
}

void AlertUpdateDriver::showDownloading(std::function<void()> cancel) {
    showProgress(QStringLiteral("Downloading update\u2026"), std::move(cancel));
}

void AlertUpdateDriver::showProgress(const QString& text, std::function<void()> cancel) {
    dismissProgress();
    // The range 0 to 0 shows a bar without a figure until showDownloadProgress() sets a maximum.
    progress_ = new QProgressDialog(text, QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    progress_->setWindowTitle(QStringLiteral("Software Update"));
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setMinimumDuration(0);
    // Without these two the dialog would close or reset itself on reaching its maximum.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    QObject::connect(progress_, &QProgressDialog::canceled, progress_, [cancel = std::move(cancel)] {
        if (cancel) cancel();
    });
    progress_->show();
}

void AlertUpdateDriver::showDownloadProgress(std::int64_t received, std::int64_t total) {
    // An unknown total leaves the bar as it is.
    if (!progress_ || total <= 0) return;
    // Kilobytes keep the figures inside an int for any file.
    progress_->setMaximum(static_cast<int>(total / 1024 + 1));
    // The extra 1 keeps the maximum above zero and above the value: 2048 of 2048 bytes shows 2 of
    // 3.
    progress_->setValue(static_cast<int>(received / 1024));
}

void AlertUpdateDriver::dismissProgress() {
    if (!progress_) return;
    QProgressDialog* dialog = progress_;
    progress_ = nullptr;
    // Closing a QProgressDialog emits canceled, so the signals are cut first; otherwise a finished
    // download would run its cancel callback. close() then deletes the dialog.
    dialog->disconnect();
    dialog->close();
}

LumivaneAlert AlertUpdateDriver::makeAlert(const UpdateAlert& update) {
    LumivaneAlert alert;
    alert.messageText = update.messageText;
    alert.informativeText = update.informativeText;
    alert.notes = update.notes;
    alert.showsAppIcon = update.appIcon;
    if (update.checkBox) {
        alert.checkBoxTitle = update.checkBox->title;
        alert.checkBoxTicked = update.checkBox->ticked;
    }
    // The order is kept because the response number counts from the first button.
    for (const std::string& title : update.buttons) alert.addButton(title);
    return alert;
}

UpdateAnswer AlertUpdateDriver::runAlert(const UpdateAlert& update) {
    AlertWindow window(makeAlert(update));
    const int response = window.runModal();
    return {response, window.checkBoxTicked()};
}

}  // namespace lumivane
