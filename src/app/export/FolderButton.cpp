/*
 * Shows a folder's path in a field-like button and fits it to the present width. The stored path
 * is abbreviated, elided against textRoom and painted; the same textRoom bounds the text
 * rectangle, so measuring and drawing agree. Nothing derived from the folder is kept, so after a
 * change a repaint is enough.
 */
#include "app/export/FolderButton.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include "app/export/SheetField.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

FolderButton::FolderButton(std::filesystem::path folder, double height, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), folder_(std::move(folder)), height_(height) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(height_));
    setToolTip(QStringLiteral("Choose where exports are saved"));
}

void FolderButton::setFolder(std::filesystem::path folder) {
    if (folder == folder_) return;
    folder_ = std::move(folder);
    update();
}

QString FolderButton::abbreviated(const std::filesystem::path& folder) {
    const QString path = QDir::cleanPath(QString::fromStdString(folder.string()));
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home) return QStringLiteral("~");
    // The slash belongs to the prefix, so that a sibling folder is not mistaken for the home: with
    // home /home/me, /home/me/films becomes ~/films while /home/media stays whole.
    if (home != QStringLiteral("/") && path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    return path;
}

double FolderButton::textRoom() const {
    // Takes off the insets of 11 at both sides, a gap of 4 and the symbol: at a width of 200 with
    // a symbol 14 wide, 160 remain for the text.
    return width() - 22 - 4 - Glyph::frameSize("folder", 12).width();
}

QString FolderButton::shownText() const {
    // Has to measure with the font paintEvent sets, or the cut text would not match the room.
    return QFontMetricsF(interfaceFont(11.5, QFont::Medium)).elidedText(abbreviated(folder_), Qt::ElideLeft, textRoom());
}

QSize FolderButton::sizeHint() const { return {200, static_cast<int>(height_)}; }

void FolderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    paintSheetField(painter, bounds, hoverBlend(sheetFieldFill(), sheetFieldHoverFill()), false);
    if (keyboardFocus()) paintSheetFieldKeyRing(painter, bounds);
    const QSizeF symbol = Glyph::frameSize("folder", 12);
    Glyph::paint(painter,
                 QRectF(bounds.width() - 11 - symbol.width(), (bounds.height() - symbol.height()) / 2, symbol.width(),
                        symbol.height()),
                 "folder", 12, QFont::Normal, hoverBlend(Palette::sheetLabelColor(), Palette::textColor()));
    painter.setFont(interfaceFont(11.5, QFont::Medium));
    painter.setPen(Palette::textColor());
    painter.drawText(QRectF(11, 0, textRoom(), bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace lumivane
