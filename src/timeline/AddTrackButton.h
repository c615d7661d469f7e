#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// The band above the video rows and below the audio rows in the header column: "+ Video" / "+ Audio", faint,
// in the text colour over the hover wash under the pointer. Takes no focus.
//
// Thread contract: main thread only.
class AddTrackButton : public ChromeButton {
    Q_OBJECT

public:
    AddTrackButton(QString label, std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

}  // namespace lumivane
