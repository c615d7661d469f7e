/*
 * Shows plain text in a colour that is looked up through a callback at each paint.
 */
#include "settings/window/SettingsText.h"

#include <utility>

namespace lumivane {

SettingsText::SettingsText(QString text, double size, QFont::Weight weight, std::function<QColor()> color,
                           QWidget* parent)
    : QLabel(std::move(text), parent), color_(std::move(color)) {
    QFont face = font();
    // Pixel sizes are whole numbers, so 11.5 becomes 12.
    face.setPixelSize(qRound(size));
    face.setWeight(weight);
    setFont(face);
    setTextFormat(Qt::PlainText);
}

void SettingsText::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void SettingsText::setWrapping(bool wrap) {
    setWordWrap(wrap);
    if (!wrap) return;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SettingsText::paintEvent(QPaintEvent* event) {
    if (color_) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, color_());
        // setPalette schedules another repaint, so it is called only when the colour differs;
        // otherwise each paint would trigger the next.
        if (colours != palette()) setPalette(colours);
    }
    QLabel::paintEvent(event);
}

}  // namespace lumivane
