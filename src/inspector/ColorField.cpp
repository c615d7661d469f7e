/*
 * Shows a colour swatch and lets the user pick through a single dialog that the fields share.
 * openPanel() makes a field the owner; the dialog's handler then stores each pick in the owner and
 * calls its onChange. Colours set by the program reach the dialog as well, with quiet raised so
 * that they don't come back as picks.
 */
#include "inspector/ColorField.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

#include "settings/Palette.h"

namespace lumivane {

namespace {

// The one colour panel of the program and the field it serves now.
struct SharedPanel {
    // Becomes null by itself when the dialog is deleted after closing, so a later openPanel()
    // builds a new one.
    QPointer<QColorDialog> dialog;
    QPointer<ColorField> owner;
    bool quiet = false;  // while the panel is set up: the colour it reports is not a pick
};

SharedPanel& sharedPanel() {
    static SharedPanel panel;
    return panel;
}

}  // namespace

ColorField::ColorField(RGBA color, std::function<void(RGBA)> change, QWidget* parent)
    : ChromeButton([this] { openPanel(); }, parent), onChange(std::move(change)), color_(color) {
    setFocusPolicy(Qt::TabFocus);
    setMinimumWidth(44);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip("Choose a colour");
}

ColorField::~ColorField() {
    SharedPanel& shared = sharedPanel();
    if (shared.owner == this) {
        // Cleared before closing, so a colour reported while the dialog goes away finds no owner.
        shared.owner = nullptr;
        if (shared.dialog) shared.dialog->close();
    }
}

RGBA ColorField::fromColor(const QColor& color) {
    if (!color.isValid()) return {1, 1, 1, 1};
    const QColor srgb = color.toRgb();
    return {srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF()};
}

QColor ColorField::toColor(const RGBA& color) {
    const auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a));
}

void ColorField::setColor(RGBA color) {
    // A pick has already stored its colour here, so when a refresh sends the same colour back,
    // nothing is pushed into the dialog in the middle of picking.
    if (color == color_) return;
    color_ = color;
    update();
    SharedPanel& shared = sharedPanel();
    if (shared.owner == this && shared.dialog && fromColor(shared.dialog->currentColor()) != color) {
        shared.quiet = true;
        shared.dialog->setCurrentColor(toColor(color));
        shared.quiet = false;
    }
}

void ColorField::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    update();
}

QColorDialog* ColorField::panel() const {
    const SharedPanel& shared = sharedPanel();
    return shared.owner == this ? shared.dialog.data() : nullptr;
}

void ColorField::openPanel() {
    SharedPanel& shared = sharedPanel();
    if (!shared.dialog) {
        shared.dialog = new QColorDialog;
        shared.dialog->setAttribute(Qt::WA_DeleteOnClose);
        shared.dialog->setOption(QColorDialog::NoButtons);
        shared.dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        shared.dialog->setOption(QColorDialog::DontUseNativeDialog);
        shared.dialog->setWindowTitle("Colours");
        // Connected once per dialog and without capturing a field: the owner is looked up at each
        // report, so handing the panel over needs no reconnecting.
        QObject::connect(shared.dialog, &QColorDialog::currentColorChanged, [](const QColor& picked) {
            SharedPanel& panel = sharedPanel();
            if (panel.quiet || !panel.owner) return;
            const RGBA colour = fromColor(picked);
            panel.owner->color_ = colour;
            panel.owner->update();
            if (panel.owner->onChange) panel.owner->onChange(colour);
        });
    }
    shared.owner = this;
    // The dialog may still hold another field's colour; without quiet, loading this one would be
    // reported as a pick and call onChange.
    shared.quiet = true;
    shared.dialog->setCurrentColor(toColor(color_));
    shared.quiet = false;
    shared.dialog->show();
    shared.dialog->raise();
}

QSize ColorField::sizeHint() const { return {44, 24}; }

void ColorField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(dimmed_ ? 0.4 : 1);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.save();
    painter.setClipPath(shape);
    if (color_.a < 1) {
        // A checkerboard under a see-through colour.
        painter.fillRect(box, Qt::white);
        // Odd rows start 6 further right: at y = 0 the grey squares begin at x = 0, 12, 24, at y =
        // 6 they begin at 6, 18, 30.
        for (int y = 0; y < height(); y += 6)
            for (int x = (y / 6) % 2 * 6; x < width(); x += 12) painter.fillRect(QRect(x, y, 6, 6), QColor(204, 204, 204));
    }
    painter.fillRect(box, toColor(color_));
    // Lifts the clip, which would cut the outer half of the edge line; the opacity was set before
    // save() and still holds.
    painter.restore();
    painter.setPen(QPen(keyboardFocus() ? Palette::accentColor() : Palette::inkColor(0.15), 1));
    painter.drawPath(shape);
}

}  // namespace lumivane
