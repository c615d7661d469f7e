#pragma once

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// The small eye of a caption colour row: "eye" (dim text colour) while the setting is on, "eye.slash"
// (faint) while off, 9.5 points semibold in a 20 × 20 square, a little brighter while hovered. Tooltip
// "Hide" while on, "Show" while off. A click runs the action.
//
// Thread contract: main thread only.
class CaptionEye : public ChromeButton {
    Q_OBJECT

public:
    CaptionEye(bool on, std::function<void()> action, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
};

}  // namespace lumivane
