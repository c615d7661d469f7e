#include "editor/AlertWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "editor/WindowLookup.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int alertWidth = 380;

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

AlertWindow::AlertWindow(const LumivaneAlert& alert, QWidget* owner)
    : QDialog(nullptr), alert_(alert), owner_(owner ? owner : applicationMainWindow()) {
    // The platform adds an "OK" to an alert without buttons.
    if (alert_.buttons.empty()) alert_.addButton("OK");
    setObjectName("alert");
    setWindowTitle(QStringLiteral("Lumivane"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildContent();
    styleButtons();
    // Styled buttons may need more than the usual width (three long titles do): the alert widens to fit
    // them, and its height follows the wrapped texts at that width.
    int needed = 40;  // the side margins
    for (QPushButton* button : buttons_) {
        button->ensurePolished();
        needed += button->sizeHint().width() + 8;
    }
    setFixedWidth(std::max(alertWidth, needed));
    adjustSize();
    qApp->installEventFilter(this);
}

AlertWindow::~AlertWindow() { qApp->removeEventFilter(this); }

void AlertWindow::buildContent() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(6);

    auto* message = new QLabel(QString::fromStdString(alert_.messageText), this);
    message->setObjectName("message");
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    message->setFont(bold);
    column->addWidget(message);

    if (!alert_.informativeText.empty()) {
        auto* informative = new QLabel(QString::fromStdString(alert_.informativeText), this);
        informative->setObjectName("informative");
        informative->setWordWrap(true);
        QPalette dim = informative->palette();
        dim.setColor(QPalette::WindowText, Palette::textDimColor());
        informative->setPalette(dim);
        column->addWidget(informative);
    }
    if (!alert_.notes.empty()) {
        // "What’s new" in semibold, then each line as a bullet, a tab and the line, hanging under the
        // bullet as it wraps.
        QString html = QStringLiteral("<div style='font-weight:600'>What\u2019s new</div>");
        for (const std::string& line : alert_.notes)
            html += QStringLiteral("<div style='margin-left:12px; text-indent:-12px; margin-top:4px; color:%1'>"
                                   "\u2022&nbsp;&nbsp;%2</div>")
                        .arg(Palette::textDimColor().name(), QString::fromStdString(line).toHtmlEscaped());
        auto* notes = new QLabel(html, this);
        notes->setObjectName("notes");
        notes->setTextFormat(Qt::RichText);
        notes->setWordWrap(true);
        QFont small = notes->font();
        small.setPointSizeF(small.pointSizeF() - 1);
        notes->setFont(small);
        // A wrapped rich-text label under-counts its block margins: it is given the height its text takes.
        QTextDocument measure;
        measure.setDefaultFont(small);
        measure.setDocumentMargin(0);
        measure.setHtml(html);
        measure.setTextWidth(alertWidth - 40);
        notes->setMinimumHeight(static_cast<int>(std::ceil(measure.size().height())) + 2);
        column->addSpacing(4);
        column->addWidget(notes);
    }
    column->addSpacing(12);

    // The first button stands rightmost, the others to its left in order.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
        const auto& wanted = alert_.buttons[i];
        auto* button = new QPushButton(QString::fromStdString(wanted.title), this);
        button->setAutoDefault(false);
        button->setDefault(i == 0);
        if (!wanted.shortcut.empty()) button->setShortcut(QKeySequence(QString::fromStdString(wanted.shortcut)));
        const int response = LumivaneAlert::firstButtonReturn + static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
        buttons_.push_back(button);
    }
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) row->addWidget(*it);
    column->addLayout(row);

    setFixedWidth(alertWidth);
    adjustSize();
}

// The default button on the accent with a black title; the others on the theme's button colour.
void AlertWindow::styleButtons() {
    setStyleSheet(QStringLiteral("QDialog#alert { background: %1; }"
                                 "QLabel { color: %2; background: transparent; }"
                                 "QLabel#informative { color: %3; }")
                      .arg(css(Palette::panelColor()), css(Palette::textColor()), css(Palette::textDimColor())));
    const QString shape = QStringLiteral("border-radius: 6px; padding: 5px 16px; min-width: 64px; border: 1px solid %1;")
                              .arg(css(Palette::inkColor(0.08)));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        QPushButton* button = buttons_[i];
        if (i == 0)
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #000000; %2 }"
                                                 "QPushButton:pressed { background: %3; }")
                                      .arg(css(Palette::accentColor()), shape, css(Palette::accentColor().darker(115))));
        else
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; %3 }"
                                                 "QPushButton:hover { background: %4; }")
                                      .arg(css(Palette::buttonColor()), css(Palette::textColor()), shape,
                                           css(Palette::buttonHoverColor())));
    }
}

QPushButton* AlertWindow::button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

QPoint AlertWindow::placement(const QRect& owner, const QSize& alert) {
    const double centreX = owner.x() + owner.width() / 2.0;
    const double centreY = owner.y() + owner.height() / 2.0;
    return {static_cast<int>(std::round(centreX - alert.width() / 2.0)),
            static_cast<int>(std::round(centreY - 0.1 * owner.height() - alert.height() / 2.0))};
}

int AlertWindow::cancelResponse(const LumivaneAlert& alert) {
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].title == "Cancel" || alert.buttons[i].shortcut == "Escape")
            return LumivaneAlert::firstButtonReturn + static_cast<int>(i);
    return LumivaneAlert::firstButtonReturn + static_cast<int>(alert.buttons.size());
}

void AlertWindow::placeOverOwner() {
    if (!owner_ || !owner_->isVisible()) return;
    move(placement(owner_->frameGeometry(), frameGeometry().size()));
}

int AlertWindow::runModal() {
    placeOverOwner();
    return exec();
}

void AlertWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known once shown; the alert keeps its place over the owner.
    placeOverOwner();
    raise();
    activateWindow();
    if (windowHandle() && windowHandle()->isExposed()) exposed();
}

void AlertWindow::exposed() {
    if (exposed_) return;
    exposed_ = true;
    // One more turn of the event loop: what was queued before the window appeared is dropped meanwhile.
    QTimer::singleShot(0, this, [this] { acceptingInput_ = true; });
}

void AlertWindow::reject() { done(cancelResponse(alert_)); }

bool AlertWindow::isOwnInput(QObject* receiver, const QEvent* event) const {
    if (!isInputEvent(event->type())) return false;
    if (receiver == windowHandle()) return true;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && (widget == this || isAncestorOf(widget));
}

bool AlertWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!exposed_ && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        exposed();
    if (!acceptingInput_ && isOwnInput(watched, event)) return true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumivane
