/*
 * Lays out one agent app's row in the settings: icon, name, a line of detail and the buttons that
 * fit its connection state. The constructor picks texts and buttons from the state it is given,
 * and a button runs the matching callback from Actions. The icon is no child widget: paintEvent
 * draws it in the left margin the layout leaves free.
 */
#include "settings/window/AppRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/window/SettingsText.h"

namespace lumivane {

namespace {
// The y of 0 is a starting point; paintEvent moves the box down to centre it.
constexpr QRect iconBox(14, 0, 32, 32);
}  // namespace

AppRow::AppRow(AgentApp app, AgentConnect::State state, bool claudeStillInstalled, Actions actions, QWidget* parent)
    : QWidget(parent), app_(app), state_(std::move(state)), icon_(agentAppIcon(app)) {
    using Kind = AgentConnect::State::Kind;
    auto* row = new QHBoxLayout(this);
    // The left margin of 58 is the icon's x of 14, its width of 32 and a gap of 12. It must change
    // together with iconBox, or the text runs into the icon.
    row->setContentsMargins(14 + 32 + 12, 12, 14, 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new SettingsText(QString::fromUtf8(displayName(app).data()), 13, QFont::DemiBold, &Palette::textColor));
    auto* detailText = new SettingsText(detail(app, state_, claudeStillInstalled), 11.5, QFont::Normal,
                                        state_.kind == Kind::failed ? &AppRow::warningColor : &Palette::textDimColor);
    detailText->setWrapping(true);
    texts->addWidget(detailText);
    // The stretch of 1 gives the texts the spare width and pushes the buttons to the right edge.
    row->addLayout(texts, 1);
    row->addSpacing(12);
    // The layout makes this row the button's parent, which deletes it. buttons_ only keeps
    // pointers, in the order shown, for buttonTitles() and button().
    const auto add = [&](const QString& title, bool prominent, std::function<void()> action) {
        auto* button = new PillButton(title, prominent, false, std::move(action));
        buttons_.push_back(button);
        row->addWidget(button);
    };
    switch (state_.kind) {
    case Kind::missing:
        // Claude Code gets no download button, so when missing its row has text alone.
        if (app != AgentApp::claudeCode) add("Get " + QString::fromUtf8(displayName(app).data()), false, actions.download);
        break;
    case Kind::ready: add(QStringLiteral("Connect"), true, actions.connect); break;
    case Kind::waiting:
        add(QStringLiteral("Cancel"), false, actions.stopWaiting);
        // Spacing belongs to the whole layout, so this narrows the other gaps in the row as well
        // as the one between the two buttons.
        row->setSpacing(6);
        add(QStringLiteral("Open Claude Again"), false, actions.openAgain);
        break;
    case Kind::connected: add(QStringLiteral("Disconnect"), false, actions.disconnect); break;
    case Kind::working: {
        auto* spinner = new QProgressBar;
        // An empty range makes the bar show activity without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(60, 6);
        row->addWidget(spinner);
        break;
    }
    case Kind::failed: add(QStringLiteral("Try Again"), true, actions.retry); break;
    }
}

// The inner switches have no default: an app value outside them leaves by `break` and gets the
// empty text at the end. claudeStillInstalled matters only for the Claude app in the ready state.
QString AppRow::detail(AgentApp app, const AgentConnect::State& state, bool claudeStillInstalled) {
    using Kind = AgentConnect::State::Kind;
    switch (state.kind) {
    case Kind::missing: return QStringLiteral("Not on this computer.");
    case Kind::ready:
        switch (app) {
        case AgentApp::claude:
            return claudeStillInstalled ? QStringLiteral("Disconnected. To remove Lumivane from Claude too, use Claude's "
                                                         "Settings > Extensions.")
                                        : QStringLiteral("Adds Lumivane to the Claude app as an extension.");
        case AgentApp::chatgpt: return QStringLiteral("Adds Lumivane to Codex in the ChatGPT app.");
        case AgentApp::claudeCode: return QStringLiteral("Adds Lumivane to Claude Code for all your projects.");
        }
        break;
    case Kind::waiting:
        // The other apps have no step to finish in another window, so their text is empty.
        return app == AgentApp::claude ? QStringLiteral("Click Install in the Claude app to finish.") : QString();
    case Kind::connected:
        switch (app) {
        case AgentApp::claude: return QStringLiteral("Connected. Claude can edit here, and Magic can use it.");
        case AgentApp::chatgpt: return QStringLiteral("Connected. ChatGPT can edit here, and Magic can use it.");
        case AgentApp::claudeCode: return QStringLiteral("Connected. New Claude Code sessions can edit here.");
        }
        break;
    case Kind::working: return QStringLiteral("One moment\u2026");
    case Kind::failed: return QString::fromStdString(state.message);
    }
    return {};
}

QIcon AppRow::agentAppIcon(AgentApp app) {
    // Names are tried in order, so "codex" wins over "chatgpt" when the icon theme has both. The
    // Claude app and Claude Code share one name. A null icon makes paintEvent draw a plain rounded
    // square.
    const QStringList names = app == AgentApp::chatgpt ? QStringList{"codex", "chatgpt"} : QStringList{"claude"};
    for (const QString& name : names)
        if (QIcon icon = QIcon::fromTheme(name); !icon.isNull()) return icon;
    return {};
}

QStringList AppRow::buttonTitles() const {
    QStringList titles;
    for (PillButton* button : buttons_) titles << button->text();
    return titles;
}

// Compares the exact title and gives null when the current state has no such button, so callers
// must test the result.
PillButton* AppRow::button(const QString& title) const {
    for (PillButton* button : buttons_)
        if (button->text() == title) return button;
    return nullptr;
}

void AppRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the icon vertically: in a row 60 high it starts at 14.
    const QRect box = iconBox.translated(0, (height() - 32) / 2);
    // Set before either drawing, so the icon and its substitute are both dimmed for an app that is
    // missing.
    if (state_.kind == AgentConnect::State::Kind::missing) painter.setOpacity(0.5);
    if (!icon_.isNull()) {
        icon_.paint(&painter, box);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::raisedColor());
        painter.drawRoundedRect(QRectF(box), 7, 7);
    }
}

}  // namespace lumivane
