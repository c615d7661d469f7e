#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// The texts of an update alert, made by Updates and shown by a driver.
struct UpdateAlert {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> notes;    // the change lines; none: no "What’s new"
    std::vector<std::string> buttons;  // in the order they are shown
    bool appIcon = false;              // shows the application's icon
    // A check box under the notes (automatic downloads): its title and how it starts. None: no box.
    struct CheckBox {
        std::string title;
        bool ticked = false;
    };
    std::optional<CheckBox> checkBox;
};

// How an alert was answered: the response of the button chosen and how its check box was left (false
// when it had none).
struct UpdateAnswer {
    int response = 0;
    bool ticked = false;
};

// The screens of the update machinery: the settings window provides the program's (alert windows and a
// progress window); tests answer with their own. The alerts are modal and answer with the response of
// the button chosen (1000 for the first, 1001 for the second, 1002 for the third; a closed alert answers
// past its last button) and the state of the check box they showed.
//
// Thread contract: main thread only.
class UpdateDriver {
public:
    virtual ~UpdateDriver() = default;

    // A check by hand is under way; `cancel` ends it. Closed by dismissProgress.
    virtual void showChecking(std::function<void()> cancel) = 0;
    // A download is under way; `cancel` ends it and deletes what arrived. Closed by dismissProgress.
    virtual void showDownloading(std::function<void()> cancel) = 0;
    virtual void showDownloadProgress(std::int64_t received, std::int64_t total) = 0;
    virtual void dismissProgress() = 0;

    virtual UpdateAnswer runAlert(const UpdateAlert& alert) = 0;
};

}  // namespace lumivane
