/*
 * Paints a one-line warning about a folder that can't be found and turns a click on its capsule
 * into a request to the editor. locateRect gives the capsule's place to both painting and
 * clicking, so what is drawn and what reacts stay the same.
 */
#include "library/MissingFolder.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "editor/EditorModel.h"
#include "library/LibraryText.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

const QString locateTitle = QStringLiteral("Locate\u2026");

}  // namespace

MissingFolder::MissingFolder(EditorModel& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setFixedHeight(7 + 20 + 7);
}

void MissingFolder::setFolder(const MediaFolder& folder) {
    folder_ = folder;
    update();
}

// Measured in the medium font that paintEvent uses for the caption, with 8 of padding on either
// side. A caption 40 wide gives a capsule of 56, which in a banner 300 wide starts at 300 − 9 − 56
// = 235.
QRectF MissingFolder::locateRect() const {
    const double width = QFontMetricsF(interfaceFont(11, QFont::Medium)).horizontalAdvance(locateTitle) + 16;
    return {this->width() - 9 - width, (height() - 20) / 2.0, width, 20};
}

void MissingFolder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backing;
    backing.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(backing, Palette::raisedColor());
    const QRectF warning(9, 0, 14, height());
    Glyph::paint(painter, warning, "exclamationmark.triangle.fill", 10.5, QFont::Normal, QColor(255, 204, 0));
    const QRectF locate = locateRect();
    painter.setFont(interfaceFont(11));
    painter.setPen(Palette::textColor());
    // The message lies between icon and capsule with 7 clear on both sides. With the capsule at
    // 235 it runs from 30 to 228, a width of 198.
    const QRectF text(warning.right() + 7, 0, locate.left() - 7 - warning.right() - 7, height());
    const QString message = QStringLiteral("\u201C%1\u201D can't be found")
                                .arg(QString::fromStdString(LibraryText::folderName(folder_.path)));
    // Eliding in the middle keeps the end of the message, so a long folder name can't push out the
    // words that say what is wrong.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(message, Qt::ElideMiddle, int(text.width())));
    QPainterPath capsule;
    capsule.addRoundedRect(locate, locate.height() / 2, locate.height() / 2);
    painter.fillPath(capsule, Palette::textColor());
    painter.setFont(interfaceFont(11, QFont::Medium));
    painter.setPen(Palette::onTextColor());
    painter.drawText(locate, Qt::AlignCenter, locateTitle);
}

void MissingFolder::mousePressEvent(QMouseEvent* event) {
    // Presses elsewhere on the banner do nothing and, being left accepted, don't travel on to the
    // parent.
    if (event->button() == Qt::LeftButton && locateRect().contains(event->position())) editor_.locateFolder(folder_.id);
}

}  // namespace lumivane
