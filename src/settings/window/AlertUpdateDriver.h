#pragma once

#include <QPointer>

#include "editor/LumivaneAlert.h"
#include "settings/UpdateDriver.h"

class QProgressDialog;

namespace lumivane {

// The program's update screens: the update alerts as the program's alert windows (with the change
// notes under "What’s new"), and checking and downloading in a small progress window with Cancel.
class AlertUpdateDriver : public UpdateDriver {
public:
    void showChecking(std::function<void()> cancel) override;
    void showDownloading(std::function<void()> cancel) override;
    void showDownloadProgress(std::int64_t received, std::int64_t total) override;
    void dismissProgress() override;
    UpdateAnswer runAlert(const UpdateAlert& alert) override;

    // The program's alert for an update alert's texts.
    static LumivaneAlert makeAlert(const UpdateAlert& update);

private:
    void showProgress(const QString& text, std::function<void()> cancel);

    QPointer<QProgressDialog> progress_;
};

}  // namespace lumivane
