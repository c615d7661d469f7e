#pragma once

#include <QColor>
#include <QPointer>

#include <functional>

#include "model/Rgba.h"
#include "settings/ChromeButton.h"

class QColorDialog;

namespace lumivane {

// A colour swatch for a project colour: a rounded rectangle (radius 6) 24 tall across the width it is
// given, showing the colour (over a checkerboard where it is see-through), edged with ink at 0.15. A click
// (or Space) opens the program's one colour panel, a non-modal QColorDialog without buttons or an
// opacity control, for this field: every colour it reports while it belongs to the field calls
// `onChange` with the colour's sRGB components (RGBA::fromColor). Opening it for another field hands it
// over; the panel closes when its field goes away, so a late colour never reaches a gone field.
//
// Thread contract: main thread only.
class ColorField : public ChromeButton {
    Q_OBJECT

public:
    explicit ColorField(RGBA color, std::function<void(RGBA)> onChange = {}, QWidget* parent = nullptr);
    ~ColorField() override;

    std::function<void(RGBA)> onChange;

    RGBA color() const { return color_; }
    void setColor(RGBA color);
    // Drawn at 0.4 opacity (it stays usable): the colour of a setting that is off.
    bool dimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    // Opens the shared colour panel for this field (what a click does).
    void openPanel();
    // The shared panel while it is open for this field, else null.
    QColorDialog* panel() const;

    // The sRGB components of a colour; opaque white for one that is not valid.
    static RGBA fromColor(const QColor& color);
    static QColor toColor(const RGBA& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RGBA color_;
    bool dimmed_ = false;
};

}  // namespace lumivane
