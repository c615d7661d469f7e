/*
 * Builds a settings row that hands the user a ready-made prompt for connecting another AI app. The
 * constructor lays out a title and a wrapping note beside one button, whose click runs copyPrompt.
 * That puts the text from prompt on the clipboard and changes the button's label for a moment.
 * Fading and the card background come from the helpers shared with SettingsCard.
 */
#include "settings/window/OwnAgentRow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/Palette.h"
#include "settings/window/SettingsCard.h"
#include "settings/window/SettingsText.h"

namespace lumivane {

OwnAgentRow::OwnAgentRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new SettingsText(QStringLiteral("Connect another AI app"), 13, QFont::DemiBold, &Palette::textColor));
    auto* note = new SettingsText(QStringLiteral("Using a different AI app? Copy this prompt and paste it in, and it "
                                                 "connects itself and can start editing."),
                                  11.5, QFont::Normal, &Palette::textDimColor);
    note->setWrapping(true);
    texts->addWidget(note);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    // Begins with the label shown after a click only so that sizeHint() can measure it. The second
    // measurement uses the resting label, and the larger hint becomes the fixed width.
    button_ = new QPushButton(QStringLiteral("Copied"));
    const int copiedWidth = button_->sizeHint().width();
    button_->setText(QStringLiteral("Copy Prompt"));
    // The button keeps one width whichever label it shows.
    button_->setFixedWidth(std::max(copiedWidth, button_->sizeHint().width()));
    connect(button_, &QPushButton::clicked, this, &OwnAgentRow::copyPrompt);
    row->addWidget(button_, 0, Qt::AlignTop);
}

QString OwnAgentRow::prompt(const QString& executable) {
    QString path = executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    // An empty application path falls back to a bare command name, so the quoted command in the
    // prompt is not blank.
    if (path.isEmpty()) path = QStringLiteral("lumivane");
    return QStringLiteral("Connect to Lumivane, the video editor on my computer, and edit only through its MCP tools "
                          "(never screenshots or clicks). Its MCP server runs as the command \"") +
           path +
           QStringLiteral("\" with the argument --mcp (stdio; it opens Lumivane when needed and finds the running "
                          "Lumivane itself). Add it to your MCP settings as \"lumivane\" (or use the entry if it's "
                          "already there). Until its tools appear in a new session, run that command directly. Then "
                          "call get_project and list_media, and follow the instructions Lumivane sends when you connect.");
}

void OwnAgentRow::copyPrompt() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(prompt());
    button_->setText(QStringLiteral("Copied"));
    // The button is the timer's context object, so the callback is dropped if the button is
    // destroyed before the 1.5 s are over.
    QTimer::singleShot(1500, button_, [button = button_] { button->setText(QStringLiteral("Copy Prompt")); });
}

void OwnAgentRow::setActive(bool on) { setActiveOrFaded(*this, on); }

void OwnAgentRow::paintEvent(QPaintEvent*) {
    paintCardFill(*this);
}

}  // namespace lumivane
