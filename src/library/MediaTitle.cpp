/*
 * Draws the library header's title and handles the back button within it. The view hands in the
 * folder tree and the open folder through setFolder; painting, hit testing and tooltips then work
 * from these copies. Clicks on the button go to the editor by way of LibraryMenus, and the title
 * changes only when setFolder is called again.
 */
#include "library/MediaTitle.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "editor/EditorModel.h"
#include "library/LibraryMenus.h"
#include "library/LibraryText.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

QFont titleFont() {
    QFont font = interfaceFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return font;
}

}  // namespace

MediaTitle::MediaTitle(EditorModel& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), hoverBack_(new HoverFade(this)) {
    // Without tracking, moves would arrive only while a button is held, and the back button would
    // not light up on hover.
    setMouseTracking(true);
}

void MediaTitle::setFolder(const MediaTree& tree, const std::optional<std::string>& folder) {
    tree_ = tree;
    folder_ = folder;
    // At the top level there is no back button, so a hover left over from the folder just closed
    // is ended here; no mouse move may come to do it.
    hoverBack_->setHovering(hoverBack_->hovering() && folder_);
    update();
}

// Inside a folder the text starts 5 after the button, at 20 + 5 = 25; a widget 200 wide leaves it
// 175. At the top level it starts at backReach.
QRectF MediaTitle::titleRect() const {
    const double left = folder_ ? backRect().right() + 5 : backReach;
    return {left, 0, width() - left, double(height())};
}

void MediaTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(titleFont());
    painter.setPen(Palette::textDimColor());
    const QRectF title = titleRect();
    if (!folder_) {
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("MEDIA"));
        return;
    }
    QPainterPath back;
    back.addRoundedRect(backRect(), 6, 6);
    painter.fillPath(back, hoverBack_->blend(Qt::transparent, Palette::inkColor(Palette::current().hoverAlpha)));
    Glyph::paint(painter, backRect(), "chevron.left", 10, QFont::DemiBold,
                 hoverBack_->blend(Palette::textDimColor(), Palette::textColor()));
    const QString name = QString::fromStdString(LibraryText::folderName(*folder_)).toUpper();
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, int(title.width())));
}

void MediaTitle::mousePressEvent(QMouseEvent* event) {
    if (folder_ && tree_ && event->button() == Qt::LeftButton && backRect().contains(event->position())) {
        // The copy keeps the tree unchanged for the whole call, even if going back leads to
        // setFolder and replaces tree_.
        const MediaTree tree = *tree_;
        LibraryMenus::goBack(editor_, tree, *folder_);
        return;
    }
    // Ignoring the press passes it to the parent, which lets the panel open its menu on a right
    // press here.
    event->ignore();
}

void MediaTitle::mouseMoveEvent(QMouseEvent* event) {
    hoverBack_->setHovering(folder_ && backRect().contains(event->position()));
}

void MediaTitle::leaveEvent(QEvent*) { hoverBack_->setHovering(false); }

bool MediaTitle::event(QEvent* event) {
    // One widget has two tooltips, so the text is chosen by position at the time of asking. Other
    // events must reach QWidget::event, which dispatches the paint and mouse handlers above.
    if (event->type() == QEvent::ToolTip && folder_ && tree_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string text = backRect().contains(help->pos()) ? LibraryMenus::backTooltip(*tree_, *folder_)
                                                                  : tree_->folderTitle(*folder_);
        // Plain text: a folder name that looks like markup reads as typed.
        QToolTip::showText(help->globalPos(), LibraryText::plainToolTip(text), this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace lumivane
