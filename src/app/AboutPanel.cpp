#include "app/AboutPanel.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/Palette.h"

namespace lumivane {

namespace {

QString css(const QColor& color) { return color.name(QColor::HexRgb); }

}  // namespace

void AboutPanel::appendCredit(QString& html, const QString& text, const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!address.isEmpty() && url.isValid() && !url.isRelative())
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
    else
        html += text.toHtmlEscaped();
}

QString AboutPanel::credits() {
    QString html;
    appendCredit(html, QStringLiteral("Uses "));
    appendCredit(html, QStringLiteral("FFmpeg"), QString::fromLatin1(ffmpegAddress));
    appendCredit(html, QStringLiteral(", licensed under the "));
    appendCredit(html, QStringLiteral("LGPL 2.1"), QString::fromLatin1(licenceAddress));
    return html;
}

AboutPanel::AboutPanel(QWidget* parent) : QDialog(parent) {
    setObjectName("about");
    setWindowTitle(QStringLiteral("About Lumivane"));
    setStyleSheet(QStringLiteral("QDialog#about { background: %1; }").arg(css(Palette::panelColor())));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 28, 36, 24);
    column->setSpacing(6);

    auto* name = new QLabel(QStringLiteral("Lumivane"), this);
    name->setObjectName("name");
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(css(Palette::textColor())));
    column->addWidget(name);

    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(LUMIVANE_VERSION)), this);
    version->setObjectName("version");
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(css(Palette::textDimColor())));
    column->addWidget(version);
    column->addSpacing(14);

    // The links in the text colour, underlined, among the secondary text of the credits.
    auto* credit = new QLabel(this);
    credit->setObjectName("credits");
    credit->setTextFormat(Qt::RichText);
    credit->setText(QStringLiteral("<style>a { color: %1; text-decoration: underline; }</style>").arg(css(Palette::textColor())) +
                    credits());
    credit->setAlignment(Qt::AlignCenter);
    credit->setWordWrap(true);
    credit->setOpenExternalLinks(true);
    credit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont small = credit->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credit->setFont(small);
    credit->setStyleSheet(QStringLiteral("color: %1;").arg(css(Palette::textDimColor())));
    column->addWidget(credit);

    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void AboutPanel::showPanel() {
    static QPointer<AboutPanel> panel;
    if (!panel) {
        panel = new AboutPanel;
        panel->setAttribute(Qt::WA_DeleteOnClose);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

}  // namespace lumivane
